#!/usr/bin/env python3
"""Checks the native list: check_natives.py [natives.tsv]

Rows are tab separated: id, name, parameter letters, return letters, confidence.
Lines that are empty or start with '#' are skipped. Prints one line per fault and
exits with 1 when there is any, else prints the row count and exits with 0.
"""
import os
import re
import sys

PARAM_LETTERS = set("ibfhaev")
MAX_PARAMS = 24
CONFIDENCE = {
    "verified-high", "verified-medium", "verified-descriptive", "verified-deny",
    "corroborated", "guide", "guide-order-conflict", "inferred-high", "inferred-medium",
    "unnamed",
}
ID_RE = re.compile(r"0x[0-9A-F]{16}")
NAME_RE = re.compile(r"_?[A-Z][A-Z0-9_]*")
UNNAMED_RE = re.compile(r"_0x[0-9A-F]{16}")
COMPOSITE_RE = re.compile(r"c[1-9][0-9]*")


def return_ok(ret):
    if ret == "":
        return True
    if len(ret) == 1:
        return ret in PARAM_LETTERS
    return COMPOSITE_RE.fullmatch(ret) is not None


def check_row(cells):
    """Faults of one row, without the cross-row checks."""
    faults = []
    if len(cells) != 5:
        return [f"{len(cells)} columns, expected 5"]
    ident, name, params, ret, conf = cells
    if not ID_RE.fullmatch(ident):
        faults.append(f"id {ident!r} is not 0x and 16 upper-case hex digits")
    if UNNAMED_RE.fullmatch(name):
        if ident[2:] != name[3:]:
            faults.append(f"unnamed native {name} does not match its id {ident}")
    elif not NAME_RE.fullmatch(name):
        faults.append(f"name {name!r} is not upper case with underscores")
    bad = sorted(set(params) - PARAM_LETTERS)
    if bad:
        faults.append(f"parameter letters {params!r} hold {''.join(bad)!r}")
    if len(params) > MAX_PARAMS:
        faults.append(f"{len(params)} parameter letters, at most {MAX_PARAMS}")
    if not return_ok(ret):
        faults.append(f"return {ret!r} is not empty, one letter or c<count>")
    if conf not in CONFIDENCE:
        faults.append(f"confidence {conf!r} is not one of the known words")
    return faults


def check_lines(lines, where="natives.tsv"):
    """Returns (row count, list of fault lines)."""
    faults = []
    ids = {}
    names = {}
    count = 0
    for n, raw in enumerate(lines, 1):
        line = raw.rstrip("\r\n")
        if not line.strip() or line.startswith("#"):
            continue
        count += 1
        cells = line.split("\t")
        faults += [f"{where}:{n}: {f}" for f in check_row(cells)]
        if len(cells) != 5:
            continue
        ident, name = cells[0], cells[1]
        key = ident.upper()
        if key in ids:
            faults.append(f"{where}:{n}: id {ident} already on line {ids[key]}")
        else:
            ids[key] = n
        if name in names:
            faults.append(f"{where}:{n}: name {name} already on line {names[name]}")
        else:
            names[name] = n
    return count, faults


def main(argv):
    path = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "natives.tsv")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
    except (OSError, UnicodeDecodeError) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    count, faults = check_lines(lines, path)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"{path}: {len(faults)} faults in {count} rows", file=sys.stderr)
        return 1
    if count == 0:
        print(f"{path}: no rows", file=sys.stderr)
        return 1
    print(f"{path}: {count} natives ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
