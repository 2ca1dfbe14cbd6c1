"""Runs a suite of tests the way CTest does:

    /usr/bin/python3 run_suite.py test_gltf

As `python3 -m unittest -v`, but a suite whose tests all passed except those
skipped for want of tests/js's npm packages (npmpackages.py) exits with the
status CTest reports as skipped (CONE_TEST_SKIP_RETURN_CODE), after a line
with the reason and the command that installs them. A failure is still a
failure.
"""

import os
import sys
import unittest

import npmpackages

program = unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]], exit=False)
result = program.result
if not result.wasSuccessful():
    sys.exit(1)
reasons = sorted({reason for _, reason in result.skipped
                  if reason.startswith(npmpackages.REASON)})
if reasons:
    print("skipped: " + "\n".join(reasons))
    sys.exit(int(os.environ.get("CONE_TEST_SKIP_RETURN_CODE", "77")))
