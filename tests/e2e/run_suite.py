"""Runs suites of end-to-end tests the way CTest does:

    /usr/bin/python3 run_suite.py test_program [test_controls ...]

Without an X display there is no window to drive, so instead of every case
failing the run says so in one line and exits with the status CTest reports
as skipped (CONE_TEST_SKIP_RETURN_CODE). A failed test's screenshots are
saved and named in its failure message (harness.ScreenshotResult).
"""

import os
import sys
import unittest

import harness

if not os.environ.get("DISPLAY"):
    print("skipped: the end-to-end tests need an X display and DISPLAY is not set")
    sys.exit(int(os.environ.get("CONE_TEST_SKIP_RETURN_CODE", "77")))

runner = unittest.TextTestRunner(verbosity=2, resultclass=harness.ScreenshotResult)
unittest.main(module=None, argv=[sys.argv[0], *sys.argv[1:]], testRunner=runner)
