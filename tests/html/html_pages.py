#!/usr/bin/env python3
"""Converts small logs with the built pelavoro-convert --format html and
reads every page in headless Chromium: each message once, in the page of
its thread's first message, in reply order with its links; hostile text
shown as text; the search page from file:// for Japanese, half-width kana
and a member ID; pages as wide as a phone (375 px) at most; a run over a
folder of logs with a site index. Usage: html_pages.py PELAVORO_CONVERT"""

import glob
import os
import re
import shutil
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


def message(number, member, name, subject, day, reply=None, text="本文です。", month=3):
    """One posted message of a log, as code page 932 bytes."""
    enc = lambda s: s.encode("cp932")
    head = b"%05d/00001 " % number + enc(member).ljust(10) + enc(name).ljust(17) + enc(subject)
    date = b"(  5)  97/%02d/%02d 18:05" % (month, day) + (b"  %05d" % reply if reply else b"")
    return head + b"\r\n" + date + b"\r\n\r\n" + enc(text).replace(b"\n", b"\r\n") + b"\r\n"


HOSTILE_SUBJECT = "<script>alert(1)</script><img src=x onerror=alert(1)>"
HOSTILE_NAME = "\"'><b>x</b>&"  # the name field holds 17 bytes
HOSTILE_TEXT = "a & b <b>bold</b> 'quoted' \"double\"\n<img src=x onerror=alert(2)>&amp;"

TABLE = [
    "+----------+--------+------+",
    "| 名前     | 参加   | 会費 |",
    "| Tanaka   | ×     |    0 |",
    "| ｽｽﾞｷ     | ○     | 1000 |",
    "| “引用” | ①     | ￥５ |",
    "┏━━━━━━━━━━━━┓",
    "┃ half ｶﾅ 全角           ┃",
]
assert all(len(line.encode("cp932")) == 28 for line in TABLE)


def is_kanji_or_kana(c):
    return "\u3041" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" or "\uf900" <= c <= "\ufaff"


def symbols():
    """Code page 932's double-byte characters but kanji, kana and the
    user-defined ones, in lines of 20 (40 columns). ￤ is left out:
    no face of the site's has it."""
    found = set()
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                c = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if not is_kanji_or_kana(c) and not "\ue000" <= c <= "\uf8ff" and c != "\uffe4":
                found.add(c)
    found = "".join(sorted(found))
    return [found[i:i + 20] for i in range(0, len(found), 20)]


SYMBOLS = symbols()
FORUM = "ＦＯＲＵＭ　ぺらぼろ会議室　#3 「雑談の部屋」 ログ"  # the log's first line names it
TABLE_LOG = "ニフティサーブ雑談の部屋会議室ログ一九九七年一月から十二月まで_NIFTY_FFORUM3_MES03_backup"

