#!/usr/bin/env python3
"""Runs the built pelavoro-convert as a hostile but ordinary user would, one
row each, and checks what is promised however a run ends: a stopped pipe
keeps every whole message that came, a log that changes under the run is a
failure said with its reason and leaves only whole messages, memory that
runs out is said as every failure is, and the logs of one log id keep their
names whatever order they are given in.
Usage: under_faults.py PELAVORO_CONVERT [ROW...]"""

import email
import errno
import fcntl
import mailbox
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

CONVERT = os.path.abspath(sys.argv[1])
ONLY = sys.argv[2:]
ENV = dict(os.environ, LC_ALL="C")


def message(number, day=1, text=b"text", member=b"ID00000001", reply=None):
    head = b"%05d/00001 " % number + member.ljust(10) + b"Author".ljust(17) + b"subject"
    date = b"(  5)  97/03/%02d 18:05" % day + (b"  %05d" % reply if reply else b"")
    return head + b"\r\n" + date + b"\r\n" + text + b"\r\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(args, work, timeout=120, limit=None):
    def preexec():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    done = subprocess.run([CONVERT] + args, cwd=work, capture_output=True, timeout=timeout, env=ENV,
                          preexec_fn=preexec)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def until(condition, deadline=20):
    """Polls condition until it holds or the deadline passes."""
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.005)
    return condition()


def sanitized():
    with open(CONVERT, "rb") as program:
        return b"__asan_init" in program.read()


def eml_text(path):
    """The text of a message file, as the log had it (CR LF ends)."""
    body = read(path).split(b"\r\n\r\n", 1)[1]
    return body


# --- the logs of one log id, given in either order ----------------------------

def maildir_files(folder):
    """Each message's text with its file's name (flags too) and Message-Id."""
    found = {}
    for sub in ("cur", "new"):
        for name in os.listdir(f"{folder}/{sub}"):
            parsed = email.message_from_bytes(read(f"{folder}/{sub}/{name}"))
            found[parsed.get_payload(decode=True).strip()] = (sub + "/" + name, parsed["Message-Id"])
    return found


def logs_of_one_id_named_whatever_their_order(work):
    write(f"{work}/old/forum.log", message(1, 1, b"old one") + message(2, 2, b"old two", reply=1))
    write(f"{work}/new/forum.log", message(1, 5, b"new one") + message(2, 6, b"new two", reply=1))
    wrong = []
    first = run(["--format=maildir", "--encoding=utf-8", "old", "new", "out"], work)
    before = maildir_files(f"{work}/out")
    # A reader flags the older log's first message; the logs come again the
    # other way round.
    name = before[b"old one"][0]
    os.rename(f"{work}/out/{name}", f"{work}/out/{name[:-1]}FS")
    flagged = maildir_files(f"{work}/out")
    second = run(["--format=maildir", "--encoding=utf-8", "new", "old", "out"], work)
    after = maildir_files(f"{work}/out")
    if after != flagged or len(os.listdir(f"{work}/out/cur")) != 4:
        wrong.append("the other order moved names, ids or flags:\n  %s\n  %s" % (flagged, after))
    # Files and places of .eml too.
    texts = []
    for order, out in ((["old", "new"], "eml1"), (["new", "old"], "eml2")):
        run(order + [out], work)
        texts.append(sorted((os.path.relpath(os.path.join(folder, f), f"{work}/{out}"), eml_text(os.path.join(folder, f)))
                            for folder, _, files in os.walk(f"{work}/{out}") for f in files))
    if texts[0] != texts[1]:
        wrong.append(".eml places and names differ with the order: %s / %s" % texts)
    for done in (first, second):
        if done[0] != 0:
            wrong.append("exit %s: %s%s" % done)
    return wrong


# --- a log that changes under the run ------------------------------------------

LONG_TEXT = 4000


