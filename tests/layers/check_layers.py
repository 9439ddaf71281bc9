#!/usr/bin/env python3
"""Checks that the menu's includes run down its layers, and that the stand-in
game includes nothing of the menu. Prints each include that runs up as
file:line and exits 1 when there is one.

Layers, bottom up: core/ (with builds/), then ui/ and services/ (the frame,
which may use each other), then the feature folders, then app/, which alone
may include every area."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
BOTTOM = {"core", "builds"}
FRAME = {"ui", "services"}
TOP = {"app"}
SOURCES = (".h", ".hpp", ".cpp", ".c", ".S", ".inc")


def folders(menu_src):
    return {d for d in os.listdir(menu_src) if os.path.isdir(os.path.join(menu_src, d))}


def allowed(layer, target, features):
    """May a file of folder `layer` include a header of folder `target`?"""
    if target in BOTTOM or target == layer:
        return True
    if layer in BOTTOM:
        return False
    if layer in FRAME:
        return target in FRAME
    if layer in features:
        return target in FRAME or target in features
    return layer in TOP


def sources(top):
    for root, _, files in os.walk(top):
        for f in sorted(files):
            if f.endswith(SOURCES):
                yield os.path.join(root, f)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield n, m.group(1)


def check(repo):
    problems = []
    menu_src = os.path.join(repo, "menu", "src")
    areas = folders(menu_src)
    features = areas - BOTTOM - FRAME - TOP
    for path in sources(menu_src):
        rel = os.path.relpath(path, menu_src).split(os.sep)
        if len(rel) < 2:
            continue  # the entry (main.cpp) stands above app/
        layer = rel[0]
        for n, inc in includes(path):
            target = inc.split("/")[0]
            if "/" not in inc or target not in areas:
                continue
            if not allowed(layer, target, features):
                problems.append("%s:%d: %s/ includes \"%s\"" % (os.path.relpath(path, repo), n, layer, inc))
    game = os.path.join(repo, "testgame")
    if os.path.isdir(game):
        for path in sources(game):
            for n, inc in includes(path):
                if inc.startswith("menu/"):
                    problems.append("%s:%d: the stand-in includes the menu's \"%s\"" % (os.path.relpath(path, repo), n, inc))
    return problems


def main(argv):
    repo = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(repo))
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) run up the menu's layers" % len(problems))
        return 1
    print("menu layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
