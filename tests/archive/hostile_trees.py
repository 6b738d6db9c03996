#!/usr/bin/env python3
"""Runs the built pelavoro-convert over several logs in hostile but ordinary
trees, one row each, and checks what a user is promised: no file of theirs
removed or written over, nothing written outside OUTDIR, no log silently
left out, every failure said with its reason, the lock never gone around,
no message lost. Run as root, it runs the converter as the user nobody, so
that permissions count. Usage: hostile_trees.py PELAVORO_CONVERT [ROW...]"""

import errno
import fcntl
import mailbox
import re
import os
import resource
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import time

CONVERT = os.path.abspath(sys.argv[1])
ONLY = sys.argv[2:]
AS_ROOT = os.geteuid() == 0
NOBODY = 65534
if AS_ROOT:
    # Where the user nobody can run it, whatever the build folder allows.
    programs = tempfile.mkdtemp(prefix="pelavoro-program-")
    os.chmod(programs, 0o755)
    CONVERT = shutil.copy(CONVERT, programs)


def message(number, member=b"ID00000001", subject=b"subject", day=1, reply=None, text=b"text"):
    head = b"%05d/00001 " % number + member.ljust(10) + b"Author".ljust(17) + subject
    date = b"(  5)  97/03/%02d 18:05" % day + (b"  %05d" % reply if reply else b"")
    return head + b"\r\n" + date + b"\r\n" + text + b"\r\n"


LOG = message(1) + message(2, reply=1)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def tree(root):
    """Every path under root, with a file's bytes (links as their target)."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                found[rel] = "-> " + os.readlink(path)
            elif stat.S_ISREG(os.lstat(path).st_mode):
                found[rel] = read(path)
            else:
                found[rel] = "folder" if os.path.isdir(path) else "other"
    return found


def feed_fifo(path, data, deadline=10):
    """Writes data into the named pipe a converter reads, never waiting past
    the deadline: false when no reader came or the reader ended."""
    until = time.monotonic() + deadline
    while True:
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError as error:  # ENXIO until a reader has the pipe open
            if error.errno != errno.ENXIO or time.monotonic() >= until:
                return False
            time.sleep(0.01)
    try:
        view = memoryview(data)
        while view:
            if not select.select([], [fd], [], max(0, until - time.monotonic()))[1]:
                return False
            try:
                view = view[os.write(fd, view):]
            except BlockingIOError:
                continue
        return True
    except BrokenPipeError:
        return False
    finally:
        os.close(fd)


def converter(args, as_user=True):
    """The command line that runs the converter, as nobody when root."""
    command = [CONVERT] + args
    if AS_ROOT and as_user:
        command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + command
    return command


class Run:
    def __init__(self, args, work, as_user=True, files=None, timeout=60, env=None):
        def limit():
            if files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))

        command = converter(args, as_user)
        try:
            done = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=timeout,
                                  preexec_fn=limit, env=dict(os.environ, LC_ALL="C", **(env or {})))
            self.status, self.out, self.err = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            self.status, self.out, self.err = "timeout", "", ""

    def __repr__(self):
        return "exit %s\n--- stdout:\n%s--- stderr:\n%s" % (self.status, self.out, self.err)


def give_to_user(work):
    """The work tree, the user nobody's: the runs are theirs."""
    if AS_ROOT:
        for folder, folders, files in os.walk(work):
            for name in [folder] + [os.path.join(folder, n) for n in folders + files]:
                os.lchown(name, NOBODY, NOBODY)


def maildir_texts(folder):
    return sorted(m.get_payload(decode=True).strip() for m in mailbox.Maildir(folder, create=False))


# Each row: (name, what it does in `work` and checks; returns a list of what is wrong).

def user_file_beside_a_log_that_writes_nothing(work):
    write(f"{work}/in/notes.txt", b"my notes\r\n")
    write(f"{work}/in/forum.log", LOG)
    write(f"{work}/out/notes", b"the user's own file\r\n")
    # An empty folder of the user's, of the name of a file that is no log.
    write(f"{work}/in/empty.txt", b"nothing\r\n")
    os.makedirs(f"{work}/out/empty")
    give_to_user(work)
    run = Run(["in", "out"], work)
    wrong = []
    if not os.path.isdir(f"{work}/out/empty"):
        wrong.append("the user's empty folder out/empty removed")
    if read(f"{work}/out/notes") != b"the user's own file\r\n" if os.path.exists(f"{work}/out/notes") else True:
        wrong.append("out/notes removed or written over")
    if run.status != 0 or "skipped, not a log: in/notes.txt" not in run.out:
        wrong.append(repr(run))
    return wrong


