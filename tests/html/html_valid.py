#!/usr/bin/env python3
"""Every kind of page pelavoro-convert --format html writes, held against
the Nu Html Checker (npm vnu-jar, run with Java) and axe-core (npm, its
WCAG 2 A and AA rules run in headless Chromium): thread pages (of one page
and of several), a log's index (by sections and with month pages), month
pages, the pages by date, the members' pages and their list, a site's index
of several logs, and the search page before a search and after one (its DOM
as the browser shows it). No error, no violation. The tools are installed
by scripts/install-deps into tests/html/node_modules.
Usage: html_valid.py PELAVORO_CONVERT"""

import glob
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import browser

CONVERT = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
VNU = os.path.join(HERE, "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
AXE = os.path.join(HERE, "node_modules", "axe-core", "axe.min.js")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def message(number, member, subject, day, reply=None, month=3, text="本文です。"):
    enc = lambda s: s.encode("cp932")
    head = b"%05d/00001 " % number + enc(member).ljust(10) + enc("名前").ljust(17) + enc(subject)
    date = b"(  5)  97/%02d/%02d 18:05" % (month, day) + (b"  %05d" % reply if reply else b"")
    return head + b"\r\n" + date + b"\r\n\r\n" + enc(text) + b"\r\n"


def convert(*arguments):
    run = subprocess.run([CONVERT, "--format", "html", *arguments], capture_output=True, text=True,
                         env=dict(os.environ, LC_ALL="C"))
    check(run.returncode == 0, "%r: %s" % (arguments, run.stderr))


AXE_HARNESS = r"""<!DOCTYPE html>
<meta charset="utf-8">
<pre id="out">running</pre>
<iframe id="frame" style="width:1024px;height:600px;border:0"></iframe>
<script>
var pages = %s;
var found = {};
var frame = document.getElementById("frame");
function next(i) {
  if (i >= pages.length) {
    document.getElementById("out").textContent = JSON.stringify(found);
    return;
  }
  frame.onload = function () {
    var doc = frame.contentDocument, tries = 0;
    (function settle() {
      var status = doc.getElementById("status");
      if (status && /検索中|^$/.test(status.textContent) && doc.getElementById("q").value !== "" && ++tries < 200) {
        setTimeout(settle, 25);
        return;
      }
      var script = doc.createElement("script");
      script.src = %s;
      script.onload = function () {
        frame.contentWindow.axe.run(doc, {runOnly: {type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]}})
          .then(function (result) {
            found[pages[i]] = result.violations.map(function (v) {
              return v.id + " (" + v.nodes.length + "): " +
                  v.nodes.slice(0, 3).map(function (n) { return n.target.join(" "); }).join(", ");
            });
            next(i + 1);
          }, function (error) { found[pages[i]] = ["axe failed: " + error]; next(i + 1); });
      };
      doc.head.appendChild(script);
    })();
  };
  frame.src = pages[i];
}
next(0);
</script>
"""


def axe_violations(site, pages):
    """Each page's WCAG 2 A and AA violations as axe-core finds them."""
    shutil.copy(AXE, os.path.join(site, ".axe.min.js"))
    harness = os.path.join(site, ".axe-harness.html")
    # The script is named from each page's own folder.
    source = "(pages[i].split('?')[0].split('/').length > 1 ? '../' : '') + '.axe.min.js'"
    with open(harness, "w", encoding="utf-8") as f:
        f.write(AXE_HARNESS % (json.dumps(pages), source))
    try:
        with tempfile.TemporaryDirectory() as profile:
            run = subprocess.run([browser.chromium()] + browser.flags(profile) +
                                 ["--allow-file-access-from-files", "--virtual-time-budget=120000",
                                  "--dump-dom", "file://" + harness], capture_output=True, timeout=600)
    finally:
        os.remove(harness)
        os.remove(os.path.join(site, ".axe.min.js"))
    dom = run.stdout.decode("utf-8")
    start = dom.find('<pre id="out">')
    end = dom.find("</pre>", start)
    text = html.unescape(dom[start + len('<pre id="out">'):end]) if start >= 0 else "running"
    if text == "running":
        check(False, "axe: the harness did not finish: %s" % run.stderr.decode(errors="replace")[-1500:])
        return {}
    return json.loads(text)


def nu_errors(files):
    """The Nu Html Checker's errors, file by file."""
    run = subprocess.run(["java", "-jar", VNU, "--errors-only", "--format", "json", "--stdout"] + files,
                         capture_output=True, timeout=600)
    messages = json.loads(run.stdout.decode("utf-8") or '{"messages": []}')["messages"]
    return ["%s:%s: %s" % (os.path.basename(m.get("url", "?")), m.get("lastLine", "?"), m.get("message"))
            for m in messages if m.get("type") in ("error", "non-document-error")]


def main():
    for tool in (VNU, AXE):
        if not os.path.exists(tool):
            sys.exit("missing %s: run scripts/install-deps" % tool)
    with tempfile.TemporaryDirectory() as work:
        logs = os.path.join(work, "logs")
        os.makedirs(logs)
        shutil.copy(os.path.join(ROOT, "samples", "forum.log"), os.path.join(logs, "forum.log"))
        shutil.copy(os.path.join(ROOT, "tests", "data", "hard.log"), os.path.join(logs, "hard.log"))
        # A chain of replies in pages, a late reply in another month, a
        # member in two logs.
        with open(os.path.join(logs, "chain.log"), "wb") as f:
            f.write(b"".join(message(n, "ABC01234" if n % 2 else "DEF05678", "Re:鎖", 1 + n // 20,
                                     reply=n - 1 if n > 1 else None) for n in range(1, 451)) +
                    message(451, "ABC01234", "Re:遅い返信", 2, reply=1, month=4))
        # More threads than an index holds: a page per month.
        many = os.path.join(work, "many.log")
        with open(many, "wb") as f:
            f.write(b"".join(message(n, "ID%06d" % n, "件名 %d" % n, 1 + n % 28, month=1 + n * 3 // 1600)
                             for n in range(1, 1601)))
        sites = {"sample": os.path.join(work, "sample"), "folder": os.path.join(work, "folder"),
                 "many": os.path.join(work, "many")}
        convert(os.path.join(logs, "forum.log"), sites["sample"])
        convert(logs, sites["folder"])
        convert(many, sites["many"])

        pages = {}
        for name, site in sites.items():
            found = sorted(os.path.relpath(p, site) for p in glob.glob(os.path.join(site, "**", "*.html"),
                                                                        recursive=True))
            # Every kind of page, a few of each kind.
            kinds = {}
            for page in found:
                base = os.path.basename(page)
                kind = ("thread" if base[0].isdigit() and not base[4] == "-" else
                        "month" if base[0].isdigit() else base.split("-")[0].split(".")[0])
                kinds.setdefault((os.path.dirname(page), kind), []).append(page)
            pages[name] = sorted(p for group in kinds.values() for p in group[:6] + group[-2:])
        check(any("_2.html" in p for p in pages["folder"]), "no thread in pages: %r" % pages["folder"])
        check(any(p.startswith("member-") for p in pages["folder"]), "no member page")
        check(any(p.startswith("1997-") for p in pages["many"]), "no month page")

        # The search page after a search, as the browser shows it.
        shown = os.path.join(work, "shown")
        os.makedirs(shown)
        searched = []
        for name, query in (("sample", "ｵﾌ会"), ("folder", "鎖"), ("sample", "存在しない")):
            dom = browser.dump_dom("file://" + os.path.join(sites[name], "search.html") + "?q=" +
                                   urllib.parse.quote(query))
            check("<li>" in dom or query == "存在しない", "search %r in %s found nothing" % (query, name))
            path = os.path.join(shown, "%s-%d.html" % (name, len(searched)))
            with open(path, "w", encoding="utf-8") as f:
                f.write(dom if dom.lstrip().lower().startswith("<!doctype") else "<!DOCTYPE html>\n" + dom)
            searched.append(path)

        files = [os.path.join(sites[name], p) for name in sites for p in pages[name]] + searched
        errors = nu_errors(files)
        check(errors == [], "the Nu Html Checker: %d errors:\n  %s" % (len(errors), "\n  ".join(errors[:40])))

        for name, site in sites.items():
            asked = pages[name] + (["search.html?q=" + urllib.parse.quote("ｵﾌ会")] if name == "sample" else [])
            for page, violations in axe_violations(site, asked).items():
                check(violations == [], "axe: %s/%s: %r" % (name, page, violations))
        print("checked %d pages and %d searches" % (len(files) - len(searched), len(searched)))

    if failures:
        sys.exit(1)
    print("html: no error in the Nu Html Checker, no WCAG 2 AA violation in axe-core")


main()
