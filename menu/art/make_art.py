#!/usr/bin/env python3
"""Makes the menu's pictures for its data folder: make_art.py OUT_DIR.

Everything is drawn here from plain shapes, and the letters from DejaVu Sans
Bold (Bitstream Vera licence, which lets the font and what is made with it be
used and passed on; the DejaVu changes are public domain):
  banner.png                        the logo, "LUMICADE" in letters
  pricedown/metrics.txt             the heading letters' metrics
  pricedown/w_%03d.png, g_%03d.png  the letters of set 0 (white) and set 1 (gold)
  titles/<page id>.png              a few page titles, 8:1
  xmas/*.png                        the 23 pictures of the holiday banner
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_PATHS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
]

# Letter metrics in font units: one text size is EM units.
EM = 100
LEFT = 6      # margin left of the pen in each picture
HEIGHT = 130  # picture height
ASCENT = 104  # picture top down to the baseline
PX = 0.64     # pixels per font unit in the pictures


def font(px):
    for p in FONT_PATHS:
        if os.path.exists(p):
            return ImageFont.truetype(p, px)
    sys.exit("make_art: no DejaVu Sans Bold (Debian package fonts-dejavu-core)")


def save(img, out, name):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def gradient_text(size, text, px, top, bottom, outline, shadow=None):
    """Text filled with a vertical gradient, outlined, on transparency."""
    w, h = size
    f = font(px)
    mask = Image.new("L", size, 0)
    d = ImageDraw.Draw(mask)
    d.text((w / 2, h / 2), text, font=f, fill=255, anchor="mm")
    edge = mask.filter(ImageFilter.MaxFilter(5))
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    if shadow:
        sh = Image.new("RGBA", size, shadow)
        blurred = edge.filter(ImageFilter.GaussianBlur(4))
        out.paste(sh, (4, 5), blurred)
    out.paste(Image.new("RGBA", size, outline), (0, 0), edge)
    fill = Image.new("RGBA", size)
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        ImageDraw.Draw(fill).line([(0, y), (w, y)], fill=c)
    out.paste(fill, (0, 0), mask)
    return out


def banner(out):
    img = gradient_text((1024, 256), "LUMICADE", 168, (255, 255, 255, 255), (150, 205, 255, 255),
                        (20, 18, 40, 255), shadow=(0, 0, 0, 150))
    save(img, out, "banner.png")


def letters(out):
    px = round(EM * PX)
    f = font(px)
    lines = ["# Heading letters: font em left height ascent; c code advance width; k first second amount",
             "font %d %d %d %d" % (EM, LEFT, HEIGHT, ASCENT)]
    h = round(HEIGHT * PX)
    sets = {"w": ((255, 255, 255, 255), (205, 215, 235, 255)), "g": ((255, 226, 120, 255), (232, 150, 40, 255))}
    for code in range(32, 127):
        ch = chr(code)
        advance = f.getlength(ch) / PX
        box = f.getbbox(ch, anchor="ls") if code != 32 else (0, 0, 0, 0)
        ink_right = max(advance, box[2] / PX)
        width = math.ceil(LEFT * 2 + ink_right)
        lines.append("c %d %.1f %d" % (code, advance, width))
        if code == 32:
            continue
        wpx = max(1, round(width * PX))
        for name, (top, bottom) in sets.items():
            mask = Image.new("L", (wpx, h), 0)
            ImageDraw.Draw(mask).text((LEFT * PX, ASCENT * PX), ch, font=f, fill=255, anchor="ls")
            edge = mask.filter(ImageFilter.MaxFilter(3))
            img = Image.new("RGBA", (wpx, h), (0, 0, 0, 0))
            img.paste(Image.new("RGBA", (wpx, h), (10, 10, 16, 255)), (0, 0), edge)
            fill = Image.new("RGBA", (wpx, h))
            fd = ImageDraw.Draw(fill)
            for y in range(h):
                t = y / max(1, h - 1)
                fd.line([(0, y), (wpx, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
            img.paste(fill, (0, 0), mask)
            save(img, out, "pricedown/%s_%03d.png" % (name, code))
    # Kerning of the pairs where the font moves letters closer.
    caps = "AFLPTVWYLo"
    for a in caps:
        for b in "AVWYTajoe.,":
            k = (f.getlength(a + b) - f.getlength(a) - f.getlength(b)) / PX
            if abs(k) >= 0.5:
                lines.append("k %d %d %.1f" % (ord(a), ord(b), k))
    with open(os.path.join(out, "pricedown", "metrics.txt"), "w", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


def titles(out):
    for page, text in (("main_menu", "MAIN MENU"), ("spawner", "SPAWNER"), ("settings", "SETTINGS"),
                       ("player", "PLAYER")):
        img = Image.new("RGBA", (800, 100), (0, 0, 0, 0))
        f = font(64)
        d = ImageDraw.Draw(img)
        d.text((6, 54), text, font=f, fill=(10, 10, 16, 255), anchor="lm", stroke_width=4, stroke_fill=(10, 10, 16, 255))
        d.text((4, 50), text, font=f, fill=(255, 255, 255, 255), anchor="lm")
        save(img, out, "titles/%s.png" % page)


def soft_circle(size, colour, falloff):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / c
            a = max(0.0, 1.0 - r) ** falloff if r < 1 else 0
            px[x, y] = colour[:3] + (int(colour[3] * a),)
    return img


def flake(size, turn):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = size / 2
    for k in range(6):
        a = math.radians(turn + k * 60)
        x, y = c + math.cos(a) * size * 0.44, c + math.sin(a) * size * 0.44
        d.line([(c, c), (x, y)], fill=(255, 255, 255, 240), width=max(2, size // 16))
        for f in (0.5, 0.72):
            bx, by = c + math.cos(a) * size * 0.44 * f, c + math.sin(a) * size * 0.44 * f
            for s in (-1, 1):
                b = a + s * math.radians(45)
                d.line([(bx, by), (bx + math.cos(b) * size * 0.12, by + math.sin(b) * size * 0.12)],
                       fill=(235, 245, 255, 220), width=max(1, size // 24))
    return img


BULBS = {"red": (235, 40, 50), "gold": (250, 190, 40), "green": (40, 200, 80), "blue": (60, 130, 250),
         "white": (245, 245, 255)}


def bulb(colour):
    w, h = 28, 44  # 0.636 : 1
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([9, 0, 18, 9], fill=(70, 80, 70, 255))
    d.ellipse([2, 7, 25, 43], fill=colour + (255,))
    d.ellipse([7, 13, 12, 22], fill=(255, 255, 255, 170))
    return img


def holly(flip):
    w, h = 96, 64  # 1.5 : 1
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for cx, cy, ang in ((30, 30, -25), (62, 28, 25), (46, 44, 90)):
        pts = []
        for i in range(24):
            t = i / 23 * math.pi * 2
            r = 1.0 + 0.12 * math.cos(t * 5)
            x, y = math.cos(t) * 26 * r, math.sin(t) * 10 * r
            a = math.radians(ang)
            pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
        d.polygon(pts, fill=(25, 120, 45, 255), outline=(10, 70, 25, 255))
    for bx, by in ((44, 26), (52, 32), (40, 34)):
        d.ellipse([bx - 6, by - 6, bx + 6, by + 6], fill=(210, 20, 35, 255), outline=(120, 0, 10, 255))
    return img.transpose(Image.FLIP_LEFT_RIGHT) if flip else img


def star(size):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = size / 2
    pts = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        r = size * (0.48 if i % 2 == 0 else 0.12)
        pts.append((c + math.cos(a) * r, c + math.sin(a) * r))
    d.polygon(pts, fill=(255, 250, 220, 255))
    glow = soft_circle(size, (255, 240, 200, 150), 2.0)
    return Image.alpha_composite(glow, img)


def snowcap():
    w = h = 256
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w, h * 0.42], fill=(244, 248, 255, 245))
    for i in range(9):
        x = i * w / 8
        d.ellipse([x - 22, h * 0.2, x + 22, h * 0.42 + 26 + (i % 3) * 18], fill=(236, 242, 255, 240))
    return img


def stripe():
    h = 12
    w = round(h * 42.666668)  # 512
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    for x in range(-h, w + h, 16):
        d.polygon([(x, h), (x + 8, h), (x + 8 + h, 0), (x + h, 0)], fill=(210, 25, 40, 255))
    return img


def xmas(out):
    pics = {}
    for i in range(4):
        pics["flake_%d" % i] = flake(64, i * 15)
    pics["dot"] = soft_circle(32, (255, 255, 255, 255), 1.4)
    for name, c in BULBS.items():
        pics["bulb_" + name] = bulb(c)
    for name, c in BULBS.items():
        pics["glow_" + name] = soft_circle(64, c + (200,), 2.2)
    for name in ("red", "gold", "green"):
        pics["bokeh_" + name] = soft_circle(128, BULBS[name] + (255,), 0.8)
    pics["star"] = star(48)
    pics["holly_left"] = holly(False)
    pics["holly_right"] = holly(True)
    pics["snowcap"] = snowcap()
    pics["stripe"] = stripe()
    assert len(pics) == 23
    for name, img in pics.items():
        save(img, out, "xmas/%s.png" % name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    banner(out)
    letters(out)
    titles(out)
    xmas(out)
    with open(os.path.join(out, "art.stamp"), "w") as fh:
        fh.write("made by make_art.py\n")


if __name__ == "__main__":
    main()
