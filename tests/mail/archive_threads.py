#!/usr/bin/env python3
"""Converts a forum saved in two yearly logs of one name (they overlap by a
message; the second year reuses a number for another message) with the
built pelavoro-convert into one Maildir, and reads it with notmuch and
Python's mailbox module: every message once, a reply in the second log
threaded under its parent in the first, the reused number a message of its
own. Usage: archive_threads.py PELAVORO_CONVERT"""

import mailbox
import os
import subprocess
import sys
import tempfile

from notmuch_maildir import notmuch_over

CONVERT = sys.argv[1]
DOMAIN = "forum@niftyserve.or.jp"


def message(number, member, subject, day, reply=None, text=b"text"):
    head = b"%05d/00001 " % number + member.ljust(10) + b"Author".ljust(17) + subject
    date = b"(  5)  97/03/%02d 18:05" % day + (b"  %05d" % reply if reply else b"")
    return head + b"\r\n" + date + b"\r\n" + text + b"\r\n"


def main():
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as work:
        for year, body in (
            ("2019", message(1, b"ID00000001", b"first", 1) + message(2, b"ID00000002", b"second", 2)),
            ("2020", message(2, b"ID00000002", b"second", 2) +
                     message(3, b"ID00000003", b"answer", 3, reply=2) +
                     message(1, b"ID00000009", b"another first", 4)),
        ):
            os.makedirs(os.path.join(work, "logs", year))
            with open(os.path.join(work, "logs", year, "forum.log"), "wb") as f:
                f.write(body)
        out = os.path.join(work, "mail")
        run = subprocess.run([CONVERT, "--format=maildir", "--encoding=utf-8",
                              os.path.join(work, "logs"), out],
                             capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
        check(run.returncode == 0, "exit status %d: %s" % (run.returncode, run.stderr))
        check("1個のメッセージは, 同じログ ID の別のログにその番号があったため, 別の ID にしました." in run.stdout, "summary: " + run.stdout)

        ids = sorted(m["Message-Id"] for m in mailbox.Maildir(out, create=False))
        check(ids == sorted("<%s.%s>" % (stem, DOMAIN) for stem in ("00001", "00001-2", "00002", "00003")),
              "Message-Ids: %r" % ids)

        notmuch = notmuch_over(work, out, check)
        check(notmuch("count", "*") == "4", "notmuch: count")
        check(notmuch("count", "--output=files", "*") == "4", "notmuch: files")
        answer = notmuch("search", "--output=threads", "id:00003." + DOMAIN)
        parent = notmuch("search", "--output=threads", "id:00002." + DOMAIN)
        check(answer and answer == parent, "the answer is not in its parent's thread")
        first = notmuch("search", "--output=threads", "id:00001." + DOMAIN)
        other = notmuch("search", "--output=threads", "id:00001-2." + DOMAIN)
        check(first and other and first != other, "the reused number is not a thread of its own")
        check(notmuch("search", "--output=messages", "subject:another") == "id:00001-2." + DOMAIN,
              "the reused number's message")

    if failures:
        sys.exit(1)
    print("one Maildir from two logs: every message once, replies threaded across logs")


main()