def input_log_without_extension_in_outdir(work):
    write(f"{work}/out/forum", LOG)
    write(f"{work}/out/b.log", b"no log here\r\n")
    give_to_user(work)
    run = Run(["out/forum", "out/b.log", "out"], work)
    wrong = []
    if read(f"{work}/out/forum") != LOG if os.path.isfile(f"{work}/out/forum") else True:
        wrong.append("the input log out/forum removed or written over")
    if sorted(os.listdir(f"{work}/out/forum-2")) != ["00001.eml", "00002.eml"]:
        wrong.append("forum's messages not in out/forum-2")
    return wrong + ([repr(run)] if run.status != 1 else [])


def output_folder_is_the_input_folder(work):
    wrong = []
    for form in ("eml", "mbox", "maildir"):
        folder = f"{work}/{form}"
        write(f"{folder}/a.log", LOG)
        write(f"{folder}/forum", LOG)
        write(f"{folder}/a.mbox", LOG)
        give_to_user(work)
        before = tree(folder)
        run = Run(["--format", form, form, form], work)
        if tree(folder) != before:
            wrong.append(form + ": the input folder changed")
        if run.status != 64 or "the output folder is the input folder" not in run.err:
            wrong.append(form + ": " + repr(run))
    return wrong


def stems_dot_and_dot_dot(work):
    write(f"{work}/top/in/...log", LOG)
    write(f"{work}/top/in/..log", LOG)
    give_to_user(work)
    run = Run(["in", "out"], f"{work}/top")
    wrong = []
    outside = set(os.listdir(f"{work}/top")) - {"in", "out"}
    if outside:
        wrong.append("written outside OUTDIR: %s" % sorted(outside))
    places = sorted(os.listdir(f"{work}/top/out"))
    if places != ["log", "log-2"]:
        wrong.append("places: %s" % places)
    return wrong + ([repr(run)] if run.status != 0 else [])


def mbox_over_an_input_of_that_name(work):
    write(f"{work}/out/a.mbox", LOG)
    write(f"{work}/out/a.log", LOG)
    give_to_user(work)
    run = Run(["--format", "mbox", "out/a.mbox", "out/a.log", "out"], work)
    wrong = []
    if read(f"{work}/out/a.mbox") != LOG:
        wrong.append("the input log out/a.mbox written over")
    mboxes = sorted(n for n in os.listdir(f"{work}/out") if n.endswith(".mbox"))
    if mboxes != ["a-2.mbox", "a-3.mbox", "a.mbox"]:
        wrong.append("mbox files: %s" % mboxes)
    return wrong + ([repr(run)] if run.status != 0 else [])


def place_that_is_a_link(work):
    write(f"{work}/in/forum.log", LOG)
    os.makedirs(f"{work}/elsewhere")
    os.makedirs(f"{work}/out")
    os.symlink("../elsewhere", f"{work}/out/forum")
    write(f"{work}/in/notes.log", b"no log\r\n")
    write(f"{work}/out/notes", b"mine\r\n")
    give_to_user(work)
    run = Run(["in", "out"], work)
    wrong = []
    if os.listdir(f"{work}/elsewhere"):
        wrong.append("written through the link: %s" % os.listdir(f"{work}/elsewhere"))
    if os.readlink(f"{work}/out/forum") != "../elsewhere" or read(f"{work}/out/notes") != b"mine\r\n":
        wrong.append("the link or the file in OUTDIR changed")
    if sorted(os.listdir(f"{work}/out/forum-2")) != ["00001.eml", "00002.eml"]:
        wrong.append("forum's messages not in out/forum-2")
    return wrong + ([repr(run)] if run.status != 0 else [])


def unreadable_subfolder(work):
    if not AS_ROOT and os.geteuid() == 0:
        return []
    for i in range(20):
        write(f"{work}/in/{chr(ord('a') + i)}/f{i:02d}.log", LOG)
    os.makedirs(f"{work}/in/c/secret")
    give_to_user(work)
    os.chmod(f"{work}/in/c/secret", 0)
    run = Run(["in", "out"], work)
    wrong = []
    if len(os.listdir(f"{work}/out")) != 20:
        wrong.append("converted %d of 20 readable logs" % len(os.listdir(f"{work}/out")))
    if "in/c/secret" not in run.err or "Permission denied" not in run.err:
        wrong.append("the unreadable folder is not named with its reason")
    if "20個のログのうち 20個を変換し" not in run.err or "1個は変換できませんでした" not in run.err:
        wrong.append("the summary does not count the failure")
    return wrong + ([repr(run)] if run.status in (0, "timeout") or wrong else [])


