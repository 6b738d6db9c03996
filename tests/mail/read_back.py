#!/usr/bin/env python3
"""Converts a log full of hard cases with the built pelavoro-convert in the
standard UTF-8 form, as .eml files, one mbox and a Maildir, and reads every
message back with real mail readers: Python's email package (policy default)
and mailbox module, and notmuch. Usage: read_back.py PELAVORO_CONVERT"""

import datetime
import email
import json
import re
import email.policy
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile

from notmuch_maildir import notmuch_over

CONVERT = sys.argv[1]
JST = datetime.timezone(datetime.timedelta(hours=9))


def sjis(text):
    return text.encode("cp932")


def header_line(number, member_id, name, subject):
    return b"%05d/00000 " % number + member_id.ljust(10) + name.ljust(17) + subject


def date_line(day, reply=None):
    line = b"(  5)  97/03/%02d 18:05" % day
    return line + (b"  %05d" % reply if reply else b"")


def is_second_byte(data, index):
    run = 0
    while index - 1 - run >= 0 and (0x81 <= data[index - 1 - run] <= 0x9F or
                                    0xE0 <= data[index - 1 - run] <= 0xFC):
        run += 1
    return run % 2 == 1


def expected_text(field):
    """What a header value cut from the log reads as: trailing blanks gone, a
    character cut in half dropped, control bytes as spaces."""
    field = field.rstrip(bytes(range(33)))
    if field and (0x81 <= field[-1] <= 0x9F or 0xE0 <= field[-1] <= 0xFC) and \
            not is_second_byte(field, len(field) - 1):
        field = field[:-1]
    field = bytes(b if b >= 32 and b != 127 else 32 for b in field)
    return field.decode("cp932", errors="replace")


LONG_LINE = sjis("長い行" * 200) + b"x" * 400  # 1,600 bytes in UTF-8 and more
# Longer than the converter holds in memory: copied in pieces, with characters
# cut between pieces.
HUGE_LINE = sjis("ｱ漢" * 70000) + b" "
MESSAGES = [
    # number, ID, name bytes, subject bytes, reply, text lines
    (1, b"ABC01234", sjis("山田　花子"), sjis("①㈱Ⅲ№髙﨑 ﾃﾞｽｸﾄｯﾌﾟ の話"), None,
     [b"", sjis("　本文です。①㈱Ⅲ№髙﨑、ﾊﾝｶｸ。"), b"From the start", b">From quoted", b""]),
    (2, b"DEF05678", sjis("ソ表能　ソ"), sjis("Re:表示ソフトの能力"), 1,
     [sjis("日付の次の行にすぐ本文。"), b"Subject: not a header", b"From here",
      # A CR LF log keeps a lone LF as a byte of its line: an mbox reader
      # splits there, so what follows must not start a message.
      b"a lone LF\nFrom forged", b"and\n>From quoted"]),
    (3, b"GHI00001", sjis("あいうえおかきくけ"),  # 18 bytes: the field cuts the last one
     sjis("い" * 49) + b"x" + sjis("う"), None, [b"", b"cut name and subject"]),
    (4, b"JKL00002", b"Smith, J.", b"=?UTF-8?B?abc?= is no encoded-word here", None,
     [b"", b"ascii"]),
    (5, b"MNO00003", b'a"b\\c', b"Long line follows", 4, [b"", LONG_LINE, b"end"]),
    (5, b"PQR00004", b"Plain Name", b"Repeated number", None, [b"", b"second of five"]),
    (6, b"ID WITH.", b"", b"", None, []),
    (7, b"STU00005", b"Huge", b"A line of 210 KB", None, [b"", b"From the top", HUGE_LINE, b"end"]),
]


def build_log():
    lines = [b"Text before the first message is skipped."]
    for number, member_id, name, subject, reply, text in MESSAGES:
        lines.append(header_line(number, member_id, name, subject))
        lines.append(date_line(10 + number, reply))
        lines.extend(text)
    return b"".join(line + b"\r\n" for line in lines)


def expected_messages():
    seen = {}
    result = []
    for number, member_id, name, subject, reply, text in MESSAGES:
        header = header_line(number, member_id, name, subject)
        seen[number] = seen.get(number, 0) + 1
        stem = "%05d" % number + ("-%d" % seen[number] if seen[number] > 1 else "")
        body_lines = list(text)
        if body_lines and body_lines[0] == b"":
            body_lines = body_lines[1:]  # the log's own empty line parts head and text
        result.append({
            "stem": stem,
            "name": expected_text(header[22:39]),
            "id": expected_text(header[12:22]),
            "subject": expected_text(header[39:139]),
            "day": 10 + number,
            "reply": reply,
            "body": "".join(line.decode("cp932") + "\n" for line in body_lines),
        })
    return result


FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def check_message(message, raw, expected, where):
    """`message` as the reader parsed it, `raw` the bytes the converter wrote."""
    label = "%s %s" % (where, expected["stem"])
    check(not message.defects, "%s: defects %r" % (label, message.defects))
    for name, value in message.items():
        check(not getattr(value, "defects", ()), "%s: %s defects %r" % (label, name, value.defects))
    sender = message["From"].addresses[0]
    check(sender.display_name == expected["name"],
          "%s: name %r != %r" % (label, sender.display_name, expected["name"]))
    local = "".join(c if c.isalnum() or c in "-_" else "=%02X" % ord(c) for c in expected["id"])
    check(sender.addr_spec == (local or "=") + "@niftyserve.or.jp",
          "%s: address %r" % (label, sender.addr_spec))
    check(str(message["Subject"] or "") == expected["subject"],
          "%s: subject %r != %r" % (label, str(message["Subject"]), expected["subject"]))
    check(message["Date"].datetime == datetime.datetime(1997, 3, expected["day"], 18, 5, tzinfo=JST),
          "%s: date %r" % (label, message["Date"]))
    check(message["Message-Id"] == "<%s.hard@niftyserve.or.jp>" % expected["stem"],
          "%s: id %r" % (label, message["Message-Id"]))
    if expected["reply"]:
        parent = "<%05d.hard@niftyserve.or.jp>" % expected["reply"]
        check(message["In-Reply-To"] == parent and message["References"] == parent,
              "%s: reply ids" % label)
    else:
        check(message["In-Reply-To"] is None, "%s: no reply id" % label)
    body = message.get_content().replace("\r\n", "\n")
    check(body == expected["body"], "%s: body %r != %r" % (label, body[:200], expected["body"][:200]))
    # The limits hold in the file itself, not only once a reader has
    # written the message out again.
    line_end = b"\r\n" if where == "eml" else b"\n"
    head, _, body = raw.partition(line_end * 2)
    # (A lone LF inside a log line stays a byte of the text in 8bit.)
    check(head.count(b"\n") == head.count(line_end), "%s: mixed line ends" % label)
    for line in raw.split(line_end):
        check(len(line) <= 998, "%s: line over 998 bytes" % label)
    for line in head.split(line_end):
        check(len(line) <= 78 and max(line, default=0) < 128,
              "%s: header line %r" % (label, line))
    if message["Content-Transfer-Encoding"] == "quoted-printable":
        for line in body.split(line_end):
            check(len(line) <= 76 and not line.endswith((b" ", b"\t")),
                  "%s: quoted-printable line %r" % (label, line[:80]))


def convert(work, form):
    out = os.path.join(work, form)
    run = subprocess.run([CONVERT, "--encoding", "utf-8", "--format", form, "--log-id", "hard",
                          os.path.join(work, "hard.log"), out], capture_output=True, text=True)
    check(run.returncode == 0, "%s: exit %d %s" % (form, run.returncode, run.stderr))
    return out


