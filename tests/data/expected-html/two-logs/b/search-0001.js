/* generator: Pelavoro */
pelavoroPiece([
["00003","","Re:Re:最初","山田","1997/03/05 10:00","re:re:最初\n山田\naaa00001\nb の三"],
["00004","00003","Re:Re:Re:最初","鈴木","1997/03/05 11:00","re:re:re:最初\n鈴木\nccc00003\nb の四"]
]);
