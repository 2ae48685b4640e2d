"""What a root's deletion refuses: a tree with anything mounted under it (a bind of a folder on
the same file system, which rm's --one-file-system does not see), a path that is not resolved, and
a path outside the roots' folder. Mounts are made in namespaces of the test's own.

    test_remove_tree.py
"""

from __future__ import annotations

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from debian_root import RootError, isolate, remove_tree  # noqa: E402


class RemoveTreeTest(unittest.TestCase):
    def setUp(self):
        self.base = Path(tempfile.mkdtemp(prefix="vornika-remove-tree-")).resolve()
        self.addCleanup(shutil.rmtree, self.base)
        self.roots = self.base / "roots"
        self.tree = self.roots / "root"
        (self.tree / "tmp").mkdir(parents=True)
        (self.tree / "etc").mkdir()
        # Stands for the machine's /tmp, on the same file system as the tree.
        self.host = self.base / "host-tmp"
        self.host.mkdir()
        (self.host / "marker").write_text("kept")

    def test_a_tree_with_a_mount_under_it_is_kept_whole(self):
        subprocess.run(["mount", "--bind", str(self.host), str(self.tree / "tmp")], check=True)
        self.addCleanup(subprocess.run, ["umount", str(self.tree / "tmp")])
        with self.assertRaisesRegex(RootError, "still mounted under it"):
            remove_tree(self.tree, self.roots)
        self.assertEqual((self.host / "marker").read_text(), "kept")
        self.assertTrue((self.tree / "etc").is_dir())

    def test_only_a_resolved_path_inside_the_roots_folder_is_deleted(self):
        (self.base / "link").symlink_to(self.roots)
        cases = [("through a symlink", self.base / "link" / "root", "not a resolved path"),
                 ("outside the roots' folder", self.host, "not a resolved path inside")]
        for name, path, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(RootError, message):
                    remove_tree(path, self.roots)
                self.assertTrue(path.exists())
        remove_tree(self.tree, self.roots)
        self.assertFalse(self.tree.exists())
        self.assertEqual((self.host / "marker").read_text(), "kept")


if __name__ == "__main__":
    isolate()
    unittest.main()