def few_file_descriptors(work):
    # The sanitizers' runtime needs descriptors of its own (it checks memory
    # through a pipe), and reports false faults without them.
    with open(CONVERT, "rb") as program:
        if b"__asan_init" in program.read():
            return []
    # Deep folders: a listing that holds every folder above open runs out.
    for i in range(24):
        write(f"{work}/in/{i % 4}/a/b/c/d/{i % 3}/f{i:02d}.log", LOG)
    give_to_user(work)
    run = Run(["in", "out"], work, files=9)
    said = re.search(r"(\d+)個のログのうち (\d+)個を変換し", run.out + run.err)
    converted, tried = (int(said[2]), int(said[1])) if said else (0, 0)
    told = run.err.count("Too many open files")
    # Every log tried, and each converted or its failure said.
    if tried == 24 and converted + told == 24 and run.status == (0 if told == 0 else 3):
        return []
    return ["converted %d of %d, %d failures said: %r" % (converted, tried, told, run)]


def failures_that_are_no_logs(work):
    write(f"{work}/a.log", LOG)
    write(f"{work}/b.log", LOG)
    os.makedirs(f"{work}/held")
    give_to_user(work)
    wrong = []
    with open(f"{work}/held/.pelavoro.lock", "w") as lock:
        if AS_ROOT:
            os.chown(f"{work}/held/.pelavoro.lock", NOBODY, NOBODY)
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        run = Run(["a.log", "b.log", "held"], work)
        if run.status != 3 or "another conversion is writing into held" not in run.err:
            wrong.append("held: " + repr(run))
    run = Run(["a.log", "b.log", "missing/out"], work)
    if run.status != 3 or "cannot create missing/out: No such file or directory" not in run.err:
        wrong.append("parent missing: " + repr(run))
    return wrong


def input_named_as_the_lock(work):
    write(f"{work}/in/.pelavoro.lock.txt", b"no log\r\n")
    write(f"{work}/a.log", LOG)
    os.mkfifo(f"{work}/pipe")
    give_to_user(work)
    # The first run waits on the pipe after the file named as its lock; a
    # second run into the same folder meanwhile must be kept out.
    first = subprocess.Popen(converter(["in", "pipe", "out"]), cwd=work, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=dict(os.environ, LC_ALL="C"))
    wrong = []
    try:
        time.sleep(1.5)
        second = Run(["a.log", "a.log", "out"], work)
        if second.status != 3 or "another conversion is writing into out" not in second.err:
            wrong.append("a second run got in: " + repr(second))
    finally:
        if not feed_fifo(f"{work}/pipe", LOG):
            wrong.append("the first run did not read the pipe")
        try:
            out, err = first.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            first.kill()
            out, err = first.communicate()
            wrong.append("the first run did not end")
    if first.returncode != 0 or "skipped, not a log: in/.pelavoro.lock.txt" not in out:
        wrong.append("exit %s\n%s%s" % (first.returncode, out, err))
    if os.path.exists(f"{work}/out/.pelavoro.lock"):
        wrong.append("the lock file left behind")
    return wrong


def lock_that_is_a_fifo(work):
    write(f"{work}/a.log", LOG)
    write(f"{work}/b.log", LOG)
    os.makedirs(f"{work}/out")
    os.mkfifo(f"{work}/out/.pelavoro.lock")
    give_to_user(work)
    run = Run(["a.log", "b.log", "out"], work, timeout=20)
    if run.status != 3 or "out/.pelavoro.lock" not in run.err or "plain file" not in run.err:
        return [repr(run)]
    return []


def lock_of_another_user(work):
    if not AS_ROOT:
        return []  # needs a file the converter's user cannot write
    write(f"{work}/a.log", LOG)
    write(f"{work}/b.log", LOG)
    give_to_user(work)
    write(f"{work}/out/.pelavoro.lock", b"")
    os.chown(f"{work}/out", NOBODY, NOBODY)
    os.chmod(f"{work}/out/.pelavoro.lock", 0o644)
    run = Run(["a.log", "b.log", "out"], work)
    wrong = [] if run.status == 3 and "cannot lock out/.pelavoro.lock: Permission denied" in run.err else [repr(run)]
    if os.listdir(f"{work}/out") != [".pelavoro.lock"]:
        wrong.append("written without the lock: %s" % os.listdir(f"{work}/out"))
    return wrong


