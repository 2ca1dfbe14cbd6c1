"""What the package tests share: running a command that has to succeed."""

import shlex
import subprocess

# Of a failed command's output, the end goes into the failure: a compiler's
# or CMake's last lines say what went wrong.
OUTPUT_TAIL = 4000


def run(args, timeout=300, **kwargs):
    """Runs `args` with its output captured; a non-zero exit status fails
    the test with the command line and the end of what it printed."""
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d\n%s%s" % (
            shlex.join(args), result.returncode, result.stdout[-OUTPUT_TAIL:],
            result.stderr[-OUTPUT_TAIL:]))
    return result
