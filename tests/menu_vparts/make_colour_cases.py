#!/usr/bin/env python3
"""Writes colour_cases.txt: random 8-bit colours and their names, with hue,
lightness and saturation from Python's colorsys. Colours whose values lie
within 1e-4 of a bound are left out (the menu works in 32-bit floats).

Line: r g b name
"""
import colorsys
import random
import sys

HUES = [(12, "Red"), (40, "Orange"), (52, "Gold"), (68, "Yellow"), (90, "Lime"), (150, "Green"),
        (175, "Teal"), (195, "Cyan"), (215, "Sky Blue"), (245, "Blue"), (270, "Indigo"),
        (290, "Purple"), (320, "Magenta"), (345, "Pink"), (361, "Red")]
EPS = 1e-4


def near(x, bounds):
    return any(abs(x - b) < EPS for b in bounds)


def name(r, g, b):
    """The name, or None when a value sits too close to a bound."""
    R, G, B = r / 255, g / 255, b / 255
    h, l, s = colorsys.rgb_to_hls(R, G, B)
    d = max(R, G, B) - min(R, G, B)
    if near(l, (0.08, 0.92, 0.3, 0.62, 0.35, 0.75, 0.6, 0.7)) or near(d, (0.06, 0.0001)) or near(s, (0.12, 0.3)):
        return None
    if d < 0.0001 or s < 0.12 or d < 0.06:
        if l < 0.08:
            return "Black"
        if l > 0.92:
            return "White"
        if l < 0.3:
            return "Dark Grey"
        if l > 0.62:
            return "Silver"
        return "Grey"
    deg = h * 360
    if near(deg, [b for b, _ in HUES]):
        return None
    base = next((n for bound, n in HUES if bound > deg), "Red")
    if base == "Orange" and l < 0.35:
        out = "Brown"
    elif base == "Red" and l > 0.7:
        out = "Pink"
    elif l < 0.35:
        out = "Dark " + base
    elif l > 0.75:
        out = "Pale " + base
    elif l > 0.6:
        out = "Light " + base
    else:
        out = base
    if s < 0.3 and 0.35 <= l <= 0.75:
        out = "Muted " + out
    return out


def main(path):
    rnd = random.Random(69)
    lines = []
    while len(lines) < 1000:
        r, g, b = rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)
        n = name(r, g, b)
        if n:
            lines.append(f"{r} {g} {b} {n}")
    with open(path, "w") as f:
        f.write("# made by make_colour_cases.py with colorsys\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "colour_cases.txt")
