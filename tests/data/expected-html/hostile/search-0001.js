/* generator: Pelavoro */
pelavoroPiece([
["00001","","\u003cscript>alert(\"x\")\u003c/script> & 'q'","\u003cb>名前\u003c/b>","1997/03/14 18:05","\u003cscript>alert(\"x\")\u003c/script> & 'q'\n\u003cb>名前\u003c/b>\n\"&'\u003c>\n\u003ca href=\"javascript:x\">リンク\u003c/a> &amp; \u0001\u001b[0m\nデスクトップ\u0009タブ ①㈱Ⅲ№髙﨑 ~-‖\n\n\n\n\u003c/div>\u003c/article>"],
["00002","00001","件名が途中で切れ","Y","1997/03/14 18:06","件名が途中で切れ\ny\nx\n本文"]
]);
