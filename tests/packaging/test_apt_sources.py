"""Which archive a Debian root fetches from: this machine's apt sources as apt reads them.

    test_apt_sources.py
"""

from __future__ import annotations

import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from debian_root import parse_sources  # noqa: E402

MIRROR = "http://mirror.example/debian"
SECURITY = "http://mirror.example/security"


class AptSourcesTest(unittest.TestCase):
    def test_sources_as_apt_reads_them(self):
        cases = [
            ("deb822, with comments, source packages and a disabled stanza left out",
             [f"# main\nTypes: deb deb-src\nURIs: {MIRROR}\nSuites: bookworm bookworm-updates\n"
              "Components: main\n\n"
              "Types: deb-src\nURIs: http://sources.example\nSuites: bookworm\n\n"
              "Types: deb\nEnabled: no\nURIs: http://off.example\nSuites: bookworm\n",
              f"Types: deb\nURIs: {SECURITY}\nSuites: bookworm-security\n"],
             "deb http://ignored.example bookworm main\n",
             [(MIRROR, ["bookworm", "bookworm-updates"]), (SECURITY, ["bookworm-security"])]),
            ("deb822 fields folded over lines and in any case",
             [f"types: deb\nuris:\n {MIRROR}\n {SECURITY}\nsuites: trixie\n"], "",
             [(MIRROR, ["trixie"]), (SECURITY, ["trixie"])]),
            ("sources.list when no deb822 file names a source, options and comments left out",
             ["Types: deb-src\nURIs: http://sources.example\nSuites: bookworm\n"],
             f"# deb http://old.example bookworm main\ndeb-src {MIRROR} bookworm main\n"
             f"deb [arch=amd64 signed-by=/k.gpg] {MIRROR} bookworm main # the archive\n"
             f"deb {SECURITY} bookworm-security main\n",
             [(MIRROR, ["bookworm"]), (SECURITY, ["bookworm-security"])]),
            ("nothing at all", [], "", []),
        ]
        for name, deb822, one_line, expected in cases:
            with self.subTest(name):
                self.assertEqual(parse_sources(deb822, one_line), expected)


if __name__ == "__main__":
    unittest.main()