# Each log: its messages, and the threads expected (each thread's page
# stem, then its messages in reply order).
LOGS = [
    ("replies", [
        message(1234, "ABC01234", "山田　花子", "春のオフ会", 1, text="一行目\n\n三行目\n\n"),
        message(1235, "DEF05678", "佐藤　一郎", "Re:春のオフ会", 2, reply=1234),
        message(1236, "GHI09876", "鈴木", "Re:Re:春のオフ会", 3, reply=1235),
        message(1237, "JKL00001", "田中", "Re:春のオフ会", 4, reply=1234),
        message(1238, "MNO00002", "高橋", "別の話題", 5),
    ], {"01234": ["01234", "01235", "01236", "01237"], "01238": ["01238"]}),
    ("repeated", [
        message(1234, "ABC01234", "山田", "最初の 01234", 1),
        message(1235, "DEF05678", "佐藤", "最初への返信", 2, reply=1234),
        message(1234, "XYZ09999", "別人", "二度目の 01234", 3),
        message(1236, "GHI09876", "鈴木", "二度目への返信", 4, reply=1234),
    ], {"01234": ["01234", "01235"], "01234-2": ["01234-2", "01236"]}),
    ("missing", [
        message(1240, "ABC01234", "山田", "ないものへの返信", 1, reply=1200),
        message(1241, "DEF05678", "佐藤", "後のものへの返信", 2, reply=1242),
        message(1242, "GHI09876", "鈴木", "後の発言", 3),
        message(1243, "JKL00001", "田中", "自分の番号を指す発言", 4, reply=1243),
    ], {"01240": ["01240"], "01241": ["01241"], "01242": ["01242"], "01243": ["01243"]}),
    # A table typed for a terminal's columns (each line 28 columns: a
    # full-width character takes two), the characters Shift_JIS maps two
    # ways, and a line longer than a phone is wide. The long name is the
    # log's place in the site's index.
    (TABLE_LOG, [
        ("\r\n" + FORUM + "\r\n\r\n").encode("cp932"),
        message(50, "ABC01234", "山田", "会費の表", 1, text="\n".join(TABLE + SYMBOLS) + "\n" +
                "10時～12時 －5度 ∥ ￢ ￠ ￡ ―\n" + "長い行" * 60),
    ] + [
        # Subjects of every length: somewhere a date or a count comes at
        # the end of a line of the index on a phone.
        message(50 + k, "ABC01234", "佐藤　一郎", "件名" + "あ" * k, 2) for k in range(1, 16)
    ], dict([("00050", ["00050"])] + [("%05d" % (50 + k), ["%05d" % (50 + k)]) for k in range(1, 16)])),
    ("hostile", [
        message(1, "ABC01234", HOSTILE_NAME, HOSTILE_SUBJECT, 1, text=HOSTILE_TEXT),
        message(2, "DEF05678", "佐藤", "Re:" + HOSTILE_SUBJECT, 2, reply=1, text="</div></article><script>alert(3)</script>"),
    ], {"00001": ["00001", "00002"]}),
]


def pages_of(site):
    return sorted(os.path.relpath(p, site) for p in glob.glob(os.path.join(site, "**", "*.html"), recursive=True))


def convert(*arguments):
    return subprocess.run([CONVERT, "--format", "html", *arguments], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"))


def articles_of(seen):
    return [a for page, shown in seen.items() for a in shown["articles"]]


def check_links(seen, where):
    """Every link between the pages read reaches a page read, and a link to
    a message the page that holds it."""
    for page, shown in seen.items():
        for href, _ in shown["links"]:
            if not href or href.startswith(("#", "http:", "https:")) or "?" in href:
                continue
            path, _, fragment = href.partition("#")
            target = os.path.normpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(path)))
            if target not in seen:
                if target.endswith(".html") and not target.endswith("search.html"):
                    check(False, "%s: %s links %s, which is not there" % (where, page, href))
                continue
            if fragment:
                check(fragment in seen[target]["ids"], "%s: %s links %s, which holds no %s" %
                      (where, page, href, fragment))


def check_site(site, expected, seen, where):
    """Every message once, in its thread's page in reply order."""
    articles = {}
    for page, shown in seen.items():
        if page.endswith("search.html") or "?" in page:
            continue
        check(shown["lang"] == "ja", "%s: lang %r" % (page, shown["lang"]))
        check(shown["handlers"] == [], "%s: event handlers %r" % (page, shown["handlers"]))
        check(shown["scripts"] == 0, "%s: %d scripts" % (page, shown["scripts"]))
        check(all(not s.startswith(("http:", "https:", "//")) for s in shown["sources"]),
              "%s loads from outside: %r" % (page, shown["sources"]))
        check("main" in shown["landmarks"], "%s has no main" % page)
        for article in shown["articles"]:
            articles.setdefault(article["id"], []).append((page, article))
    all_stems = sorted(s for thread in expected.values() for s in thread)
    check(sorted(articles) == sorted("m" + s for s in all_stems),
          "%s: messages shown %r, expected %r" % (where, sorted(articles), all_stems))
    for stem, places in articles.items():
        check(len(places) == 1, "%s: %s shown %d times" % (where, stem, len(places)))
    for root, thread in expected.items():
        page = seen.get(root + ".html")
        check(page is not None, "%s: no page %s.html" % (where, root))
        if page:
            check([a["id"] for a in page["articles"]] == ["m" + s for s in thread],
                  "%s: %s.html holds %r, expected %r" % (where, root,
                                                         [a["id"] for a in page["articles"]], thread))
    return articles