def a_file_of_the_users_named_as_the_lock(work):
    write(f"{work}/out/.pelavoro.lock", LOG)  # an input log of that name
    write(f"{work}/b.log", LOG)
    give_to_user(work)
    wrong = []
    for args in (["out/.pelavoro.lock", "b.log", "out"], ["b.log", "out"]):
        run = Run(args, work)
        if run.status != 3 or "a file of the user's has the lock's name" not in run.err:
            wrong.append(repr(run))
    if read(f"{work}/out/.pelavoro.lock") != LOG or os.listdir(f"{work}/out") != [".pelavoro.lock"]:
        wrong.append("out/.pelavoro.lock removed or written over, or written beside it")
    return wrong


def read_only_output_folder(work):
    if not AS_ROOT:
        return []  # root writes into any folder
    write(f"{work}/a.log", LOG)
    write(f"{work}/b.log", LOG)
    for sub in ("cur", "new", "tmp"):
        os.makedirs(f"{work}/out/{sub}")
    give_to_user(work)
    os.chmod(f"{work}/out", 0o555)
    # Its Maildir folders can be written, it cannot: no run without the lock.
    run = Run(["--format", "maildir", "a.log", "b.log", "out"], work)
    wrong = [] if run.status == 3 and "out/.pelavoro.lock: Permission denied" in run.err else [repr(run)]
    if os.listdir(f"{work}/out/cur"):
        wrong.append("written without the lock")
    return wrong


def a_log_with_the_name_of_its_own_output(work):
    # One log alone, named as one of its messages or as its mbox.
    write(f"{work}/out/00002.eml", LOG)
    write(f"{work}/mbox/a.mbox", LOG)
    give_to_user(work)
    wrong = []
    for args in (["out/00002.eml", "out"], ["--format", "mbox", "mbox/a.mbox", "mbox"]):
        run = Run(args, work)
        if run.status != 3 or "the log itself would be written over" not in run.err:
            wrong.append(repr(run))
    if read(f"{work}/out/00002.eml") != LOG or read(f"{work}/mbox/a.mbox") != LOG:
        wrong.append("the log was written over")
    if sorted(os.listdir(f"{work}/mbox")) != ["a.mbox"]:
        wrong.append("left in mbox/: %s" % os.listdir(f"{work}/mbox"))
    return wrong


