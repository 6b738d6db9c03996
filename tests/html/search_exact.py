#!/usr/bin/env python3
"""The search of a site finds exactly what a plain scan of its texts finds.

Generates archives of random messages (kana of both widths with voiced
marks, kanji, ASCII and full-width letters, blanks of both widths),
converts them with pelavoro-convert --format html, and asks the search page
in headless Chromium from file:// random queries: one and two words,
"phrases", member IDs, kana of the other width, words found nowhere. The
messages it lists, page after page (every one counted), must be those
whose subject, name, member ID or text holds every word, as the thread
pages show them, folded the way the page folds (its own fold, run in
Node), and newest first. Usage: search_exact.py PELAVORO_CONVERT"""

import json
import os
import random
import re
import subprocess
import sys
import tempfile
import urllib.parse

import browser

CONVERT = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


HIRAGANA = "あいうかきくさしすたちつはひふまみむやゆよらりるをん"
KATAKANA = "アイウカキクサシスタチツハヒフホマミムヤユヨラリルヲンー"
# Half-width katakana and their marks (ｶﾞ is ガ, ﾊﾟ is パ).
HALF = "ｱｲｳｶｷｸｻｼｽﾀﾁﾂﾊﾋﾌﾎﾏﾐﾑﾔﾕﾖﾗﾘﾙｦﾝｰ"
MARKS = "ﾞﾟ"
# Kanji of the first level of JIS X 0208, in code page 932 order.
KANJI = "設定会議室通信速度参加日程駅前" + "".join(bytes([0x88 + k // 40, 0x9f + k % 40]).decode("cp932")
                                            for k in range(80))
ASCII = "abcXYZ019-_"
WIDE = "ＡＢＣａｂｃ０１９"
FULL_TO_HALF = dict(zip(KATAKANA, HALF))


def word(rng):
    pool = rng.choice([HIRAGANA, KATAKANA, HALF, KANJI, ASCII, WIDE])
    text = ""
    for _ in range(rng.randint(1, 4)):
        text += rng.choice(pool)
        if pool == HALF and rng.random() < 0.3:
            text += rng.choice(MARKS)
    return text


def vocabulary(rng):
    return [word(rng) for _ in range(300)]


def line(rng, words):
    parts = [rng.choice(words) for _ in range(rng.randint(1, 8))]
    out = ""
    for part in parts:
        out += part + rng.choice(["", "", " ", "\u3000", "、", "。"])
    return out.rstrip()


def log_of(rng, words, count, start_day):
    """A log of `count` messages, as code page 932 bytes."""
    out = b""
    for n in range(1, count + 1):
        member = "".join(rng.choice("ABCDEFGH") for _ in range(3)) + "%05d" % rng.randint(0, 99999)
        name = rng.choice(["山田　花子", "佐藤", "ｽｽﾞｷ", "高橋 一郎", "ＴＡＮＡＫＡ"])
        subject = line(rng, words)[:20] or "件名"
        day = start_day + rng.randint(0, 400)
        month, dom = 1 + (day // 28) % 12, 1 + day % 28
        year = 90 + day // (28 * 12)
        head = ("%05d/00000 " % n).encode() + member.encode().ljust(10) + name.encode("cp932").ljust(17) + \
            subject.encode("cp932")
        date = b"(  5)  %02d/%02d/%02d %02d:%02d" % (year, month, dom, rng.randint(0, 23), rng.randint(0, 59))
        text = "\r\n".join(line(rng, words) for _ in range(rng.randint(1, 6)))
        out += head + b"\r\n" + date + b"\r\n\r\n" + text.encode("cp932") + b"\r\n"
    return out


# The reference scan, run in Node with the page's own fold: every message
# whose folded subject, name, member ID and text, a line apart, holds every
# folded word of the query (apart by blanks, or in "..." as written).
SCAN = r"""
const fs = require("fs");
const input = JSON.parse(fs.readFileSync(0, "utf8"));
const script = input.script;
const from = script.indexOf("  // The full-width forms");
const to = script.indexOf("  // The words of a query");
const fold = new Function(script.slice(from, to) + "\nreturn fold;")();
const texts = input.messages.map(m => fold(m.subject + "\n" + m.name + "\n" + m.id + "\n" + m.text));
const out = input.queries.map(q => {
  const folded = fold(q).replace(/[\r\n]/g, " ");
  const terms = [];
  let at = 0;
  while (at < folded.length) {
    const c = folded[at];
    if (c === " " || c === "\t") { ++at; continue; }
    let end;
    let term;
    if (c === '"') {
      end = folded.indexOf('"', at + 1);
      if (end < 0) end = folded.length;
      term = folded.slice(at + 1, end);
      at = end + 1;
    } else {
      end = at;
      while (end < folded.length && !' \t"'.includes(folded[end])) ++end;
      term = folded.slice(at, end);
      at = end;
    }
    if (term.trim() !== "") terms.push(term);
  }
  return texts.map((t, i) => terms.every(w => t.includes(w)) ? i : -1).filter(i => i >= 0);
});
process.stdout.write(JSON.stringify(out));
"""


def messages_of(site, seen):
    """Every message as its thread page shows it: link, subject, name,
    member ID, text, date."""
    found = []
    for page, shown in seen.items():
        if page.endswith(("index.html", "search.html")) or re.search(r"\d{4}-\d\d\.html$", page):
            continue
        for article in shown["articles"]:
            stem = article["id"][1:]
            heading = article["heading"]
            found.append({"href": urllib.parse.quote(page) + "#" + article["id"],
                          "subject": heading[len(stem) + 1:], "name": article["meta"]["名前"],
                          "id": article["meta"]["ID"], "text": article["text"]})
    return found


def queries_of(rng, words, messages):
    queries = []
    def piece(text, most):
        if not text:
            return "x"
        start = rng.randrange(len(text))
        return text[start:start + rng.randint(1, most)]
    for _ in range(40):
        m = rng.choice(messages)
        queries.append(piece(m["text"], 6))
    for _ in range(20):
        # Where a text, a subject or a name begins and ends.
        m = rng.choice(messages)
        field = m[rng.choice(["text", "subject", "name"])]
        n = rng.randint(1, 3)
        queries.append(field[:n] if rng.random() < 0.5 else field[-n:])
    for _ in range(20):
        queries.append(rng.choice(words))
    for _ in range(20):
        queries.append(rng.choice(words) + rng.choice([" ", "\u3000"]) + rng.choice(words))
    for _ in range(10):
        a, b = rng.choice(messages), rng.choice(messages)
        queries.append(piece(a["text"], 4) + " " + piece(b["subject"], 3))
    for _ in range(15):
        # A phrase with a blank inside where the texts have one.
        m = rng.choice(messages)
        blanks = [i for i, c in enumerate(m["text"]) if c in " \u3000"]
        if blanks:
            at = rng.choice(blanks)
            queries.append('"' + m["text"][max(0, at - 2):at + 3] + '"')
    for _ in range(10):
        m = rng.choice(messages)
        member = m["id"]
        queries.append(rng.choice([member, member.lower(), member[:5],
                                   "".join(chr(ord(c) + 0xFEE0) for c in member)]))
    for _ in range(15):
        # Kana of the other width than the text has.
        m = rng.choice(messages)
        text = piece(m["text"] + m["subject"], 5)
        swapped = "".join(FULL_TO_HALF.get(c, c) for c in text)
        if swapped == text:
            import unicodedata
            swapped = unicodedata.normalize("NFKC", text)
        queries.append(swapped)
    queries += ["存在しない", "zzz", "ﾝﾝﾝﾝ", '"ｱ ｲ ｳ"']
    return [q for q in dict.fromkeys(queries) if q.strip(" \u3000") != ""]


def main():
    rng = random.Random(int(os.environ.get("PELAVORO_SEED", "40")))
    with tempfile.TemporaryDirectory() as work:
        words = vocabulary(rng)
        logs = os.path.join(work, "logs")
        os.mkdir(logs)
        for k, count in enumerate((150, 120, 90)):
            with open(os.path.join(logs, "forum%d.log" % k), "wb") as f:
                f.write(log_of(rng, words, count, rng.randint(0, 200)))
        sites = [(os.path.join(work, "site"), logs), (os.path.join(work, "one"), os.path.join(logs, "forum0.log"))]
        for site, source in sites:
            run = subprocess.run([CONVERT, "--format", "html", source, site], capture_output=True)
            check(run.returncode == 0, "%s: %s" % (site, run.stderr.decode(errors="replace")))
            pages = [p for p in browser_pages(site)]
            seen = browser.read_pages(site, pages)
            messages = messages_of(site, seen)
            check(len(messages) == (360 if site.endswith("site") else 150), "%s: %d messages" % (site, len(messages)))
            queries = queries_of(rng, words, messages)
            with open(os.path.join(site, "search.js"), encoding="utf-8") as f:
                script = f.read()
            scan = subprocess.run(["node", "-e", SCAN], input=json.dumps(
                {"script": script, "messages": messages, "queries": queries}).encode(), capture_output=True)
            check(scan.returncode == 0, "scan: %s" % scan.stderr.decode(errors="replace"))
            expected = json.loads(scan.stdout)
            asked = []
            for query, found in zip(queries, expected):
                for page in range(1, max(1, (len(found) + 19) // 20) + 1):
                    asked.append("search.html?q=%s&all=1&page=%d" % (urllib.parse.quote(query), page))
            shown = browser.read_pages(site, asked)
            hits = 0
            for query, found in zip(queries, expected):
                want = sorted(messages[i]["href"] for i in found)
                got, dates, statuses = [], [], []
                for page in range(1, max(1, (len(found) + 19) // 20) + 1):
                    one = shown["search.html?q=%s&all=1&page=%d" % (urllib.parse.quote(query), page)]
                    got += [href for href, _ in one["results"]]
                    dates += [m for m, _ in one["times"]]
                    statuses.append(one["status"])
                    check(one["busy"] == "false" and one["busyWrong"] == [], "%r: aria-busy %r" % (query, one["busy"]))
                hits += len(found)
                check(sorted(got) == want, "%s %r: found %d, a scan %d: more %r, fewer %r (%s)" % (
                    os.path.basename(site), query, len(got), len(want), sorted(set(got) - set(want))[:5],
                    sorted(set(want) - set(got))[:5], statuses[0]))
                check(all(re.search(r": %d 件" % len(want), s) for s in statuses), "%r: status %r, want %d" % (
                    query, statuses, len(want)))
                check(dates == sorted(dates, reverse=True), "%r: not newest first %r" % (query, dates))
            print("%s: %d queries, %d messages found, each as a scan finds it" % (
                os.path.basename(site), len(queries), hits))
    if failures:
        sys.exit(1)


def browser_pages(site):
    import glob
    return sorted(os.path.relpath(p, site) for p in glob.glob(os.path.join(site, "**", "*.html"), recursive=True))


main()
