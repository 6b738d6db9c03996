"""Headless Chromium as the reader of the pages pelavoro-convert writes.

One browser start reads many pages: a harness page in the site's folder
opens each page in an iframe (file:// pages may read each other only with
--allow-file-access-from-files, which only this harness is started with),
waits for the search page to finish, and writes what it found as JSON into
its own DOM, which --dump-dom prints."""

import html
import json
import os
import shutil
import subprocess
import tempfile

HARNESS = r"""<!DOCTYPE html>
<meta charset="utf-8">
<pre id="out">running</pre>
<iframe id="frame"></iframe>
<script>
var pages = %s;
var found = {};
var frame = document.getElementById("frame");
function read(doc, url) {
  var all = doc.querySelectorAll("*");
  var handlers = [];
  for (var i = 0; i < all.length; ++i) {
    for (var a = 0; a < all[i].attributes.length; ++a) {
      if (/^on/i.test(all[i].attributes[a].name)) handlers.push(all[i].tagName + " " + all[i].attributes[a].name);
    }
  }
  var sources = [];
  doc.querySelectorAll("[src], link[href]").forEach(function (e) {
    sources.push(e.getAttribute("src") || e.getAttribute("href"));
  });
  var articles = [];
  doc.querySelectorAll("article").forEach(function (e) {
    var h = e.querySelector("h2"), text = e.querySelector(".text");
    var meta = {};
    e.querySelectorAll("dl.meta div").forEach(function (d) {
      meta[d.querySelector("dt").textContent] = d.querySelector("dd").textContent;
    });
    var replies = [];
    e.querySelectorAll(".replies a").forEach(function (r) { replies.push(r.getAttribute("href")); });
    // The width each line of the text takes, as set (a line that wraps:
    // its widest piece), for the columns of tables typed in the text.
    var widths = [];
    if (text) {
      text.normalize();
      var node = text.firstChild, at = 0, range = doc.createRange();
      (text.textContent.split("\n")).forEach(function (line) {
        if (node && node.nodeType === 3 && line.length > 0) {
          range.setStart(node, at);
          range.setEnd(node, at + line.length);
          widths.push(Math.max.apply(null, Array.from(range.getClientRects()).map(function (r) { return r.width; })));
        } else {
          widths.push(0);
        }
        at += line.length + 1;
      });
    }
    articles.push({id: e.id, heading: h ? h.textContent : null, text: text ? text.textContent : null,
                   meta: meta, replies: replies, widths: widths});
  });
  var links = [];
  doc.querySelectorAll("main a, nav a").forEach(function (e) { links.push([e.getAttribute("href"), e.textContent]); });
  var results = [];
  doc.querySelectorAll("#results li a").forEach(function (e) { results.push([e.getAttribute("href"), e.textContent]); });
  var times = [];
  doc.querySelectorAll("#results time").forEach(function (e) { times.push([e.getAttribute("datetime"), e.textContent]); });
  var resultList = doc.getElementById("results");
  var pager = [];
  doc.querySelectorAll("#pages a").forEach(function (e) { pager.push([e.getAttribute("href"), e.textContent]); });
  var excerpts = [];
  doc.querySelectorAll("#results .excerpt").forEach(function (e) {
    excerpts.push([e.textContent, Array.from(e.querySelectorAll("mark")).map(function (m) { return m.textContent; })]);
  });
  var status = doc.getElementById("status");
  return {lang: doc.documentElement.lang, title: doc.title, handlers: handlers, sources: sources,
          scripts: doc.scripts.length, articles: articles, links: links, results: results,
          status: status ? status.textContent : null, times: times, pager: pager, excerpts: excerpts,
          busy: resultList ? resultList.getAttribute("aria-busy") : null,
          where: Array.from(doc.querySelectorAll("#results li")).map(function (e) {
            var no = e.querySelector(".no"), where = e.querySelector(".where");
            return [no ? no.textContent : null, where ? where.textContent : null];
          }),
          h1: Array.from(doc.querySelectorAll("h1")).map(function (e) { return e.textContent; }),
          sections: Array.from(doc.querySelectorAll("section h2")).map(function (e) { return e.textContent; }),
          landmarks: Array.from(doc.querySelectorAll("main, nav, header")).map(function (e) { return e.tagName.toLowerCase(); }),
          // Headers, dates, times and counts that a narrow screen broke.
          broken: Array.from(doc.querySelectorAll("table.logs th, table.logs .day, table.logs .n, time, .count")).filter(function (e) {
            var range = doc.createRange();
            range.selectNodeContents(e);
            return new Set(Array.from(range.getClientRects()).map(function (r) { return Math.round(r.top); })).size > 1;
          }).map(function (e) { return e.textContent; }),
          ids: Array.from(doc.querySelectorAll("[id]")).map(function (e) { return e.id; }),
          wide: doc.documentElement.scrollWidth > frame.clientWidth, alerted: !!frame.contentWindow.alerted};
}
function next(i) {
  if (i >= pages.length) {
    document.getElementById("out").textContent = JSON.stringify(found);
    return;
  }
  // "#back": the person opens the first result and comes Back; what was
  // shown before leaving is kept as "before".
  var back = /#back$/.test(pages[i]), stage = 0, before = null;
  // While the status says a search goes on, the results are busy; once it
  // says how it ended, they are not.
  var busyWrong = [];
  frame.onload = function () {
    var doc = frame.contentDocument;
    frame.contentWindow.alert = function () { frame.contentWindow.alerted = true; };
    if (back && stage === 1) {
      stage = 2;
      frame.contentWindow.history.back();
      return;
    }
    var tries = 0;
    // Measured once the faces the page names are in (a face is fetched
    // only as text needs it, after the page has loaded).
    Promise.all(Array.from(doc.fonts).map(function (f) { return f.load().catch(function () {}); }))
        .then(function () { return doc.fonts.ready; }).then(function settle() {
      var status = doc.getElementById("status");
      var list = doc.getElementById("results");
      if (status && list && /検索中/.test(status.textContent) && list.getAttribute("aria-busy") !== "true") {
        busyWrong.push(status.textContent);
      }
      if (status && /検索中|^$/.test(status.textContent) && doc.getElementById("q").value !== "" && ++tries < 200) {
        setTimeout(settle, 25);
        return;
      }
      if (back && stage === 0) {
        before = read(doc, pages[i]);
        stage = 1;
        doc.querySelector("#results li a").click();
        return;
      }
      found[pages[i]] = read(doc, pages[i]);
      found[pages[i]].busyWrong = busyWrong;
      if (back) found[pages[i]].before = before;
      next(i + 1);
    });
  };
  frame.src = pages[i].replace(/#back$/, "");
}
next(0);
</script>
"""


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise SystemExit("no chromium on PATH")