# The faces a reader may have: fontconfig's font folders the browser may
# use (None: the machine's own), and which lines of TABLE must line up.
# With no Japanese face at all, kanji and kana are boxes of any width:
# the lines of the other characters (all in the site's own face) still do.
FACES = [
    ("the machine's faces", None, TABLE),
    ("Noto Sans CJK only", ["/usr/share/fonts/opentype/noto"], TABLE),
    ("a proportional Japanese face only, as on a phone", ["ipagp.ttf"], TABLE),
    ("no Japanese face", ["/usr/share/fonts/truetype/dejavu"],
     [l for l in TABLE if not any(is_kanji_or_kana(c) for c in l)]),
]


def check_table_under_faces(site, work):
    """Every line of the terminal table as wide as every other, whatever
    Japanese faces the reader has."""
    for what, folders, lines in FACES:
        env = None
        if folders is not None:
            config = os.path.join(work, "fonts-%d" % FACES.index((what, folders, lines)))
            os.makedirs(config)
            dirs = []
            for folder in folders:
                if not folder.startswith("/"):
                    # One face of a folder: a copy of its own.
                    shutil.copy(os.path.join("/usr/share/fonts/opentype/ipafont-gothic", folder), config)
                    folder = config
                dirs.append(folder)
            with open(os.path.join(config, "fonts.conf"), "w") as f:
                f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n' +
                        "".join("<dir>%s</dir>\n" % d for d in dirs) +
                        # A desktop's rendering (hinting) and aliases, which name no folder.
                        '<include ignore_missing="yes">/etc/fonts/conf.d</include>\n' +
                        "<cachedir>%s</cachedir>\n</fontconfig>\n" % os.path.join(config, "cache"))
            env = dict(os.environ, FONTCONFIG_FILE=os.path.join(config, "fonts.conf"))
        shown = browser.read_pages(site, ["00050.html"], env=env)["00050.html"]
        table = [a for a in shown["articles"] if a["id"] == "m00050"][0]
        widths = [w for line, w in zip(TABLE, table["widths"]) if line in lines]
        check(widths[0] > 0 and max(widths) - min(widths) < 1,
              "%s: table lines are not of one width: %r" % (what, widths))
        print("%s: table line widths %r" % (what, widths))
        # Every other character of code page 932 two columns wide, each.
        column = widths[0] / 28
        for line, width in zip(SYMBOLS, table["widths"][len(TABLE):]):
            columns = len(line.encode("cp932"))
            check(abs(width - columns * column) < 1, "%s: %s is %.1f wide, not %d columns of %.2f" %
                  (what, line, width, columns, column))


