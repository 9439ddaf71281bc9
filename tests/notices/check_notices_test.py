#!/usr/bin/env python3
"""The notice check on small trees: which calls it names, and why."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_notices  # noqa: E402

LOG = 'static const char* const kFailurePhrases[] = {\n    "couldn\'t", "didn\'t", "can\'t", "failed", "(torvalen.log",\n    "is off: ",\n};\n'

TABLE = """# kinds
failure Couldn't spawn %s
result %s: %d set, %d the game didn't take
advice Press it again: it can't be undone
"""

# (source of menu/src/feat/a.cpp, what the problems name; empty: none)
CASES = [
    ('util::notify("Spawned %s", n);', []),
    ('util::notify("Couldn\'t spawn %s", n);', []),
    ('util::toast("COULDN\'T spawn %s", n);', ["not in notice_formats.txt"]),
    ('util::notify(i18n::tr("Spawned %s").c_str(), n);', ["not English text of the source"]),
    ('util::notify(tr("Couldn\'t spawn %s").c_str(), n);', ["not English text of the source"]),
    ('util::notify(text.c_str());', ["not English text of the source"]),
    ('util::notify("%s", i18n::tr("Spawned").c_str());', ['behind "%s"']),
    ('util::notify("%s", i18n::tr(on ? "On" : "Off").c_str());', ['behind "%s"']),
    ('util::notify("%s", "Spawned");', ['behind "%s"']),
    ('util::notify("%s", label.c_str());', []),
    ('util::notify("%s", i18n::tr(reason).c_str());', []),
    ('util::notify("Model failed: %s", n);', ["not in notice_formats.txt"]),
    ('util::notify("%s: %d set, %d the game didn\'t take", n, a, b);', ["is a result"]),
    ('util::notifyResult("%s: %d set, %d the game didn\'t take", n, a, b);', []),
    ('util::toastResult("Press it again: it can\'t be undone");', []),
    ('util::toast("Press it again: it can\'t be undone");', ["is advice"]),
    ('util::notifyResult("Couldn\'t spawn %s", n);', ["is a failure"]),
    ('util::notifyUnsaved("Couldn\'t write x.ini");', []),
    ('util::notifyUnsaved("Couldn\'t spawn %s", n);', []),
    ('util::notify(ok ? "Spawned %s" : "Couldn\'t spawn %s", n);', []),
    ('util::notify(ok ? "Spawned %s" : "Model failed: %s", n);', ["not in notice_formats.txt"]),
    ('util::notify(a ? "x" : b ? "y" : "Model failed", n);', ["not in notice_formats.txt"]),
    ('util::notify("Couldn\'t "\n               "spawn %s", n);', []),
    ('util::notify("Couldn\'t "\n               "spawn %s (Torvalen.log)", n);', ["not in notice_formats.txt"]),
    ('const char* const kGone = "Model failed";\nvoid f() { util::notify(kGone); }', ["not in notice_formats.txt"]),
    ('const char kGone[] = "Spawned";\nvoid f() { util::notify("%s", kGone); }', ['behind "%s"']),
    ('// util::notify(i18n::tr("Spawned").c_str());\n/* util::notify(x); */', []),
    ('util::log("Model failed");', []),
    ('util::notify("Your \\"thing\\" is off: on", n);', ["not in notice_formats.txt"]),
    # A wrapper: its calls are notices, its format that parameter.
    ('void say(bool quiet, const char* fmt, const std::string& a = std::string()) {\n'
     '  if (!quiet) util::notify(i18n::tr(fmt).c_str(), a.c_str());\n}\n'
     'void g() { say(false, "Couldn\'t spawn %s", n); say(true, "Model failed: %s", n); }',
     ["not in notice_formats.txt"]),
]


def tree(source, table=TABLE):
    top = tempfile.mkdtemp()
    for path, text in (("menu/src/core/log.cpp", LOG), ("menu/src/feat/a.cpp", source), ("table.txt", table)):
        full = os.path.join(top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return top


def problems(source, table=TABLE):
    top = tree(source, table)
    found = check_notices.check(top, os.path.join(top, "table.txt"))
    # The table's own unused formats are a case of their own.
    return [p for p in found if not p.startswith("table.txt:")]


class NoticeCheck(unittest.TestCase):
    def test_each_call(self):
        for source, want in CASES:
            with self.subTest(source=source):
                got = problems(source)
                self.assertEqual(len(got), len(want), got)
                for p, w in zip(got, want):
                    self.assertIn(w, p)
                    self.assertTrue(p.startswith("menu/src/feat/a.cpp:"), p)

    def test_the_line_named(self):
        got = problems('void f() {\n\n  util::notify(i18n::tr("x").c_str());\n}\n')
        self.assertEqual(len(got), 1)
        self.assertTrue(got[0].startswith("menu/src/feat/a.cpp:3: util::notify: "), got[0])

    def test_the_table(self):
        top = tree('util::notify("Couldn\'t spawn %s", n);')
        got = check_notices.check(top, os.path.join(top, "table.txt"))
        self.assertEqual(sorted(p.split(": ")[0] for p in got), ["table.txt:3", "table.txt:4"])
        self.assertTrue(all("no notice of the menu has this format" in p for p in got), got)
        bad = "failure Couldn't spawn %s\nwarning Model failed\nfailure Couldn't spawn %s\n"
        top = tree('util::notify("Couldn\'t spawn %s", n);', bad)
        got = check_notices.check(top, os.path.join(top, "table.txt"))
        self.assertEqual(len(got), 2, got)
        self.assertIn("table.txt:2: not", got[0])
        self.assertIn("table.txt:3: named twice", got[1])

    def test_the_menus_phrases(self):
        repo = os.path.join(os.path.dirname(__file__), "..", "..")
        got = check_notices.phrases(repo)
        self.assertEqual(len(got), 28)
        self.assertEqual(got[0], "couldn't")
        self.assertIn("first: ", got)
        self.assertIn("(torvalen.log", got)

    def test_exit_code(self):
        top = tree('util::notify("Spawned");', "")
        self.assertEqual(check_notices.check(top, os.path.join(top, "table.txt")), [])
        top = tree('util::notify(i18n::tr("Spawned").c_str());', "")
        self.assertEqual(len(check_notices.check(top, os.path.join(top, "table.txt"))), 1)


if __name__ == "__main__":
    unittest.main()
