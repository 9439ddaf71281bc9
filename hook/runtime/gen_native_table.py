#!/usr/bin/env python3
"""Turns the native list (id, name, params, returns, confidence) into the hook's
constant native table, sorted by name in byte order."""
import re
import sys

LETTERS = set("ibfhaev")
CONFIDENCE = {"verified-high", "verified-medium", "verified-descriptive", "verified-deny",
              "corroborated", "guide", "guide-order-conflict", "inferred-high",
              "inferred-medium", "unnamed"}


def fail(path, n, why):
    sys.exit(f"{path}:{n}: {why}")


def main(src, out):
    rows, ids, names = [], set(), set()
    with open(src, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 5:
                fail(src, n, "needs 5 tab-separated columns")
            ident, name, params, returns, conf = (c.strip() for c in cols[:5])
            if not re.fullmatch(r"0x[0-9A-Fa-f]{1,16}", ident):
                fail(src, n, f"bad id {ident!r}")
            value = int(ident, 16)
            if not re.fullmatch(r"[A-Z0-9_]+|_0x[0-9A-F]{16}", name):
                fail(src, n, f"bad name {name!r}")
            if len(params) > 24 or any(c not in LETTERS for c in params):
                fail(src, n, f"bad parameter letters {params!r}")
            if not (returns == "" or (len(returns) == 1 and returns in LETTERS)
                    or re.fullmatch(r"c[1-9][0-9]?", returns)):
                fail(src, n, f"bad return type {returns!r}")
            if conf not in CONFIDENCE:
                fail(src, n, f"bad confidence {conf!r}")
            if value in ids:
                fail(src, n, f"id {ident} listed twice")
            if name in names:
                fail(src, n, f"name {name} listed twice")
            ids.add(value)
            names.add(name)
            rows.append((name.encode(), value, params, returns, conf))
    rows.sort(key=lambda r: r[0])
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated from the native list; do not edit.\n")
        for name, value, params, returns, conf in rows:
            f.write(f'{{0x{value:016X}ull, "{name.decode()}", "{params}", "{returns}", "{conf}"}},\n')


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
