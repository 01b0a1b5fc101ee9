"""scripts/check-file-circles: finds files of a folder that include each other, on a small tree
written for the test and on the tree itself."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(TREE, "scripts", "check-file-circles")


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                          text=True, check=False)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class CheckFileCircles(unittest.TestCase):
    def test_a_header_and_a_source_that_reach_each_other_are_a_circle(self):
        with tempfile.TemporaryDirectory() as root:
            # A.cpp reaches B through its header; B.h reaches back to A: one circle.
            write(root, "app/low/A.h", "#pragma once\n")
            write(root, "app/low/A.cpp", '#include "low/A.h"\n#include "low/B.h"\n')
            write(root, "app/low/B.h", '#pragma once\n#include "low/A.h"\n')
            # One way only, and a file of another folder: no circle.
            write(root, "app/low/C.cpp", '#include "low/A.h"\n')
            write(root, "app/other/D.cpp", '#include "low/B.h"\n')
            result = run(root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "app: a circle of 2 files: low/A, low/B",
            "  app/low/A.cpp:2: includes low/B.h",
            "  app/low/B.h:2: includes low/A.h",
        ])

    def test_files_that_depend_one_way_pass(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "app/low/A.h", "#pragma once\n")
            write(root, "app/low/B.h", '#pragma once\n#include "low/A.h"\n')
            write(root, "app/low/B.cpp", '#include "low/B.h"\n')
            result = run(root)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_tree_passes(self):
        result = run(TREE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