def long_message(number):
    return message(number % 100000, text=(b"m%07d " % number) * (LONG_TEXT // 9))


def changed_while_read(work, change):
    """A large log; once the run has written its first message it is
    stopped, `change` done to the log, and the run goes on."""
    count = 20000
    log = b"".join(long_message(i) for i in range(count))
    write(f"{work}/forum.log", log)
    converter = subprocess.Popen([CONVERT, "--format=mbox", "forum.log", "out"], cwd=work, env=ENV,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wrong = []
    try:
        if not until(lambda: os.path.exists(f"{work}/out/.forum.mbox.partial") and
                     os.path.getsize(f"{work}/out/.forum.mbox.partial") > 0):
            return ["the run wrote nothing"]
        converter.send_signal(signal.SIGSTOP)
        change(f"{work}/forum.log", len(log))
        converter.send_signal(signal.SIGCONT)
        out, err = converter.communicate(timeout=120)
    finally:
        if converter.poll() is None:
            converter.kill()
            converter.wait()
    err = err.decode(errors="replace")
    if converter.returncode != 3 or "forum.log" not in err or "cut short or written to" not in err:
        wrong.append("exit %s: %s" % (converter.returncode, err))
    # Only whole messages, each as the log had it.
    box = mailbox.mbox(f"{work}/out/forum.mbox", create=False) if os.path.exists(f"{work}/out/forum.mbox") else []
    kept = 0
    for i, kept_message in enumerate(box):
        text = kept_message.get_payload(decode=True)
        if text != (b"m%07d " % i) * (LONG_TEXT // 9) + b"\n":
            wrong.append("message %d is not whole: ...%r" % (i, text[-40:]))
            break
        kept += 1
    if kept == count:
        wrong.append("all %d messages passed for whole" % count)
    return wrong


def log_cut_short_while_read(work):
    # Cut inside a message, at a byte no message ends at.
    return changed_while_read(work, lambda path, size: os.truncate(path, size // 2 + 1234))


def log_written_to_while_read(work):
    def overwrite(path, size):
        with open(path, "r+b") as f:
            f.seek(size - 100)  # inside the last message
            f.write(b"X" * 50)

    return changed_while_read(work, overwrite)


# --- a stopped run on a slow pipe --------------------------------------------------

def pipe_log(encoding, line_end, whole):
    """`whole` messages and the header and date lines of one more."""
    text = b"".join(message(i + 1, text=("本文 %d" % (i + 1)).encode(encoding)) for i in range(whole))
    text += message(whole + 1).rsplit(b"\r\n", 2)[0] + b"\r\n"
    return text.replace(b"\r\n", line_end)


def stop_on_a_slow_pipe_keeps_what_came(work):
    wrong = []
    # (log, its form, whether its whole messages are written before the end)
    rows = [(pipe_log("cp932", b"\r\n", 20), "shift_jis", True),
            (pipe_log("utf-8", b"\n", 20), "utf-8 with LF", False),
            (pipe_log("euc_jp", b"\r\n", 20), "euc-jp", False)]
    for log, form, at_once in rows:
        out = f"{work}/{form.replace(' ', '-')}"
        converter = subprocess.Popen([CONVERT, "/dev/stdin", out], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
        try:
            pipe = converter.stdin.fileno()
            os.set_blocking(pipe, False)
            view = memoryview(log)
            while view:  # the log is far smaller than a pipe holds
                if not select.select([], [pipe], [], 10)[1]:
                    break
                view = view[os.write(pipe, view):]
            # The converter has taken every byte from the pipe.
            unread = lambda: fcntl.ioctl(pipe, termios.FIONREAD, b"\0\0\0\0") == b"\0\0\0\0"
            if not until(unread):
                wrong.append(form + ": the converter did not read the pipe")
            emls = lambda: sorted(n for n in os.listdir(out) if n.endswith(".eml")) if os.path.isdir(out) else []
            if at_once and not until(lambda: len(emls()) >= 20):
                wrong.append(form + ": whole messages not written as they came: %s" % emls())
            converter.send_signal(signal.SIGINT)
            stdout, stderr = converter.communicate(timeout=30)
        finally:
            if converter.poll() is None:
                converter.kill()
                converter.wait()
        said = (stdout + stderr).decode(errors="replace")
        names = emls()
        if converter.returncode != 130 or "20個のメッセージは書き出し済みです" not in said:
            wrong.append("%s: exit %s: %s" % (form, converter.returncode, said))
        if names != ["%05d.eml" % (i + 1) for i in range(20)]:
            wrong.append("%s: kept %s" % (form, names))
    return wrong


# --- memory that runs out ----------------------------------------------------------

def small_messages(count, tag):
    return b"".join(b"%05d/00001 ID%08d Author           subject %d\r\n(  5)  97/03/01 18:05\r\n%s %d\r\n"
                    % (i % 100000, i % 977, i, tag, i) for i in range(count))


def lowest_limit(args, work, low, high):
    """The lowest address-space limit (in steps of 256 KB) under which the
    run still converts everything."""
    while high - low > 256 * 1024:
        middle = (low + high) // 2
        shutil.rmtree(f"{work}/out", ignore_errors=True)
        if run(args, work, limit=middle)[0] == 0:
            high = middle
        else:
            low = middle
    return high


def messages_kept(out, args):
    """The whole messages a run left: an mbox's, or a site's articles."""
    if not os.path.isdir(out):
        return 0
    if "--format=mbox" in args:
        return sum(len(mailbox.mbox(f"{out}/{n}", create=False)) for n in os.listdir(out) if n.endswith(".mbox"))
    return sum(read(f"{out}/{n}").count(b' id="m') for n in os.listdir(out) if re.match(r"\d{5}.*\.html$", n))


def out_of_memory_said_as_a_failure(work):
    if sanitized():
        return []  # the sanitizers' runtime reserves terabytes of address space
    # One log whose pages' records grow with its messages; logs of one log id,
    # whose shared names grow.
    write(f"{work}/big.log", small_messages(20000, b"x"))
    for k in range(4):
        write(f"{work}/logs/{k}/forum.log", small_messages(100000, b"%d" % k))
    wrong = []
    kept_some = 0
    for args in (["--format=html", "big.log", "out"], ["--format=mbox", "logs", "out"]):
        enough = lowest_limit(args, work, 1 << 20, 128 << 20)
        for less in (256 << 10, 1 << 20, 2 << 20, 4 << 20):
            shutil.rmtree(f"{work}/out", ignore_errors=True)
            status, out, err = run(args, work, limit=enough - less)
            said = out + err
            if status == 0 or "error while loading shared libraries" in said:
                continue  # whole, or too little memory to start at all
            # One log: the first line, then the reason; many: each failure
            # as it comes, then the summary.
            first = "メモリが足りません." if args[1] == "big.log" else "pelavoro-convert: logs/"
            if status != 70 or "bad_alloc" in said or not said.startswith(first) \
                    or "memory ran out" not in said:
                wrong.append("%s under %d KB: exit %s: %s" % (args[1], (enough - less) >> 10, status, said[:800]))
                continue
            # What stayed is said, and is there, whole.
            counts = [int(n) for n in re.findall(r"(\d+)(?: whole messages? kept|個のメッセージは書き出し済み)", said)]
            summed = re.search(r"(\d+)個のメッセージを", said)
            there = messages_kept(f"{work}/out", args)
            told = int(summed[1]) if summed and args[1] == "logs" else (counts[0] if counts else -1)
            if told != there:
                wrong.append("%s under %d KB: %d messages said to stay, %d there: %s"
                             % (args[1], (enough - less) >> 10, told, there, said[:800]))
            # Each log's own line says what its mbox holds (the logs of the
            # log id take their places in their paths' order).
            for k, n in re.findall(r"logs/(\d)/forum.log: memory ran out[^\n]*, (\d+) whole messages? kept", said):
                box = f"{work}/out/forum.mbox" if k == "0" else f"{work}/out/forum-{int(k) + 1}.mbox"
                held = len(mailbox.mbox(box, create=False)) if os.path.exists(box) else 0
                if held != int(n):
                    wrong.append("logs/%s/forum.log said to keep %s, its mbox holds %d" % (k, n, held))
            kept_some += there > 0
    if not kept_some:
        wrong.append("memory never ran out part way")
    return wrong


# --- html: no name taken that the run did not make ------------------------------

SAMPLE = message(1, text=b"one") + message(2, reply=1, text=b"two")


def users_file_named_as_the_spill(work):
    write(f"{work}/forum.log", SAMPLE)
    write(f"{work}/out/.pelavoro-html.tmp", b"the user's own\r\n")
    write(f"{work}/many/a/.pelavoro-html.tmp", b"the user's own\r\n")
    wrong = []
    for args, path in ((["forum.log", "out"], "out/.pelavoro-html.tmp"),
                       (["a.log", "forum.log", "many"], "many/a/.pelavoro-html.tmp")):
        if args[0] == "a.log":
            write(f"{work}/a.log", SAMPLE)
        status, out, err = run(["--format=html"] + args, work)
        if status != 3 or path not in err or read(f"{work}/{path}") != b"the user's own\r\n":
            wrong.append("%s: exit %s: %s%s" % (path, status, out, err))
    # The search's spills at the site's top, the same.
    for spill in (".pelavoro-search.tmp", ".pelavoro-terms.tmp"):
        write(f"{work}/top/{spill}", b"the user's own\r\n")
        status, out, err = run(["--format=html", "forum.log", "top"], work)
        if status != 3 or spill not in err or read(f"{work}/top/{spill}") != b"the user's own\r\n":
            wrong.append("%s: exit %s: %s%s" % (spill, status, out, err))
        os.remove(f"{work}/top/{spill}")
    # What a killed run left (it begins with the mark) goes.
    for spill in (".pelavoro-html.tmp", ".pelavoro-search.tmp", ".pelavoro-terms.tmp"):
        write(f"{work}/out/{spill}", b"/* generator: Pelavoro */\n<article")
        status, out, err = run(["--format=html", "forum.log", "out"], work)
        if status != 0 or os.path.exists(f"{work}/out/{spill}"):
            wrong.append("a killed run's %s: exit %s: %s%s" % (spill, status, out, err))
    return wrong


def places_named_as_site_files(work):
    for name in ("00001.html", ".index.html.tmp", "search-0001.js", ".pelavoro-html.tmp", "members.html", "b",
                 "terms-0001.js", ".pelavoro-search.tmp"):
        write(f"{work}/{name}.log", SAMPLE)
    args = ["--format=html", "00001.html.log", ".index.html.tmp.log", "search-0001.js.log",
            ".pelavoro-html.tmp.log", "members.html.log", "b.log", "terms-0001.js.log",
            ".pelavoro-search.tmp.log", "out"]
    wrong = []
    for attempt in ("first", "again"):
        status, out, err = run(args, work)
        if status != 0:
            wrong.append("%s run: exit %s: %s%s" % (attempt, status, out, err))
    places = sorted(n for n in os.listdir(f"{work}/out") if os.path.isdir(f"{work}/out/{n}"))
    if places != [".index.html.tmp-2", ".pelavoro-html.tmp-2", ".pelavoro-search.tmp-2", "00001.html-2", "b",
                  "members.html-2", "search-0001.js-2", "terms-0001.js-2"]:
        wrong.append("places: %s" % places)
    return wrong


def the_same_log_twice_leaves_nothing_behind(work):
    write(f"{work}/forum.log", SAMPLE)
    status, out, err = run(["--format=html", "forum.log", "forum.log", "out"], work)
    places = sorted(n for n in os.listdir(f"{work}/out") if os.path.isdir(f"{work}/out/{n}"))
    if status != 0 or places != ["forum"]:
        return ["exit %s, places %s: %s%s" % (status, places, out, err)]
    return []


def a_long_thread_within_few_descriptors(work):
    # One thread whose search data fill far more pieces than the run may
    # open files.
    text = b"".join(b"%06d " % i for i in range(6000)) + b"\r\n"
    log = message(1, text=text) + b"".join(message(i, reply=i - 1, text=text) for i in range(2, 2200))
    write(f"{work}/forum.log", log)
    def few():
        resource.setrlimit(resource.RLIMIT_NOFILE, (24, 24))
    done = subprocess.run([CONVERT, "--format=html", "forum.log", "out"], cwd=work, capture_output=True,
                          timeout=300, env=ENV, preexec_fn=few)
    pieces = [n for n in os.listdir(f"{work}/out") if n.startswith("search-")]
    if done.returncode != 0 or len(pieces) < 30:
        return ["exit %s, %d pieces: %s" % (done.returncode, len(pieces), done.stderr.decode(errors="replace"))]
    return []


def a_log_that_fails_part_way_stays_in_the_site(work):
    write(f"{work}/logs/a.log", SAMPLE)
    write(f"{work}/logs/b.log", SAMPLE + message(3, text=b"three") +
          message(4).replace(b"97/03/01", b"97/13/45"))
    wrong = []
    for attempt in ("first", "again"):
        status, out, err = run(["--format=html", "logs", "out"], work)
        index = read(f"{work}/out/index.html")
        if status != 2 or b'href="b/index.html"' not in index or "以前のページはそのままです" in out + err \
                or "earlier pages" in err or not os.path.exists(f"{work}/out/b/00003.html") \
                or "5個のメッセージを" not in out + err:
            wrong.append("%s run: exit %s: %s%s" % (attempt, status, out, err))
    return wrong


def open_fifo(path, deadline=20):
    """The named pipe's writing end, opened without blocking once a reader has
    it; None when none came."""
    end = time.monotonic() + deadline
    while True:
        try:
            return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:  # ENXIO until a reader has the pipe open
            if error.errno != errno.ENXIO or time.monotonic() >= end:
                return None
            time.sleep(0.01)


def places_are_under_the_lock(work):
    """A run into a place while a run over many logs writes the folder of
    places, and the other way round: the second is kept out, and nothing of
    the first one's is taken away."""
    write(f"{work}/a.log", SAMPLE)
    write(f"{work}/x.log", SAMPLE)
    os.mkfifo(f"{work}/pipe")
    wrong = []
    for first, second, held in ((["a.log", "x.log", "pipe"], ["x.log"], "w"),
                                (["pipe"], ["a.log", "x.log"], "w/x")):
        shutil.rmtree(f"{work}/w", ignore_errors=True)
        # The earlier site: a place x with its pages.
        run(["--format=html", "a.log", "x.log", "w"], work)
        outdir = "w/x" if first == ["pipe"] else "w"
        other = "w" if first == ["pipe"] else "w/x"
        waiting = subprocess.Popen([CONVERT, "--format=html"] + first + [outdir], cwd=work, env=ENV,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pipe = None
        try:
            # The first run is part way, its lock held and its hidden files
            # written: the first message of the pipe came.
            pipe = open_fifo(f"{work}/pipe")
            if pipe is None:
                wrong.append("the first run did not open the pipe")
                continue
            # Japanese text, so that the log's form is known at once.
            os.write(pipe, message(1, text="本文".encode("cp932")) +
                     message(2, reply=1).rsplit(b"\r\n", 2)[0] + b"\r\n")
            if not until(lambda: os.path.exists(f"{work}/{outdir}/.pelavoro.lock") and
                         any(n.startswith(".") and n.endswith(".tmp") for n in os.listdir(f"{work}/w/x"))):
                wrong.append("the first run wrote nothing hidden in w/x: %s" % os.listdir(f"{work}/w/x"))
            # Until the first run waits on the pipe: a log before it may still
            # be finishing in w/x (its spill going), slower under a sanitizer.
            before = sorted(os.listdir(f"{work}/w/x"))
            for _ in range(40):
                time.sleep(0.25)
                now = sorted(os.listdir(f"{work}/w/x"))
                if now == before:
                    break
                before = now
            status, out, err = run(["--format=html"] + second + [other], work)
            if status != 3 or "another conversion is writing into " + held not in err:
                wrong.append("%s while %s is written: exit %s: %s%s" % (other, outdir, status, out, err))
            if sorted(os.listdir(f"{work}/w/x")) != before:
                wrong.append("w/x changed: %s -> %s" % (before, sorted(os.listdir(f"{work}/w/x"))))
        finally:
            if pipe is not None:
                try:
                    os.write(pipe, b"text\r\n")
                except OSError:
                    wrong.append("the first run ended before its pipe did")
                os.close(pipe)
            try:
                waiting.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                waiting.kill()
                waiting.communicate()
        if waiting.returncode != 0:
            wrong.append("the first run into %s: exit %s" % (outdir, waiting.returncode))
    return wrong


ROWS = [
    places_are_under_the_lock,
    a_long_thread_within_few_descriptors,
    a_log_that_fails_part_way_stays_in_the_site,
    users_file_named_as_the_spill,
    places_named_as_site_files,
    the_same_log_twice_leaves_nothing_behind,
    logs_of_one_id_named_whatever_their_order,
    log_cut_short_while_read,
    log_written_to_while_read,
    stop_on_a_slow_pipe_keeps_what_came,
    out_of_memory_said_as_a_failure,
]


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    failed = 0
    for row in ROWS:
        if ONLY and row.__name__ not in ONLY:
            continue
        work = tempfile.mkdtemp(prefix="pelavoro-faults-")
        try:
            wrong = row(work)
        except Exception as error:  # a row that cannot look fails
            wrong = ["%s: %s" % (type(error).__name__, error)]
        finally:
            shutil.rmtree(work)
        print("%s %s" % ("FAIL" if wrong else "ok  ", row.__name__), flush=True)
        for line in wrong:
            print("    " + line.replace("\n", "\n    "))
        failed += bool(wrong)
    sys.exit(1 if failed else 0)


main()
