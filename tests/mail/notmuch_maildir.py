"""notmuch over a Maildir of the tests' own: a database in a scratch folder,
the messages indexed, and a runner for its commands."""

import os
import subprocess


def notmuch_over(work, maildir, check):
    """Indexes `maildir` with a notmuch configuration kept in `work` and
    returns notmuch(*args) -> its standard output, stripped; a command that
    fails is reported through check(condition, what)."""
    config = os.path.join(work, "notmuch-config")
    with open(config, "w") as f:
        f.write("[database]\npath=%s\n[new]\ntags=new\n[search]\nexclude_tags=\n"
                "[maildir]\nsynchronize_flags=false\n" % maildir)
    env = dict(os.environ, NOTMUCH_CONFIG=config, HOME=work)

    def notmuch(*args):
        run = subprocess.run(["notmuch", *args], env=env, capture_output=True, text=True)
        check(run.returncode == 0, "notmuch %s: %s" % (" ".join(args), run.stderr))
        return run.stdout.strip()

    notmuch("new", "--quiet")
    return notmuch
