"""compile_commands.json at the repository root leads editors to the default
release tree, build/, and to no other: a sanitizer or fuzzer tree that took
it over would show the editor other flags and another compiler."""

import os
import unittest

BUILD_DIR = os.environ.get("CONE_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR", "")


class CompileCommandsLink(unittest.TestCase):
    def test_only_the_default_tree_is_linked_at_the_root(self):
        if not BUILD_DIR or not SOURCE_DIR:
            self.skipTest("CONE_BUILD_DIR and CONE_SOURCE_DIR are not set")
        link = os.path.join(SOURCE_DIR, "compile_commands.json")
        own = os.path.realpath(os.path.join(BUILD_DIR, "compile_commands.json"))
        if os.path.realpath(BUILD_DIR) == os.path.realpath(os.path.join(SOURCE_DIR, "build")):
            self.assertTrue(os.path.islink(link), link)
            # Relative, so that the link survives the repository being moved.
            self.assertEqual(os.readlink(link), "build/compile_commands.json")
            self.assertTrue(os.path.isfile(own), own)
        else:
            self.assertNotEqual(os.path.realpath(link), own)


if __name__ == "__main__":
    unittest.main()