def flags(profile):
    found = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile]
    # Chromium will not start as root with its sandbox; users never run as root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        found.append("--no-sandbox")
    return found


def read_pages(site, pages, width=1024, env=None):
    """What the browser shows of each page (paths relative to `site`, with
    a query if wanted), in one browser start; `env`: the browser's
    environment (FONTCONFIG_FILE for the faces it may use)."""
    harness = os.path.join(site, ".harness.html")
    with open(harness, "w", encoding="utf-8") as f:
        f.write(HARNESS.replace("<iframe", '<iframe style="width:%dpx;height:600px;border:0"' % width, 1)
                % json.dumps(pages))
    try:
        with tempfile.TemporaryDirectory() as profile:
            run = subprocess.run([chromium()] + flags(profile) +
                                 ["--allow-file-access-from-files", "--virtual-time-budget=60000",
                                  "--window-size=%d,800" % (width + 40), "--dump-dom",
                                  "file://" + os.path.abspath(harness)],
                                 capture_output=True, timeout=300, env=env)
    finally:
        os.remove(harness)
    dom = run.stdout.decode("utf-8")
    start = dom.find('<pre id="out">')
    end = dom.find("</pre>", start)
    if start < 0 or end < 0:
        raise SystemExit("the harness wrote nothing: %s" % run.stderr.decode(errors="replace")[-2000:])
    text = html.unescape(dom[start + len('<pre id="out">'):end])
    if text == "running":
        raise SystemExit("the harness did not finish")
    return json.loads(text)


def dump_dom(url, extra=()):
    """--dump-dom of one page, as a user's browser would open it (no flags
    beyond the headless ones)."""
    with tempfile.TemporaryDirectory() as profile:
        run = subprocess.run([chromium()] + flags(profile) + list(extra) +
                             ["--virtual-time-budget=30000", "--dump-dom", url],
                             capture_output=True, timeout=300)
    return run.stdout.decode("utf-8")


def screenshot(url, path, width, height=900):
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run([chromium()] + flags(profile) +
                       ["--hide-scrollbars", "--window-size=%d,%d" % (width, height),
                        "--screenshot=" + path, url], capture_output=True, timeout=300, check=True)