def main():
    with tempfile.TemporaryDirectory() as work:
        logs = os.path.join(work, "logs")
        os.makedirs(logs)
        for name, messages, _ in LOGS:
            with open(os.path.join(logs, name + ".log"), "wb") as f:
                f.write(b"".join(messages))

        # Each log on its own: the site is the log.
        for name, messages, expected in LOGS:
            site = os.path.join(work, name)
            run = convert(os.path.join(logs, name + ".log"), site)
            check(run.returncode == 0, "%s: exit status %d: %s" % (name, run.returncode, run.stderr))
            check(sorted(os.listdir(site)) == sorted(set(os.listdir(site)) - {".pelavoro.lock"}) and
                  not [f for f in os.listdir(site) if f.startswith(".")],
                  "%s: hidden files left: %r" % (name, os.listdir(site)))
            seen = browser.read_pages(site, pages_of(site))
            articles = check_site(site, expected, seen, name)
            check_links(seen, name)
            # Every message of the month by date, from the month's link.
            dates = [h for h, _ in seen["dates-1997-03.html"]["links"] if "#m" in h]
            stems = sorted(s for thread in expected.values() for s in thread)
            check(sorted(h.split("#m")[1] for h in dates) == stems and
                  ["dates-1997-03.html", "日付順"] in seen["index.html"]["links"],
                  "%s: by date %r" % (name, dates))
            index = seen["index.html"]
            threads = [href for href, _ in index["links"] if href and href.endswith(".html") and href[0].isdigit()]
            check(sorted(threads) == sorted(r + ".html" for r in expected),
                  "%s: index links %r" % (name, threads))
            if name == "replies":
                page = seen["01234.html"]
                by_id = {a["id"]: a for a in page["articles"]}
                check(by_id["m01234"]["replies"] == ["#m01235", "#m01237"], "replies of 01234: %r" % by_id["m01234"]["replies"])
                check(by_id["m01236"]["meta"].get("返信先") == "01235", "01236 answers %r" % by_id["m01236"]["meta"])
                check(by_id["m01235"]["meta"].get("ID") == "DEF05678", "member ID %r" % by_id["m01235"]["meta"])
                check(by_id["m01235"]["meta"].get("名前") == "佐藤　一郎", "name %r" % by_id["m01235"]["meta"])
                check(by_id["m01234"]["text"] == "一行目\n\n三行目", "text %r" % by_id["m01234"]["text"])
                check(by_id["m01235"]["text"] == "本文です。", "text %r" % by_id["m01235"]["text"])
                check(index["sections"] == ["1997年3月"], "index months %r" % index["sections"])
                check(page["h1"] == ["春のオフ会"], "h1 %r" % page["h1"])
                pager = [href for href, _ in page["links"] if href == "01238.html"]
                check(pager, "01234.html links no next thread: %r" % page["links"])
                # The bar: the top, the thread's place in the list, the search.
                check([l for l in page["links"] if l[1] in ("トップ", "一覧", "検索")] ==
                      [["index.html", "トップ"], ["index.html#t01234", "一覧"], ["search.html", "検索"]],
                      "01234.html bar %r" % page["links"][:4])
                check("t01234" in index["ids"] and "t01238" in index["ids"], "index ids %r" % index["ids"])
            if name == "missing":
                said = {a["id"]: a["meta"].get("返信先") for a in articles_of(seen)}
                check(said == {"m01240": "01200（このログにはありません）",
                               "m01241": "01242（これより前にこの番号の発言はありません）",
                               "m01242": None,
                               "m01243": "01243（これより前にこの番号の発言はありません）"},
                      "missing: replies say %r" % said)
            if name == TABLE_LOG:
                check(index["title"] == FORUM and index["h1"] == [FORUM + " " + TABLE_LOG] and
                      seen["00050.html"]["title"] == "会費の表 - " + FORUM,
                      "the log is not called by its forum: %r %r" % (index["title"], index["h1"]))
                # Every line of the table as wide as every other: one column
                # per half-width character, two per full-width one.
                widths = articles["m00050"][0][1]["widths"][:len(TABLE)]
                check(widths[0] > 0 and max(widths) - min(widths) < 1,
                      "table lines are not of one width: %r" % widths)
                check_table_under_faces(site, work)
            if name == "hostile":
                first = articles["m00001"][0][1]
                check(first["heading"] == "00001 " + HOSTILE_SUBJECT, "heading %r" % first["heading"])
                check(first["meta"].get("名前") == HOSTILE_NAME, "name %r" % first["meta"])
                check(first["text"] == HOSTILE_TEXT, "text %r" % first["text"])
                second = articles["m00002"][0][1]
                check(second["text"] == "</div></article><script>alert(3)</script>", "text %r" % second["text"])
                check(any(HOSTILE_SUBJECT in t for t in seen["00001.html"]["h1"]), "h1 %r" % seen["00001.html"]["h1"])

        # Search from file://, as a user opens it: newest first; words apart
        # by blanks of either width all in the message (subject, name, ID,
        # text), a "phrase" as written.
        everyone = ["01234.html#m01237", "01234.html#m01236", "01234.html#m01235", "01234.html#m01234"]
        searches = [
            ("replies", "オフ会", everyone),
            ("replies", "ｵﾌ会", everyone),
            ("replies", "ghi09876", ["01234.html#m01236"]),
            ("replies", "ＭＮＯ０００", ["01238.html#m01238"]),
            ("replies", "存在しない言葉", []),
            ("replies", "オフ会 山田", ["01234.html#m01234"]),
            ("replies", "佐藤\u3000ｵﾌ会", ["01234.html#m01235"]),
            ("replies", "花子 山田", ["01234.html#m01234"]),
            ("replies", '"山田 花子"', ["01234.html#m01234"]),
            ("replies", '"花子 山田"', []),
            ("replies", 'Re: "Re:Re:" 鈴木', ["01234.html#m01236"]),
            ("replies", "三行目 abc01234", ["01234.html#m01234"]),
            ("replies", "オフ会 存在しない言葉", []),
            ("hostile", "<script>", ["00001.html#m00002", "00001.html#m00001"]),
            ("hostile", "onerror", ["00001.html#m00002", "00001.html#m00001"]),
            ("hostile", "'quoted'", ["00001.html#m00001"]),
        ] + [
            # What a phone's keyboard types finds the forms code page 932
            # has (～ －...), and the other way round.
            (TABLE_LOG, words, ["00050.html#m00050"])
            for words in ("〜", "～", "⁓", "~", "12時", "−5", "－5", "‖", "∥", "¬", "￢", "¢", "£", "—", "―")
        ]
        for site in sorted({name for name, _, _ in searches}):
            # One browser start for all the searches of a site.
            pages = ["search.html?q=" + urllib.parse.quote(w) for n, w, _ in searches if n == site]
            seen = browser.read_pages(os.path.join(work, site), pages)
            for name, words, expected in searches:
                if name != site:
                    continue
                shown = seen["search.html?q=" + urllib.parse.quote(words)]
                check([href for href, _ in shown["results"]] == expected,
                      "search %r in %s: %r (%s)" % (words, name, shown["results"], shown["status"]))
                check(shown["handlers"] == [] and not shown["alerted"], "search %r: handlers" % words)
                check(shown["busy"] == "false" and shown["busyWrong"] == [],
                      "search %r: aria-busy %r, while searching %r" % (words, shown["busy"], shown["busyWrong"]))
                # Each result with its message number and forum, and an
                # excerpt of its text with the words marked.
                check(all(no == href[-5:] and where for (no, where), (href, _) in zip(shown["where"], shown["results"])),
                      "search %r: numbers and forums %r" % (words, shown["where"]))
                # Each result's date in the machine's form too, as the pages give it.
                check(all(re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d)\+09:00", m or "") and
                          m[:16].replace("-", "/").replace("T", " ") == t for m, t in shown["times"]) and
                      len(shown["times"]) == len(expected),
                      "search %r: dates %r" % (words, shown["times"]))
        # A query of only blanks says so.
        for blank in (" ", "\u3000 "):
            shown = browser.read_pages(os.path.join(work, "replies"),
                                       ["search.html?q=" + urllib.parse.quote(blank)])
            shown = list(shown.values())[0]
            check(shown["status"] == "検索する語を入れてください。" and shown["results"] == [],
                  "blank query %r: %r" % (blank, shown["status"]))
        # As a user's browser opens it: no flag that lets pages read each other.
        dom = browser.dump_dom("file://" + os.path.join(work, "replies", "search.html") + "?q=" +
                               urllib.parse.quote("ＡＢＣ０１２３４"))
        check('href="01234.html#m01234"' in dom and dom.count("<li>") == 1,
              "a user's browser: %s" % dom[-800:])

        # A log whose search data come in several pieces: found in each.
        # Its threads over three months: a page per month.
        big = b"".join(message(n, "ID%06d" % n, "名前", "件名 %d" % n, 1 + n % 28,
                               text=("長い本文" * 60) + ("目印" if n in (1, 2999) else ""),
                               month=1 + n * 3 // 3000)
                       for n in range(1, 3000))
        with open(os.path.join(work, "big.log"), "wb") as f:
            f.write(big)
        run = convert(os.path.join(work, "big.log"), os.path.join(work, "big"))
        check(run.returncode == 0, "big: %s" % run.stderr)
        pieces = glob.glob(os.path.join(work, "big", "search-*.js"))
        check(len(pieces) >= 2, "big: %d search pieces" % len(pieces))
        page = "search.html?q=" + urllib.parse.quote("目印")
        # A word in every message: a page at a time, newest or oldest first;
        # the count as far as the page needs, the whole count when asked.
        common = "search.html?q=" + urllib.parse.quote("長い本文")
        second = common + "&page=2"
        oldest = common + "&order=old"
        whole = common + "&all=1&page=3"
        seen = browser.read_pages(os.path.join(work, "big"), [page, common, second, oldest, whole, second + "#back",
                                                              "1997-02.html", "01500.html"])
        month = seen["1997-02.html"]
        check([l for l in month["links"] if l[0].startswith(("index", "1997-01", "1997-03"))] ==
              [["index.html", "トップ"], ["1997-01.html", "← 1997年1月"], ["1997-03.html", "1997年3月 →"]],
              "big: month page links %r" % [l for l in month["links"] if not l[0][0].isdigit()])
        check([l for l in seen["01500.html"]["links"] if l[1] == "一覧"] == [["1997-02.html#t01500", "一覧"]]
              and "t01500" in month["ids"], "big: 01500.html goes back to %r" % seen["01500.html"]["links"][:3])
        shown = seen[page]
        check([h for h, _ in shown["results"]] == ["02999.html#m02999", "00001.html#m00001"],
              "big: %r (%s)" % (shown["results"], shown["status"]))
        check([m for _, m in shown["excerpts"]] == [["目印"], ["目印"]] and
              all(e.endswith("長い本文目印") for e, _ in shown["excerpts"]),
              "big: excerpts %r" % shown["excerpts"])

        def dates(shown):
            return [m for m, _ in shown["times"]]
        first, after, old, counted = seen[common], seen[second], seen[oldest], seen[whole]
        for name, shown in ((common, first), (second, after), (oldest, old), (whole, counted)):
            check(len(shown["results"]) == 20 and len(set(h for h, _ in shown["results"])) == 20 and
                  shown["busy"] == "false" and shown["busyWrong"] == [],
                  "big %s: %d results, aria-busy %r (%s)" % (name, len(shown["results"]), shown["busy"], shown["status"]))
        check(dates(first) == sorted(dates(first), reverse=True) and dates(first)[0][:7] == "1997-03" and
              re.fullmatch(r"「長い本文」: \d+ 件以上（1〜20 件目）", first["status"]) is not None,
              "big: the first page %r (%s)" % (dates(first)[:3], first["status"]))
        check(dates(old) == sorted(dates(old)) and dates(old)[0][:7] == "1997-01", "big: oldest first %r" % dates(old)[:3])
        check(not set(map(tuple, first["results"])) & set(map(tuple, after["results"])) and
              dates(after) == sorted(dates(after), reverse=True) and dates(after)[0] <= dates(first)[-1] and
              "21〜40 件目" in after["status"], "big: page 2 %r (%s)" % (dates(after)[:3], after["status"]))
        check(counted["status"] == "「長い本文」: 2999 件（41〜60 件目）" and
              [t for _, t in counted["pager"]] == ["← 前の 20 件", "次の 20 件 →"],
              "big: counted %s, pager %r" % (counted["status"], counted["pager"]))
        check([t for _, t in first["pager"]] == ["すべての件数を数える", "次の 20 件 →"],
              "big: first page's pager %r" % first["pager"])
        # Back from a result: the same results, the same page.
        again = seen[second + "#back"]
        before = again["before"]
        check(again["results"] == before["results"] == after["results"] and again["status"] == before["status"],
              "big: Back shows %r (%s), before %r (%s)" %
              (again["results"][:2], again["status"], before["results"][:2], before["status"]))

        # A chain of replies longer than a phone loads at once: in pages of
        # at most 200 messages, every message once, every link to the page
        # that holds it, the pager saying which part a page is.
        chain = b"".join(message(n, "ID%06d" % n, "名前", "Re:鎖", 1 + n // 20, reply=(n - 1 if n > 1 else None))
                         for n in range(1, 451))
        with open(os.path.join(work, "chain.log"), "wb") as f:
            f.write(chain)
        run = convert(os.path.join(work, "chain.log"), os.path.join(work, "chain"))
        check(run.returncode == 0, "chain: %s" % run.stderr)
        site = os.path.join(work, "chain")
        seen = browser.read_pages(site, pages_of(site))
        parts = sorted(p for p in seen if p.startswith("00001"))
        check(parts == ["00001.html", "00001_2.html", "00001_3.html"], "chain: pages %r" % parts)
        ids = [a["id"] for p in parts for a in seen[p]["articles"]]
        check(ids == ["m%05d" % n for n in range(1, 451)] and
              all(len(seen[p]["articles"]) <= 200 for p in parts) and
              all(os.path.getsize(os.path.join(site, p)) <= 256 * 1024 for p in parts),
              "chain: %d messages in %r" % (len(ids), [len(seen[p]["articles"]) for p in parts]))
        check(["00001_3.html", "次のページ →"] in seen["00001_2.html"]["links"] and
              ["00001.html", "← 前のページ"] in seen["00001_2.html"]["links"],
              "chain: pager %r" % seen["00001_2.html"]["links"][-4:])
        check_links(seen, "chain")
        found = browser.read_pages(site, ["search.html?q=" + urllib.parse.quote("ID000300")])
        check([h for h, _ in list(found.values())[0]["results"]] == ["00001_2.html#m00300"],
              "chain: search %r" % list(found.values())[0]["results"])

        # A phone's width: no page scrolls sideways.
        for name in ("replies", TABLE_LOG):
            # A long query's status wraps too.
            narrow = browser.read_pages(os.path.join(work, name), pages_of(os.path.join(work, name)) +
                                        ["search.html?q=" + "x" * 120 + "%E3%81%82" * 40,
                                         "search.html?q=" + urllib.parse.quote("山田 ｵﾌ会")], width=375)
            for page, shown in narrow.items():
                check(not shown["wide"], "%s/%s is wider than 375 px" % (name, page))
                check(shown["broken"] == [], "%s/%s at 375 px breaks %r" % (name, page, shown["broken"]))

        # A folder of logs: a place per log, the site's index linking each.
        site = os.path.join(work, "site")
        run = convert(logs, site)
        check(run.returncode == 0, "folder: exit status %d: %s" % (run.returncode, run.stderr))
        seen = browser.read_pages(site, pages_of(site) + ["search.html?q=" + urllib.parse.quote("返信")])
        rows = [(href, text) for href, text in seen["index.html"]["links"] if href.endswith("/index.html")]
        check(sorted(rows) == sorted((urllib.parse.quote(n) + "/index.html", FORUM if n == TABLE_LOG else n)
                                     for n, _, _ in LOGS),
              "site index: %r" % rows)
        # On a phone the long name wraps; dates, counts and headers stay whole.
        narrow = browser.read_pages(site, ["index.html"], width=375)["index.html"]
        check(not narrow["wide"] and narrow["broken"] == [], "site index at 375 px: broken %r" % narrow["broken"])
        for name, _, expected in LOGS:
            inner = {p[len(name) + 1:]: v for p, v in seen.items() if p.startswith(name + "/")}
            check_site(os.path.join(site, name), expected, inner, "folder/" + name)
        check_links(seen, "folder")
        # A member's page lists their messages of every log; the list of
        # members counts them.
        mine = [h for h, _ in seen["member-ABC01234.html"]["links"] if "#m" in h]
        wanted = [("replies", "01234"), ("repeated", "01234"), ("missing", "01240"), ("hostile", "00001")]
        check(len(mine) == 20 and all(any(h.startswith(urllib.parse.quote(n) + "/") and h.endswith("#m" + s)
                                          for h in mine) for n, s in wanted),
              "member ABC01234: %r" % mine)
        members = seen["members.html"]["links"]
        check(["member-ABC01234.html", "ABC01234"] in members and ["member-XYZ09999.html", "XYZ09999"] in members,
              "members: %r" % members)
        found = [h for h, _ in seen["search.html?q=" + urllib.parse.quote("返信")]["results"]]
        check(sorted(found) == sorted(["missing/01240.html#m01240", "missing/01241.html#m01241",
                                       "repeated/01234.html#m01235", "repeated/01234-2.html#m01236"]),
              "search over the logs: %r" % found)

        # PELAVORO_SCREENSHOTS=FOLDER keeps what the bundled sample looks like.
        shots = os.environ.get("PELAVORO_SCREENSHOTS")
        if shots:
            sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "forum.log")
            site = os.path.join(work, "sample")
            run = convert(sample, site)
            check(run.returncode == 0, "sample: %s" % run.stderr)
            for width in (1024, 375):
                for page, name in (("index.html", "index"), ("01234.html", "thread"),
                                   ("search.html?q=" + urllib.parse.quote("ｵﾌ会"), "search"),
                                   (os.path.join("..", TABLE_LOG, "00050.html"), "table")):
                    browser.screenshot("file://" + os.path.join(site, page),
                                       os.path.join(shots, "html-%s-%d.png" % (name, width)), width,
                                       (900 if width == 1024 else 812) if name != "table" else 560)

    if failures:
        sys.exit(1)
    print("html: every message once in its thread, hostile text as text, search from file://")


main()
