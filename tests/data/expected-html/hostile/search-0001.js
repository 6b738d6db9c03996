/* generator: Pelavoro */
pelavoroTexts(1,[
["00001.html#m00001","\u003cscript>alert(\"x\")\u003c/script> & 'q'","\u003cb>名前\u003c/b>","1997/03/14 18:05",0,"00001","\"&'\u003c>","\u003ca href=\"javascript:x\">リンク\u003c/a> &amp; \u0001\u001b[0m\nﾃﾞｽｸﾄｯﾌﾟ\u0009タブ ①㈱Ⅲ№髙﨑 ～－∥\n\n\n\n\u003c/div>\u003c/article>"],
["00001.html#m00002","件名が途中で切れ","Y","1997/03/14 18:06",0,"00002","X","本文"]
]);
