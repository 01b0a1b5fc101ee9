"""scripts/check-layers: refuses what reaches a higher layer or inside another library, on its
fixture and on the tree."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(TREE, "scripts", "check-layers")
FIXTURE = os.path.join(TREE, "tests", "fixtures", "layercheck")


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                          text=True, check=False)


class CheckLayers(unittest.TestCase):
    def test_fixture_refuses_the_upward_and_inside_includes_and_the_upward_link_only(self):
        result = run(FIXTURE)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "app/low/Refused.cpp:2: includes high/High.h of app/high, a layer above app/low",
            "app/storage/Leaky.h:4: includes storage/internal/Inside.h, inside app/storage, "
            "into a header of its face",
            "app/maintenance/Planted.cpp:2: includes storage/internal/Inside.h, inside "
            "app/storage",
            "app/low/CMakeLists.txt:3: links kz_high of app/high into kz_low, a layer above "
            "app/low",
        ])

    def test_tree_passes(self):
        result = run(TREE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_tree_without_the_declaration_is_an_error(self):
        result = run(os.path.join(FIXTURE, "app"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("CMakeLists.txt", result.stderr)


if __name__ == "__main__":
    unittest.main()
