#!/usr/bin/env python3
"""Writes overlap_cases.txt: random vehicle footprints, and whether shapely
finds them overlapping (margin 0) or within the margin (margin 1.2).

Line: ax ay az aheading alength awidth bx by bz bheading blength bwidth margin rule answer
rule "exact": the answer must match; rule "near": shapely's distance is below
the margin, so the footprints must count as overlapping.
"""
import math
import random
import sys

from shapely.geometry import Polygon


def corners(x, y, h, hl, hw):
    f = (-math.sin(h), math.cos(h))
    r = (math.cos(h), math.sin(h))
    out = []
    for sf, sr in ((1, 1), (1, -1), (-1, -1), (-1, 1)):
        out.append((x + sf * hl * f[0] + sr * hw * r[0], y + sf * hl * f[1] + sr * hw * r[1]))
    return Polygon(out)


def main(path):
    rnd = random.Random(65)
    lines = []
    while len(lines) < 600:
        a = [rnd.uniform(-5, 5), rnd.uniform(-5, 5), 0.0, rnd.uniform(-math.pi, math.pi), rnd.uniform(0.5, 4), rnd.uniform(0.4, 2)]
        b = [rnd.uniform(-9, 9), rnd.uniform(-9, 9), rnd.uniform(-1, 1), rnd.uniform(-math.pi, math.pi), rnd.uniform(0.5, 4), rnd.uniform(0.4, 2)]
        pa, pb = corners(a[0], a[1], a[3], a[4], a[5]), corners(b[0], b[1], b[3], b[4], b[5])
        d = pa.distance(pb)
        if len(lines) % 2 == 0:
            if 0 < d < 1e-2 or (d == 0 and pa.intersection(pb).area < 1e-3):
                continue  # too close to touching to call
            lines.append((a, b, 0.0, "exact", 1 if pa.intersects(pb) else 0))
        else:
            if d > 1.15:
                continue
            lines.append((a, b, 1.2, "near", 1))
    with open(path, "w") as f:
        f.write("# made by make_overlap_cases.py with shapely\n")
        for a, b, m, rule, ans in lines:
            f.write(" ".join("%.5f" % v for v in a + b) + " %.1f %s %d\n" % (m, rule, ans))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "overlap_cases.txt")