def main():
    work = tempfile.mkdtemp(prefix="pelavoro-mail-")
    try:
        with open(os.path.join(work, "hard.log"), "wb") as log:
            log.write(build_log())
        expected = expected_messages()
        policy = email.policy.default

        out = convert(work, "eml")
        check(sorted(os.listdir(out)) == sorted(m["stem"] + ".eml" for m in expected),
              "eml: file names %r" % sorted(os.listdir(out)))
        for message in expected:
            with open(os.path.join(out, message["stem"] + ".eml"), "rb") as f:
                raw = f.read()
            check_message(email.message_from_bytes(raw, policy=policy), raw, message, "eml")

        out = convert(work, "mbox")
        # Read as it is: a line that would read as "From " is quoted-printable
        # ("=46rom"), so no ">" is left to undo.
        path = os.path.join(out, "hard.mbox")
        box = mailbox.mbox(path, factory=lambda f: email.message_from_binary_file(f, policy=policy),
                           create=False)
        read = list(box)
        check(len(read) == len(expected), "mbox: %d messages" % len(read))
        with open(path, "rb") as f:
            whole = f.read()
        # Each message as the file has it: after its "From " line, without
        # the empty line that parts it from the next.
        raws = [part.split(b"\n", 1)[1][:-1] for part in re.split(b"\n(?=From )", whole[:-1] + b"\n")]
        check(len(raws) == len(expected), "mbox: %d messages in the file" % len(raws))
        for message, raw, wanted in zip(read, raws, expected):
            check_message(message, raw, wanted, "mbox")
        # The "From " lines carry no zone and are read as UTC.
        separators = [line for line in whole.split(b"\n") if line.startswith(b"From ")]
        days = [b" Mar %02d 09:05:00 1997" % m["day"] for m in expected]
        check([line[-len(day):] for line, day in zip(separators, days)] == days,
              "mbox: separator dates %r" % separators[:2])

        # The form of the log's time in an mbox: mboxrd quoting at every LF.
        out = os.path.join(work, "classic")
        run = subprocess.run([CONVERT, "--format", "mbox", os.path.join(work, "hard.log"), out],
                             capture_output=True)
        check(run.returncode == 0, "classic mbox: exit %d" % run.returncode)
        read = list(mailbox.mbox(os.path.join(out, "hard.mbox"), create=False))
        check(len(read) == len(expected), "classic mbox: %d messages" % len(read))
        text = read[1].get_payload(decode=True).split(b"\n")
        check(b">From forged" in text and b">>From quoted" in text,
              "classic mbox: quoted text %r" % text)

        out = convert(work, "maildir")
        box = mailbox.Maildir(out, factory=lambda f: email.message_from_binary_file(f, policy=policy),
                              create=False)
        by_id = {}
        for key in box.keys():
            with box.get_file(key) as f:
                raw = f.read()
            by_id[box[key]["Message-Id"]] = (box[key], raw)
        check(len(by_id) == len(expected), "maildir: %d messages" % len(by_id))
        for wanted in expected:
            found = by_id.get("<%s.hard@niftyserve.or.jp>" % wanted["stem"])
            check(found is not None, "maildir: %s missing" % wanted["stem"])
            if found is not None:
                check_message(found[0], found[1], wanted, "maildir")
        names = sorted(os.listdir(os.path.join(out, "cur")))
        check(all(name.endswith(":2,S") for name in names), "maildir: seen flags %r" % names)
        mtime = os.stat(os.path.join(out, "cur", names[0])).st_mtime
        check(mtime == datetime.datetime(1997, 3, 11, 18, 5, tzinfo=JST).timestamp(),
              "maildir: file time %r" % mtime)
        # The same log again replaces its messages instead of adding copies.
        convert(work, "maildir")
        check(sorted(os.listdir(os.path.join(out, "cur"))) == names, "maildir: second run")

        if shutil.which("notmuch"):
            check_notmuch(work, out, expected)
        else:
            check(False, "notmuch is not installed")
    finally:
        shutil.rmtree(work)
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


def find_message(tree, mid):
    """The message `mid` in the nested lists of "notmuch show --format=json"."""
    if isinstance(tree, dict):
        return tree if tree.get("id") == mid else {}
    for item in tree or ():
        found = find_message(item, mid)
        if found:
            return found
    return {}


def check_notmuch(work, maildir, expected):
    """notmuch (GMime) indexes every message, reads its subject and threads a
    reply under its parent."""
    notmuch = notmuch_over(work, maildir, check)
    check(notmuch("count", "*") == str(len(expected)), "notmuch: count")
    for wanted in expected:
        mid = "%s.hard@niftyserve.or.jp" % wanted["stem"]
        # "notmuch show", since "notmuch search" decodes a subject a second time.
        shown = json.loads(notmuch("show", "--format=json", "--body=false", "--entire-thread=false", "id:" + mid))
        headers = find_message(shown, mid).get("headers", {})
        check(headers.get("Subject", "") == wanted["subject"],
              "notmuch: subject of %s: %r" % (mid, headers.get("Subject")))
        if wanted["reply"]:
            thread = notmuch("search", "--output=threads", "id:" + mid)
            parent = notmuch("search", "--output=threads", "id:%05d.hard@niftyserve.or.jp" % wanted["reply"])
            check(thread == parent and thread, "notmuch: %s not in its parent's thread" % mid)


if __name__ == "__main__":
    sys.exit(main())
