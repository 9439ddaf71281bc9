#!/usr/bin/env python3
"""The layer check on small trees: which includes it names, and where."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_layers  # noqa: E402

# (file, include, runs up)
CASES = [
    ("menu/src/core/a.cpp", "core/b.h", False),
    ("menu/src/core/a.cpp", "builds/buildtable.h", False),
    ("menu/src/core/a.cpp", "common/guard/guard.h", False),
    ("menu/src/core/a.cpp", "ui/draw.h", True),
    ("menu/src/core/a.h", "services/settings.h", True),
    ("menu/src/core/a.cpp", "app/app.h", True),
    ("menu/src/core/a.cpp", "player/player.h", True),
    ("menu/src/ui/a.cpp", "services/settings.h", False),
    ("menu/src/services/a.cpp", "ui/menu.h", False),
    ("menu/src/services/a.cpp", "player/player.h", True),
    ("menu/src/ui/a.cpp", "app/app.h", True),
    ("menu/src/player/a.cpp", "peds/models.h", False),
    ("menu/src/player/a.cpp", "ui/menu.h", False),
    ("menu/src/player/a.cpp", "app/mainmenu.h", True),
    ("menu/src/app/a.cpp", "player/player.h", False),
    ("menu/src/main.cpp", "app/app.h", False),
    ("testgame/a.cpp", "testgame/b.h", False),
    ("testgame/a.cpp", "menu/src/player/weathertable.h", True),
]


def tree(files):
    top = tempfile.mkdtemp()
    for d in ("core", "builds", "ui", "services", "player", "peds", "app"):
        os.makedirs(os.path.join(top, "menu", "src", d))
    for path, text in files.items():
        full = os.path.join(top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return top


class LayerCheck(unittest.TestCase):
    def test_each_include(self):
        for path, inc, up in CASES:
            with self.subTest(path=path, inc=inc):
                top = tree({path: '// x\n#include <vector>\n#include "%s"\n' % inc})
                problems = check_layers.check(top)
                if up:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(path + ":3: "), problems[0])
                    self.assertIn(inc, problems[0])
                else:
                    self.assertEqual(problems, [])

    def test_exit_code_and_every_line_named(self):
        top = tree({"menu/src/core/a.cpp": '#include "ui/a.h"\n\n#include "player/b.h"\n'})
        self.assertEqual(check_layers.main(["x", top]), 1)
        self.assertEqual([p.split(": ")[0] for p in check_layers.check(top)],
                         ["menu/src/core/a.cpp:1", "menu/src/core/a.cpp:3"])
        self.assertEqual(check_layers.main(["x", tree({"menu/src/core/a.cpp": '#include "core/b.h"\n'})]), 0)


if __name__ == "__main__":
    unittest.main()
