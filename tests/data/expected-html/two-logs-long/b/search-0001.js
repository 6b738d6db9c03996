/* generator: Pelavoro */
pelavoroPiece([
["00005","","Re:四","鈴木","1997/03/05 10:00","re:四\n鈴木\nccc00003\n五"]
]);
