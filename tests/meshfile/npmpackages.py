"""tests/js's npm packages (three.js, the glTF validator), which only
`npm ci` in tests/js brings, at the versions its package-lock.json pins
(scripts/test.sh runs it in its first stage). A test that needs them and
finds one missing, or at another version, is skipped with the command that
installs them, rather than failing on node's ERR_MODULE_NOT_FOUND or
running against whatever else node finds; run_suite.py makes ctest report
the suite as skipped. Installing them is left to that command: a test run
reaches no registry, and several build trees share the one tests/js."""

import json
import os
import shlex
import unittest

JS_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "js")
COMMAND = "cd %s && npm ci" % shlex.quote(JS_DIR)
# Starts every skip reason of this module, so that run_suite.py tells them apart.
REASON = "tests/js's npm packages are not installed"


def problems(names):
    """'name version (found ...)' for each named package that node_modules
    does not hold at the version of the lock file."""
    with open(os.path.join(JS_DIR, "package-lock.json")) as f:
        locked = json.load(f)["packages"]
    found = []
    for name in names:
        wanted = locked["node_modules/" + name]["version"]
        try:
            with open(os.path.join(JS_DIR, "node_modules", name, "package.json")) as f:
                installed = json.load(f).get("version")
        except FileNotFoundError:
            installed = None
        if installed != wanted:
            found.append("%s %s (found %s)" % (name, wanted, installed or "none"))
    return found


def require(*names):
    """Skips the calling test unless the named packages are installed as
    the lock file pins them."""
    missing = problems(names)
    if missing:
        raise unittest.SkipTest("%s: %s; install them with: %s" % (
            REASON, ", ".join(missing), COMMAND))
