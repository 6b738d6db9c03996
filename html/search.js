// The search page of a forum archive written by Pelavoro. It runs from the
// folder itself (file://, no server): the data are scripts loaded one piece
// at a time with <script src>, each handing its messages to pelavoroPiece,
// and the results are shown as each piece is searched.
(function () {
  "use strict";

  // The full-width forms of U+FF61 to U+FF9F, given by the converter.
  var HALF_WIDTH_KATAKANA = "%HALF_WIDTH_KATAKANA%";
  // Results shown before the search waits to be asked for more, so that a
  // phone does not load every piece for a word that is everywhere.
  var SHOWN_AT_ONCE = 1000;

  // The kana `base` with the voiced (or semi-voiced) mark, or 0.
  function voiced(base, semi) {
    var hiragana = base >= 0x3041 && base <= 0x3096;
    var kata = hiragana ? base + 0x60 : base;
    var result = 0;
    if (kata === 0x30a6 && !semi) {
      result = 0x30f4;
    } else if (kata >= 0x30cf && kata <= 0x30db && (kata - 0x30cf) % 3 === 0) {
      result = kata + (semi ? 2 : 1);
    } else if (semi) {
      return 0;
    } else if ((kata >= 0x30ab && kata <= 0x30c1 && (kata - 0x30ab) % 2 === 0) ||
               kata === 0x30c4 || kata === 0x30c6 || kata === 0x30c8) {
      result = kata + 1;
    }
    if (result === 0) return 0;
    return hiragana ? result - 0x60 : result;
  }

  // Characters that Shift_JIS tables map two ways (〜 and ～, − and －...),
  // each as one of its pair: code point to code point, given by the converter.
  var PAIRED = %PAIRED_CHARACTERS%;

  // The text folded as the converter folds the messages: full-width ASCII
  // and the ideographic space as ASCII, letters in lower case, half-width
  // katakana as full-width with their voiced marks joined, the pairs above
  // as one.
  function fold(text) {
    var out = [];
    var last = 0;
    for (var ch of text) {
      var c = ch.codePointAt(0);
      if (c < 0x80) {
        if (c >= 65 && c <= 90) c += 32;
        out.push(String.fromCharCode(c));
        last = 0;
        continue;
      }
      if (c === 0x3000) {
        c = 32;
      } else if (c >= 0xff01 && c <= 0xff5e) {
        c -= 0xfee0;
        if (c >= 65 && c <= 90) c += 32;
      } else if (c >= 0xff61 && c <= 0xff9f) {
        c = HALF_WIDTH_KATAKANA.charCodeAt(c - 0xff61);
      } else if (c === 0x3099) {
        c = 0x309b;
      } else if (c === 0x309a) {
        c = 0x309c;
      } else if (PAIRED[c] !== undefined) {
        c = PAIRED[c];
      }
      if ((c === 0x309b || c === 0x309c) && last !== 0) {
        var joined = voiced(last, c === 0x309c);
        if (joined !== 0) {
          out[out.length - 1] = String.fromCodePoint(joined);
          last = 0;
          continue;
        }
      }
      out.push(String.fromCodePoint(c));
      last = c;
    }
    return out.join("");
  }

  function pieceName(number) {
    return "search-" + String(number).padStart(4, "0") + ".js";
  }

  var status = document.getElementById("status");
  var results = document.getElementById("results");
  var input = document.getElementById("q");
  var logs = JSON.parse(document.getElementById("pelavoro-logs").textContent);
  var asked = new URLSearchParams(window.location.search).get("q");
  var words = asked || "";
  input.value = words;
  var wanted = fold(words);
  if (wanted.trim() === "") {
    // Asked for nothing but blanks: said, rather than showing nothing.
    if (asked !== null) status.textContent = "検索する語を入れてください。";
    return;
  }
  document.title = words + " - " + document.title;

  var found = 0;
  var shown = [];  // what each result shows, kept for the page's history
  var shownAtMost = SHOWN_AT_ONCE;
  var more = null;  // the button that goes on searching
  var logAt = 0;
  var pieceAt = 0;
  var piecesDone = 0;
  var piecesAll = logs.reduce(function (sum, log) { return sum + log.pieces; }, 0);

  function say(text) { status.textContent = text; }

  // "1997/03/14 18:05" in the machine's form, as the pages give it.
  function machineDate(date) {
    return date.replace(/\//g, "-").replace(" ", "T") + "+09:00";
  }

  // result: link, subject, name, date, and the log's title in a site of
  // several logs.
  function showResult(result) {
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = result[0];
    link.textContent = result[1];
    item.appendChild(link);
    var name = document.createElement("span");
    name.className = "by";
    name.textContent = result[2];
    item.appendChild(name);
    var date = document.createElement("time");
    date.dateTime = machineDate(result[3]);
    date.textContent = result[3];
    item.appendChild(date);
    if (result.length > 4) {
      var where = document.createElement("span");
      where.className = "by";
      where.textContent = result[4];
      item.appendChild(where);
    }
    results.appendChild(item);
  }

  function show(log, entry) {
    // entry: stem, page (empty: the stem's own), subject, name, date, folded text
    var result = [log.place + (entry[1] || entry[0]) + ".html#m" + entry[0],
                  entry[2] || "（件名なし）", entry[3], entry[4]];
    if (logs.length > 1) result.push(log.title);
    shown.push(result);
    showResult(result);
  }

  // What was found and how far the search went, kept in the page's history,
  // so that Back from a result shows the same results, those 続きを探す
  // fetched too, without searching again.
  var phase = "searching";  // or "paused", "done"
  function keep() {
    history.replaceState({q: words, shown: shown, piecesDone: piecesDone,
                          shownAtMost: shownAtMost, phase: phase}, "");
  }

  // A piece's matches are all shown, so that going on loses none.
  window.pelavoroPiece = function (entries) {
    var log = logs[logAt];
    for (var i = 0; i < entries.length; ++i) {
      if (entries[i][5].indexOf(wanted) < 0) continue;
      ++found;
      show(log, entries[i]);
    }
  };

  function report(done) {
    var text = "「" + words + "」: " + found + " 件";
    if (!done) text += "　検索中… " + piecesDone + " / " + piecesAll;
    say(text);
    if (!done) return;
    phase = "done";
    keep();
  }

  // Enough is shown: the rest is searched only when asked for.
  function pause() {
    say("「" + words + "」: " + found + " 件（全体の " + piecesDone + " / " + piecesAll +
        " を検索しました）");
    if (more === null) {
      more = document.createElement("button");
      more.type = "button";
      more.id = "more";
      more.textContent = "続きを探す";
      more.addEventListener("click", function () {
        more.hidden = true;
        phase = "searching";
        shownAtMost = found + SHOWN_AT_ONCE;
        report(false);
        next();
      });
      results.parentNode.insertBefore(more, results.nextSibling);
    }
    more.hidden = false;
    phase = "paused";
    keep();
  }

  function next() {
    while (logAt < logs.length && pieceAt >= logs[logAt].pieces) {
      ++logAt;
      pieceAt = 0;
    }
    if (logAt >= logs.length) {
      report(true);
      return;
    }
    var script = document.createElement("script");
    var source = logs[logAt].place + pieceName(++pieceAt);
    script.src = source;
    script.onload = function () {
      script.remove();  // its data are let go once searched
      ++piecesDone;
      if (found >= shownAtMost && piecesDone < piecesAll) {
        pause();
        return;
      }
      report(false);
      next();
    };
    script.onerror = function () {
      say("検索データ " + source + " を読み込めませんでした。");
    };
    document.head.appendChild(script);
  }

  // Leaving for a result while the search goes on keeps how far it went.
  results.addEventListener("click", keep);

  var kept = history.state;
  if (kept && kept.q === words && Array.isArray(kept.shown)) {
    shown = kept.shown;
    found = shown.length;
    shown.forEach(showResult);
    piecesDone = kept.piecesDone;
    shownAtMost = kept.shownAtMost;
    // The pieces searched are passed over.
    for (var left = piecesDone; left > 0; --left) {
      while (logAt < logs.length && pieceAt >= logs[logAt].pieces) {
        ++logAt;
        pieceAt = 0;
      }
      ++pieceAt;
    }
    if (kept.phase === "done") {
      report(true);
      return;
    }
    if (kept.phase === "paused") {
      pause();
      return;
    }
  }
  report(false);
  next();
})();
