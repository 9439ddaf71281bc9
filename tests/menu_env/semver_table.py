#!/usr/bin/env python3
"""Precedence table for the update check's version comparison.

semver_table.py OUT

Writes every ordered pair of a fixed set of strictly valid SemVer 2.0.0
versions with the sign of their comparison ("A B -1|0|1"). The reference is
npm's semver package run by node when it can be found (node's own module
path, then the copy bundled with npm); without it the table comes from the
SemVer 2.0.0 precedence rules written out below. The first line names which.
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys

STRICT = re.compile(
    r"^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)"
    r"(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?$")

FIXED = [
    "0.13.1-alpha", "0.13.1-alpha.2", "0.13.1-alpha.10", "0.13.1-alpha.beta", "0.13.1-beta", "0.13.1-rc.1",
    "0.13.1", "0.13.0", "0.14.0", "0.14.0-0", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
    "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.0-0", "1.0.0-1", "1.0.0-1.a", "1.0.0-a.1",
    "1.0.0--", "1.0.0-a-b", "1.0.0-A", "1.0.0-Z.9", "1.0.0-z", "1.0.0-0a", "1.0.0-00a", "1.0.0-alpha.-1",
    "1.0.0-alpha.0", "1.0.0-9.9.9", "1.0.0-10", "1.0.0-2", "2.0.0", "1.10.0", "1.2.10", "1.2.9", "10.0.0",
    "100000.0.0", "0.0.0", "0.0.1", "1.0.0-x.7.z.92", "1.0.0-x.7.z", "1.0.0-alpha.alpha",
]


def versions():
    rnd = random.Random(20261227)
    ident_chars = "0123456789abcAB-"
    out = list(FIXED)
    while len(out) < 160:
        core = ".".join(str(rnd.choice([0, 1, 2, 9, 10, 13, rnd.randint(0, 100000)])) for _ in range(3))
        pre = ""
        if rnd.random() < 0.7:
            ids = []
            for _ in range(rnd.randint(1, 3)):
                if rnd.random() < 0.4:
                    ids.append(str(rnd.choice([0, 1, 2, 10, rnd.randint(0, 99999)])))
                else:
                    ids.append("".join(rnd.choice(ident_chars) for _ in range(rnd.randint(1, 4))))
            pre = "-" + ".".join(ids)
        v = core + pre
        if STRICT.match(v) and v not in out:
            out.append(v)
    assert all(STRICT.match(v) for v in out)
    return out


def find_semver():
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        return None, None
    paths = [p for p in ("/usr/lib/node_modules/npm/node_modules", "/usr/local/lib/node_modules/npm/node_modules",
                         "/usr/share/nodejs", "/usr/lib/node_modules") if os.path.isdir(p)]
    env = dict(os.environ, NODE_PATH=os.pathsep.join(paths))
    try:
        r = subprocess.run([node, "-e", "const s=require('semver');console.log(require('semver/package.json').version)"],
                           env=env, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return None, None
    if r.returncode != 0:
        return None, None
    return (node, env), r.stdout.strip()


NODE_SCRIPT = r"""
const s = require('semver');
const vs = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const out = [];
for (const v of vs) if (s.valid(v) !== v) { console.error('not strictly valid: ' + v); process.exit(1); }
for (const a of vs) for (const b of vs) out.push(a + ' ' + b + ' ' + s.compare(a, b));
process.stdout.write(out.join('\n') + '\n');
"""


def rules_compare(a, b):
    def split(v):
        core, _, pre = v.partition("-")
        return [int(x) for x in core.split(".")], pre.split(".") if pre else []

    (ca, pa), (cb, pb) = split(a), split(b)
    if ca != cb:
        return -1 if ca < cb else 1
    if not pa or not pb:
        return 0 if pa == pb else (1 if not pa else -1)
    for x, y in zip(pa, pb):
        nx, ny = x.isdigit(), y.isdigit()
        if nx and ny:
            if int(x) != int(y):
                return -1 if int(x) < int(y) else 1
        elif nx != ny:
            return -1 if nx else 1
        elif x != y:
            return -1 if x < y else 1
    return (len(pa) > len(pb)) - (len(pa) < len(pb))


def main():
    out = sys.argv[1]
    vs = versions()
    found, version = find_semver()
    if found:
        node, env = found
        r = subprocess.run([node, "-e", NODE_SCRIPT], input=json.dumps(vs), env=env, capture_output=True,
                           text=True, timeout=120)
        if r.returncode != 0:
            sys.stderr.write(r.stderr)
            return 1
        header, body = "# reference: npm semver %s\n" % version, r.stdout
    else:
        header = "# reference: SemVer 2.0.0 precedence rules (semver_table.py; npm semver not found)\n"
        body = "".join("%s %s %d\n" % (a, b, rules_compare(a, b)) for a in vs for b in vs)
    with open(out, "w") as f:
        f.write(header + body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
