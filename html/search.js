// The search page of a forum archive written by Pelavoro. It runs from the
// folder itself (file://, no server), its data scripts loaded with
// <script src>: an index ("terms-0001.js"...) that gives, for each character
// and each pair of characters in a row of the folded texts, the pieces and
// their messages that hold it, and the messages by date in pieces
// ("search-0001.js"...). A
// search loads the index pieces its words need, then only the pieces that
// hold every pair of every word (and only their messages that do), newest
// (or oldest) first, and searches those texts as written: its results are
// those a search of every text gives, no more, no fewer.
(function () {
  "use strict";

  // The full-width forms of U+FF61 to U+FF9F, given by the converter.
  var HALF_WIDTH_KATAKANA = "%HALF_WIDTH_KATAKANA%";
  // Characters that Shift_JIS tables map two ways (〜 and ～, − and －...),
  // each as one of its pair: code point to code point, given by the converter.
  var PAIRED = %PAIRED_CHARACTERS%;
  // The digits of the index's lists; the first 32 end a number.
  var LIST_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  var PER_PAGE = 20;
  // Once a page of results is shown, the pieces left are searched for the
  // count only when they are this few; more wait until asked, so that a
  // phone loads no more than the page needs for a word that is everywhere.
  var COUNT_AT_ONCE = 64;
  // Pieces asked for at once.
  var LOADING_AT_ONCE = 4;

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

  // The text folded as the converter folds the messages: full-width ASCII
  // and the ideographic space as ASCII, letters in lower case, half-width
  // katakana as full-width with their voiced marks joined, the pairs above
  // as one. With `map`, map[i] is where in `text` the character that gave
  // the folded text's unit i begins.
  function fold(text, map) {
    var out = [];
    var last = 0;
    var at = 0;
    for (var ch of text) {
      var from = at;
      at += ch.length;
      var c = ch.codePointAt(0);
      if (c < 0x80) {
        if (c >= 65 && c <= 90) c += 32;
        out.push(String.fromCharCode(c));
        if (map) map.push(from);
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
      var folded = String.fromCodePoint(c);
      out.push(folded);
      if (map) {
        map.push(from);
        if (folded.length > 1) map.push(from);
      }
      last = c;
    }
    return out.join("");
  }

  // The words of a query, folded: apart by blanks (half- or full-width),
  // or within "..." as written. Each once.
  function termsOf(query) {
    var terms = [];
    var pattern = /"([^"]*)(?:"|$)|[^ \t"]+/g;
    var found;
    // A line break (a query pasted from a text) is a blank too.
    var folded = fold(query).replace(/[\r\n]/g, " ");
    while ((found = pattern.exec(folded)) !== null) {
      var term = found[1] !== undefined ? found[1] : found[0];
      if (term.trim() === "" || terms.indexOf(term) >= 0) continue;
      terms.push(term);
    }
    return terms;
  }

  // The keys of the index a term needs: the character of a term of one,
  // else each pair in a row.
  function keysOf(term) {
    var chars = Array.from(term);
    if (chars.length === 1) return chars;
    var keys = [];
    for (var i = 0; i + 1 < chars.length; ++i) keys.push(chars[i] + chars[i + 1]);
    return keys;
  }

  // Which index piece holds a key: the converter computes the same.
  function keyHash(key) {
    var chars = Array.from(key);
    var first = chars.length === 2 ? chars[0].codePointAt(0) + 1 : 0;
    var second = chars[chars.length - 1].codePointAt(0);
    var h = Math.imul(first, 0x9e3779b1) ^ Math.imul(second, 0x85ebca77);
    h ^= h >>> 15;
    h = Math.imul(h, 0x2c1b3c6d);
    h ^= h >>> 12;
    h = Math.imul(h, 0x297a2d39);
    h ^= h >>> 15;
    return h >>> 0;
  }

  // A list of the index: the pieces that hold a key and, for each, the
  // messages of it that do (bit n: its n-th message). Each run of pieces
  // all of whose messages do is the gap before it and twice its length less
  // one; each other piece the gap before it and twice its bits plus one.
  var EVERY_MESSAGE = 0xffff;
  function piecesOf(list) {
    var pieces = [];
    var messages = [];
    var at = 0;
    function number() {
      var value = 0;
      var scale = 1;
      for (;;) {
        var digit = LIST_DIGITS.indexOf(list.charAt(at++));
        if (digit < 0) throw new Error("list");
        if (digit < 32) return value + digit * scale;
        value += (digit - 32) * scale;
        scale *= 32;
      }
    }
    var next = 0;
    while (at < list.length) {
      var start = next + number();
      var what = number();
      if (what % 2 === 1) {
        pieces.push(start);
        messages.push((what - 1) / 2);
        next = start + 1;
        continue;
      }
      var end = start + what / 2 + 1;
      for (var n = start; n < end; ++n) {
        pieces.push(n);
        messages.push(EVERY_MESSAGE);
      }
      next = end;
    }
    return {pieces: pieces, messages: messages};
  }

  // The pieces, and messages of them, in both lists.
  function intersect(a, b) {
    var both = {pieces: [], messages: []};
    for (var i = 0, j = 0; i < a.pieces.length && j < b.pieces.length;) {
      if (a.pieces[i] < b.pieces[j]) {
        ++i;
      } else if (a.pieces[i] > b.pieces[j]) {
        ++j;
      } else {
        var messages = a.messages[i] & b.messages[j];
        if (messages !== 0) {
          both.pieces.push(a.pieces[i]);
          both.messages.push(messages);
        }
        ++i;
        ++j;
      }
    }
    return both;
  }

  function fileName(start, number) {
    return start + String(number).padStart(4, "0") + ".js";
  }

  var data = JSON.parse(document.getElementById("pelavoro-search").textContent);
  var status = document.getElementById("status");
  var results = document.getElementById("results");
  var pager = document.getElementById("pages");
  var input = document.getElementById("q");
  var orderChoice = document.getElementById("order");
  var params = new URLSearchParams(window.location.search);
  var asked = params.get("q");
  var words = asked || "";
  var oldestFirst = params.get("order") === "old";
  var page = Math.max(1, parseInt(params.get("page"), 10) || 1);
  var countAll = params.get("all") === "1";
  input.value = words;
  orderChoice.value = oldestFirst ? "old" : "new";
  // A new order is a new search.
  orderChoice.addEventListener("change", function () {
    if (input.value.trim() !== "") orderChoice.form.submit();
  });

  function say(text) { status.textContent = text; }
  function busy(yes) { results.setAttribute("aria-busy", yes ? "true" : "false"); }

  var terms = termsOf(words);
  if (terms.length === 0) {
    // Asked for nothing but blanks: said, rather than showing nothing.
    if (asked !== null) say("検索する語を入れてください。");
    return;
  }
  document.title = words + " - " + document.title;

  // Scripts of the data, each handing its contents to the function it
  // calls with its own number, which must be the one asked for.
  var arrived = {};
  window.pelavoroTerms = function (number, lists) { arrived["terms-" + number] = lists; };
  window.pelavoroTexts = function (number, entries) { arrived["search-" + number] = entries; };
  var failed = false;
  function fail(name) {
    if (failed) return;
    failed = true;
    say("検索データ " + name + " を読み込めませんでした。");
    busy(false);
  }
  function load(start, number, done) {
    var name = fileName(start, number);
    var script = document.createElement("script");
    script.src = name;
    script.onload = function () {
      script.remove();  // its data are let go once used
      var got = arrived[start + number];
      delete arrived[start + number];
      if (got === undefined) {
        fail(name);
        return;
      }
      if (!failed) done(got);
    };
    script.onerror = function () { fail(name); };
    document.head.appendChild(script);
  }

  var quoted = "「" + words + "」";
  busy(true);
  say(quoted + ": 検索中…");

  // The index pieces of every key of every term, all at once.
  var keys = [];
  terms.forEach(function (term) {
    keysOf(term).forEach(function (key) { if (keys.indexOf(key) < 0) keys.push(key); });
  });
  var bits = Math.round(Math.log2(data.termPieces));
  var wanted = {};
  keys.forEach(function (key) {
    wanted[bits === 0 ? 0 : keyHash(key) >>> (32 - bits)] = true;
  });
  var termPieces = Object.keys(wanted).map(Number);
  var lists = {};
  var termsLeft = termPieces.length;
  termPieces.forEach(function (piece) {
    load("terms-", piece + 1, function (got) {
      keys.forEach(function (key) {
        if (Object.prototype.hasOwnProperty.call(got, key)) lists[key] = got[key];
      });
      if (--termsLeft === 0) searchPieces();
    });
  });

  var from = (page - 1) * PER_PAGE;
  var to = from + PER_PAGE;
  var found = 0;
  var shown = [];  // the entries of this page's results, in order
  var candidates = [];
  var next = 0;  // the next candidate to ask for
  var done = 0;  // candidates searched

  var candidateMessages = [];
  function searchPieces() {
    // Only messages that hold every key can hold every term.
    var holding = null;
    for (var i = 0; i < keys.length; ++i) {
      var list = lists[keys[i]];
      holding = list === undefined ? {pieces: [], messages: []}
                                   : holding === null ? piecesOf(list) : intersect(holding, piecesOf(list));
      if (holding.pieces.length === 0) break;
    }
    candidates = oldestFirst ? holding.pieces : holding.pieces.reverse();
    candidateMessages = oldestFirst ? holding.messages : holding.messages.reverse();
    for (var k = 0; k < LOADING_AT_ONCE; ++k) askNext();
    if (candidates.length === 0) finish(true);
  }

  // Pieces come back in any order; each is searched in the order asked.
  var waiting = {};
  function askNext() {
    if (next >= candidates.length || stopped) return;
    var at = next++;
    load("search-", candidates[at] + 1, function (entries) {
      waiting[at] = entries;
      while (waiting[done] !== undefined && !stopped) {
        searchPiece(waiting[done], candidateMessages[done]);
        delete waiting[done];
        ++done;
        afterPiece();
      }
    });
  }

  function matches(entry) {
    var text = fold(entry[1] + "\n" + entry[2] + "\n" + entry[6] + "\n" + entry[7]);
    for (var i = 0; i < terms.length; ++i) {
      if (text.indexOf(terms[i]) < 0) return false;
    }
    return true;
  }

  // `messages`: those of the piece that hold every key (bit n: its n-th).
  function searchPiece(entries, messages) {
    for (var i = 0; i < entries.length; ++i) {
      var n = oldestFirst ? i : entries.length - 1 - i;
      if ((messages & (1 << n)) === 0 || !matches(entries[n])) continue;
      var entry = entries[n];
      if (found >= from && found < to) shown.push(entry);
      ++found;
    }
  }

  var pageShown = false;
  var stopped = false;
  function afterPiece() {
    var left = candidates.length - done;
    if (left === 0) {
      finish(true);
      return;
    }
    if (found >= to && !pageShown) {
      showPage();
      if (!countAll && left > COUNT_AT_ONCE) {
        finish(false);
        return;
      }
    }
    if (pageShown) {
      say(quoted + ": " + found + " 件以上　件数を検索中… " + done + " / " + candidates.length);
    } else {
      say(quoted + ": 検索中… " + done + " / " + candidates.length);
    }
    askNext();
  }

  // Shows the page's results, once they are all known.
  function showPage() {
    pageShown = true;
    shown.forEach(showResult);
    results.start = from + 1;
  }

  // `whole`: every candidate searched, the count exact; else the count is
  // at least `found` and the rest waits until asked for.
  function finish(whole) {
    stopped = !whole;
    if (!pageShown) showPage();
    var text = quoted + ": " + found + (whole ? " 件" : " 件以上");
    if (found > from) {
      text += "（" + (from + 1) + "〜" + Math.min(found, to) + " 件目）";
    } else if (found > 0) {
      text += "（このページにはありません）";
    }
    say(text);
    showPager(whole);
    busy(false);
  }

  function link(changes, label) {
    var query = new URLSearchParams({q: asked});
    if (oldestFirst) query.set("order", "old");
    var target = Object.assign({page: page, all: countAll ? "1" : null}, changes);
    if (target.page > 1) query.set("page", String(target.page));
    if (target.all) query.set("all", "1");
    var a = document.createElement("a");
    a.href = "search.html?" + query.toString();
    a.textContent = label;
    return a;
  }

  function showPager(whole) {
    pager.textContent = "";
    if (page > 1) {
      var before = link({page: page - 1}, "← 前の " + PER_PAGE + " 件");
      before.rel = "prev";
      pager.appendChild(before);
    }
    if (!whole) pager.appendChild(link({all: "1"}, "すべての件数を数える"));
    if (found > to) {
      var after = link({page: page + 1}, "次の " + PER_PAGE + " 件 →");
      after.rel = "next";
      pager.appendChild(after);
    }
    pager.hidden = pager.childNodes.length === 0;
  }

  // "1997/03/14 18:05" in the machine's form, as the pages give it.
  function machineDate(date) {
    return date.replace(/\//g, "-").replace(" ", "T") + "+09:00";
  }

  function span(className, text) {
    var element = document.createElement("span");
    element.className = className;
    element.textContent = text;
    return element;
  }

  // entry: link, subject, name, date, log, number, member ID, text
  function showResult(entry) {
    var item = document.createElement("li");
    item.appendChild(span("no", entry[5]));
    var subject = document.createElement("a");
    subject.href = entry[0];
    subject.textContent = entry[1] || "（件名なし）";
    item.appendChild(subject);
    var meta = document.createElement("div");
    meta.className = "meta";
    meta.appendChild(span("by", entry[2]));
    var date = document.createElement("time");
    date.dateTime = machineDate(entry[3]);
    date.textContent = entry[3];
    meta.appendChild(date);
    meta.appendChild(span("where", data.logs[entry[4]]));
    item.appendChild(meta);
    item.appendChild(excerptOf(entry[7]));
    results.appendChild(item);
  }

  // Around the first place in `text` where a term is, each term marked.
  var BEFORE = 30;
  var LENGTH = 120;
  function excerptOf(text) {
    var map = [];
    var folded = fold(text, map);
    function original(at) { return at < map.length ? map[at] : text.length; }
    var first = -1;
    terms.forEach(function (term) {
      var at = folded.indexOf(term);
      if (at >= 0 && (first < 0 || at < first)) first = at;
    });
    var start = first < 0 ? 0 : Math.max(0, original(first) - BEFORE);
    if (start > 0 && /[\udc00-\udfff]/.test(text.charAt(start))) --start;
    var end = Math.min(text.length, start + LENGTH);
    if (end < text.length && /[\udc00-\udfff]/.test(text.charAt(end))) ++end;
    var marked = [];
    terms.forEach(function (term) {
      for (var at = folded.indexOf(term); at >= 0; at = folded.indexOf(term, at + 1)) {
        var a = original(at), b = original(at + term.length);
        if (a >= end) break;
        if (b > start) marked.push([Math.max(a, start), Math.min(b, end)]);
      }
    });
    marked.sort(function (x, y) { return x[0] - y[0]; });
    var excerpt = document.createElement("p");
    excerpt.className = "excerpt";
    var at = start;
    function plain(upTo) {
      if (upTo > at) excerpt.appendChild(document.createTextNode(text.slice(at, upTo).replace(/\n+/g, " ")));
    }
    if (start > 0) excerpt.appendChild(document.createTextNode("…"));
    marked.forEach(function (range) {
      if (range[1] <= at) return;
      plain(range[0]);
      var mark = document.createElement("mark");
      mark.textContent = text.slice(Math.max(at, range[0]), range[1]).replace(/\n+/g, " ");
      excerpt.appendChild(mark);
      at = range[1];
    });
    plain(end);
    if (end < text.length) excerpt.appendChild(document.createTextNode("…"));
    return excerpt;
  }
})();