def a_stopped_run_counts_and_names_every_log(work):
    write(f"{work}/a.log", LOG)
    write(f"{work}/c.log", LOG)
    os.mkfifo(f"{work}/pipe")
    give_to_user(work)
    run = subprocess.Popen(converter(["a.log", "pipe", "c.log", "out"]), cwd=work, text=True,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C"))
    time.sleep(1.5)  # a.log done, the pipe waited on
    run.terminate()
    out, err = run.communicate(timeout=30)
    wrong = []
    # c.log is converted or not, as the cores allow; counted either way.
    if (run.returncode != 143 or not re.search(r"3個のログのうち [12]個を変換し", err)
            or "pipe: stopped, 0 whole messages kept" not in err):
        wrong.append("exit %s\n%s%s" % (run.returncode, out, err))
    return wrong


def files_that_are_no_plain_files(work):
    write(f"{work}/in/forum.log", LOG)
    os.mkfifo(f"{work}/in/pipe")
    os.symlink("pipe", f"{work}/in/link-to-pipe")
    os.makedirs(f"{work}/elsewhere")
    write(f"{work}/elsewhere/x.log", LOG)
    os.symlink("../elsewhere", f"{work}/in/folder-link")
    give_to_user(work)
    run = Run(["in", "out"], work, timeout=20)
    wrong = []
    for name in ("pipe", "link-to-pipe", "folder-link"):
        if "skipped, not a plain file: in/" + name not in run.out:
            wrong.append("in/%s not named as skipped" % name)
    return wrong + ([repr(run)] if run.status != 0 or wrong else [])


def same_head_other_text_in_two_logs(work):
    write(f"{work}/in/2019/forum.log", message(1, text=b"first text") + message(2))
    write(f"{work}/in/2020/forum.log", message(1, text=b"another text") + message(2))
    give_to_user(work)
    run = Run(["--format=maildir", "--encoding=utf-8", "in", "out"], work)
    texts = maildir_texts(f"{work}/out")
    if texts != [b"another text", b"first text", b"text"]:
        return ["Maildir texts: %r" % texts, repr(run)]
    return [repr(run)] if run.status != 0 else []


def reply_answers_the_latest_of_its_number(work):
    write(f"{work}/in/one.log", message(1, text=b"a") + message(1, text=b"b") + message(3, reply=1))
    write(f"{work}/in/2019/two.log", message(5, text=b"c") + message(5, text=b"d"))
    write(f"{work}/in/2020/two.log", message(6, reply=5))
    give_to_user(work)
    run = Run(["--format=maildir", "--encoding=utf-8", "--log-id=forum", "in", "out"], work)
    replies = {m["Message-Id"].split(".")[0]: m["In-Reply-To"] for m in mailbox.Maildir(f"{work}/out", create=False)}
    wanted = {"<00003": "<00001-2.forum@niftyserve.or.jp>", "<00006": "<00005-2.forum@niftyserve.or.jp>"}
    wrong = ["%s answers %s" % (k, replies.get(k)) for k, v in wanted.items() if replies.get(k) != v]
    return wrong + ([repr(run)] if wrong or run.status != 0 else [])


def maildir_rerun_after_a_reader(work):
    write(f"{work}/in/a.log", LOG + message(3))
    write(f"{work}/in/b.log", message(1, member=b"ID00000002"))
    give_to_user(work)
    first = Run(["--format=maildir", "in", "out"], work)
    cur = sorted(os.listdir(f"{work}/out/cur"))
    if first.status != 0 or len(cur) != 4:
        return [repr(first)]
    # A reader flags one, moves one back to new/, a sync tool renames one.
    os.rename(f"{work}/out/cur/{cur[0]}", f"{work}/out/cur/{cur[0][:-1]}FS")
    os.rename(f"{work}/out/cur/{cur[1]}", f"{work}/out/new/{cur[1].split(':')[0]}")
    base, info = cur[2].split(":")
    os.rename(f"{work}/out/cur/{cur[2]}", f"{work}/out/cur/{base},U=7:{info}")
    before = tree(f"{work}/out")
    second = Run(["--format=maildir", "in", "out"], work)
    wrong = []
    if tree(f"{work}/out") != before:
        wrong.append("the re-run changed the Maildir: %s -> %s" % (sorted(before), sorted(tree(f"{work}/out"))))
    return wrong + ([repr(second)] if wrong or second.status != 0 else [])


def maildir_rerun_over_what_a_killed_run_left(work):
    # Each message is made without a name and named in cur/ once whole; a
    # re-run replaces the message there, and a file an older run left in
    # tmp/ under the name a message is written by goes, as a rename took it.
    write(f"{work}/in/a.log", LOG)
    give_to_user(work)
    first = Run(["--format=maildir", "in", "out"], work)
    cur = sorted(os.listdir(f"{work}/out/cur"))
    if first.status != 0 or len(cur) != 2 or os.listdir(f"{work}/out/tmp"):
        return [repr(first)]
    done = tree(f"{work}/out")
    write(f"{work}/out/tmp/{cur[0].split(':')[0]}", b"half a message")
    write(f"{work}/out/cur/{cur[1]}", b"an older run's text")
    second = Run(["--format=maildir", "in", "out"], work)
    wrong = []
    if tree(f"{work}/out") != done:
        wrong.append("the re-run left: %s" % sorted(tree(f"{work}/out").items()))
    return wrong + ([repr(second)] if wrong or second.status != 0 else [])


ROWS = [
    user_file_beside_a_log_that_writes_nothing,
    input_log_without_extension_in_outdir,
    output_folder_is_the_input_folder,
    stems_dot_and_dot_dot,
    mbox_over_an_input_of_that_name,
    place_that_is_a_link,
    unreadable_subfolder,
    few_file_descriptors,
    failures_that_are_no_logs,
    input_named_as_the_lock,
    lock_that_is_a_fifo,
    lock_of_another_user,
    a_file_of_the_users_named_as_the_lock,
    read_only_output_folder,
    a_log_with_the_name_of_its_own_output,
    a_stopped_run_counts_and_names_every_log,
    files_that_are_no_plain_files,
    same_head_other_text_in_two_logs,
    reply_answers_the_latest_of_its_number,
    maildir_rerun_after_a_reader,
    maildir_rerun_over_what_a_killed_run_left,
]


def main():
    failed = 0
    for row in ROWS:
        if ONLY and row.__name__ not in ONLY:
            continue
        work = tempfile.mkdtemp(prefix="pelavoro-hostile-")
        os.chmod(work, 0o755)
        try:
            wrong = row(work)
        except Exception as error:  # a row that cannot look fails
            wrong = ["%s: %s" % (type(error).__name__, error)]
        finally:
            for folder, folders, _ in os.walk(work):
                for name in folders:
                    path = os.path.join(folder, name)
                    if not os.path.islink(path):
                        os.chmod(path, 0o755)
            shutil.rmtree(work)
        print("%s %s" % ("FAIL" if wrong else "ok  ", row.__name__))
        for line in wrong:
            print("    " + line.replace("\n", "\n    "))
        failed += bool(wrong)
    if AS_ROOT:
        shutil.rmtree(programs)
    sys.exit(1 if failed else 0)


main()
