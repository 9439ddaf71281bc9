#!/usr/bin/env python3
"""Writes menu/src/weapons/wmodstable.cpp: the weapon parts tables.

The 85 weapons (hash, name), the slot kinds, the Duke 1922's slots and its
first three game builds are the game's; every other row is a small synthetic
set in the same layout (not the game's data), hashed from made-up names.
"""
import sys

def joaat(s):
    h = 0
    for c in s.lower().encode():
        h = (h + c) & 0xFFFFFFFF
        h = (h + (h << 10)) & 0xFFFFFFFF
        h ^= h >> 6
    h = (h + (h << 3)) & 0xFFFFFFFF
    h ^= h >> 11
    h = (h + (h << 15)) & 0xFFFFFFFF
    return h

WEAPONS = """D20C3144 AdB FRA; D1882243 AdB M350; 78F78BAD AdB PD-90; A856495A Aluminum Bat; A13BCF8E Assault Rifle (Story Version); 29E48687 Baseball Bat; 665A20B5 Basketball; 8D6185FC Bushcraft Knife; 5EA6E528 BZI Vatra; 4969611C Combat Knife; 3B209582 Deever Tech DSG; 7115D13A Deever Tech GLR40; EC26DA4A Diving Knife; 63701876 Duke 1922; 298D4E30 Duke 556; 63900E61 Duke Mustang .357; B77A8708 Easter Egg; BB98E9A9 EDC Knife; F6F083A9 Fairview FF-50; 2F824957 Fairview FF-SR; 29EB8AE0 Fairview Kalinga .50; 1F1A340C Fillet Knife; 82ACE2D4 Flash Grenade; 300AEA9F Football; 73C0E6BD Fortune & Son Gorse 425; 13A8DC79 Fortune & Son Laird 350; F238661C Fortune & Son Moreland 850; C24E18BF Frag Grenade; 2E40179C Girardi AZ1200; B46F4EFE Girardi ES18; 362C337E Girardi ES9; A4C51AAE Girardi Super400; 218CBD7D Girardi Verro; 0208AC5F Golf Club (Driver); 2B14D923 Golf Club (Iron); 74FBF8D2 Golf Club (Mini Putter); 1D1EABBB Golf Club (Putter); 6D3C24F6 Golf Club (Wedge); 8A47693C Goodwin Comshot 12; F2FB85F4 Goodwin LMG 6; 1FEF3CBD Hauners H-AT; 5DDF8E20 Hauners H-AT (Story Version); B0942FB7 Hawk & Little .38; E685E32F Hawk & Little Mediator; 796A1F2A Hawk & Little Morgan; 9A605B86 Hillinger Boomer; 1CDD313E Hillinger Heathen; ACBF3E81 Hillinger M306; CF339C0D Hillinger M306 TMR; 6B992EEE Hunting Knife; 5875B5DC Klose K17; 58A6DAA2 Klose K17 MCD; 01B42DD9 Kozlov Hind; 62315124 Kozlov KVGA-12; 5DD5E66D Kozlov KZ-59; 6EE185AC Mason & Keen Longshot; DD26FA33 Mason & Keen Shortstraw; 9BFBEA47 Mini Football; 517AB3F0 Molotov; 7F0243FE Pistol (Story Version); 25DCBACC Pool Cue; 9FCAD864 Schlamm DRX; 42A2194A Schlamm DW-9; A96D4140 Scorpio Akulus; A0F6D6A7 Scorpio Nipper .38; E33BF980 Shotgun (Story Version); 3A7F4DE1 Shrewsbury Drifter; F6A49C8C Shrewsbury Hobo; 3DB03763 Shrewsbury SM-69; C4E9D4ED Shrewsbury SMS-01; 25EAE03C Sticky Bomb; A17B7528 Survival Knife; 3DEF9F33 Switchblade; 7B806ACE Tennis Racket; 7834603F Unnamed Throwable; C35C9BF1 Volleyball; B371B958 Vom Feuer VF-G1; 9B877501 Vom Feuer VF5; EDDA1BF8 Vom Feuer VF5C; 48281305 Wheee Disc; 241C85A2 Wortham W-10; 77080F3E Wortham W-14; 5694B416 Wortham W-22; 40C2BFB8 Wortham WCR1; 817F229B Zhang Wu Type 9"""
WEAPONS = [(int(p.split(" ", 1)[0], 16), p.split(" ", 1)[1]) for p in (x.strip() for x in WEAPONS.split(";"))]
assert len(WEAPONS) == 85

ONE_SLOT = {"Aluminum Bat", "Baseball Bat", "Basketball", "Bushcraft Knife", "Combat Knife", "Diving Knife",
            "Easter Egg", "EDC Knife", "Fillet Knife", "Flash Grenade", "Football", "Frag Grenade",
            "Golf Club (Driver)", "Golf Club (Iron)", "Golf Club (Mini Putter)", "Golf Club (Putter)",
            "Golf Club (Wedge)", "Hunting Knife", "Mini Football", "Molotov", "Pool Cue", "Sticky Bomb",
            "Survival Knife", "Switchblade", "Tennis Racket", "Unnamed Throwable", "Volleyball", "Wheee Disc"}
# The base slots the unique variants name (the weapon catalogue's variant rows).
VARIANT_BASE = {0x63701876: 0x5EA59A44}

FRAME, HANDGUARD, BARREL, STOCK, RAIL, FOREGRIP, OPTIC, MUZZLE, MAG, GRIP, PGRIP, FOREND = range(12)
COLOURS = ["Amber", "Beige", "Black", "Blue", "Bronze", "Brown", "Burnt Orange", "Charcoal", "Copper", "Crimson",
           "Cyan", "Dark Brown", "Dark Gray", "Dark Green", "Forest Green", "Gold", "Gray", "Green", "Hot Pink",
           "Indigo", "Khaki", "Light Gray", "Lime", "Magenta", "Maroon", "Mint", "Navy", "Olive Drab", "Orange",
           "Pink", "Plum", "Purple", "Red", "Rose", "Royal Blue", "Sage", "Silver", "Sky Blue", "Slate", "Steel Blue",
           "Tan", "Teal", "Turquoise", "White", "Yellow"]

# Palettes: (name, finishes as (name or "", colour name or None)).
PALETTES = []
for p in range(13):
    if p == 5:  # Details colours: named, unnamed with a colour, one without
        fin = [("Gunmetal", None), ("Polished Brass", None), ("", "Black"), ("", "Red"), ("", None), ("", "Olive Drab")]
    elif p == 6:  # named camo patterns
        fin = [("Woodland", None), ("Tiger Stripe", None), ("Digital", None), ("Urban", None), ("Desert", None)]
    elif p == 12:  # named stains
        fin = [("Walnut", None), ("Cherry", None), ("Ebony", None), ("Natural", None)]
    else:
        fin = [("", COLOURS[(p * 3 + i) % 45]) for i in range(3)] + [("Matte Black", None), ("", None)]
    PALETTES.append(fin)

def opt(name, h=0, a=0, r=0, stock=False, needs=0, gives=0, hash_=None):
    return dict(name=name, h=h, a=a, r=r, stock=stock, needs=needs, gives=gives, hash=hash_)

def bit(*b):
    v = 0
    for x in b:
        v |= 1 << x
    return v

# Slots per weapon: (kind, options or palette index, slot hash or None).
def duke():
    unnamed = lambda n, first=None: [opt("", hash_=(first.get(i) if first else None)) for i in range(n)]
    return [
        (0, [opt("Standard", stock=True), opt("Heavy", h=-3, r=3)], 0x907F4F9E),
        (29, [opt("Standard", stock=True), opt("Tactical", gives=bit(FRAME))], 0xA0372EEC),
        (2, [opt("Standard Wood", stock=True), opt("Modern Polymer"), opt("Modern Wood"), opt("Standard Polymer")], 0x2C3AF0A6),
        (31, [opt("Standard", stock=True), opt("Modern")], 0x9A1D5E21),
        (4, [opt("Standard", stock=True), opt("Night Glow")], 0xB3C6027A),
        (5, [opt("Brighthour Compact", h=-2, needs=bit(FRAME)), opt("Convert Compact", h=-3, needs=bit(FRAME))], 0xC81B0D17),
        (6, [opt("8-Round", stock=True), opt("10-Round", h=-3), opt("15-Round", h=-4)], 0xC5B5BC6F),
        (30, [opt("Standard", stock=True), opt("Flared")], 0xD48E6F13),
        (7, [opt("Aftermath Suppressor", h=-3, a=2, r=-3), opt("Deever Tech Suppressor", h=-2, a=1, r=-2),
             opt("Duke Compensator", h=-1, a=2), opt("Fugazi Compensator", a=2, r=-1), opt("Muzzle Brake", h=-1, a=1),
             opt("Thread Cap")], 0xF7503AE7),
        (10, 6, 0x06FF21B4),
        (11, unnamed(3), 0xE52C5697),
        (14, 5, 0x197D1EB0),
        (17, [opt("Coatrez Gloss"), opt("Polymer Dye"), opt("Cerakote Satin"), opt("Hydro Dip"), opt("Powder Coat")], 0xC312A58A),
        (23, 12, 0x8CF182E6),
        (24, unnamed(12, {4: 0x60DDAD06}), 0x0F64ECC0),
    ]

def adb_fra():
    return [
        (0, [opt("Standard", stock=True), opt("Long", h=-2, r=4, hash_=0x3ADA1B5B)], 0x866A777A),
        (9, [opt("Folding", h=2, a=-1, gives=bit(STOCK)), opt("Fixed", a=1, gives=bit(STOCK))], 0x565486D5),
        (8, [opt("Holo Sight", a=2, needs=bit(STOCK)), opt("Scope", a=3, h=-2, r=2, needs=bit(STOCK))], None),
        (20, 0, None),
        (24, [opt(""), opt("")], None),
    ]

def gun(i):
    return [
        (0, [opt("Standard", stock=True), opt("Heavy", h=-2, r=2)], None),
        (7, [opt("Suppressor", h=-1, a=1, r=-1), opt("Compensator", a=2, h=-1)], None),
        (20 if i % 2 else 22, (i % 11) if (i % 11) not in (5, 6) else 1, None),
    ]

def one_slot():
    return [(24, [opt(""), opt(""), opt("")], None)]

weapon_rows, slot_rows, part_rows = [], [], []
for i, (wh, name) in enumerate(WEAPONS):
    if wh == 0x63701876:
        slots, base, std = duke(), 0x5EA59A44, 0x3CA840BD
    elif wh == 0xD20C3144:
        slots, base, std = adb_fra(), joaat("synthetic base slot AdB FRA"), 0x6B9F99FB
    elif name in ONE_SLOT:
        slots, base, std = one_slot(), 0xE6CE4F36, joaat("synthetic standard base " + name)
    else:
        slots, base, std = gun(i), joaat("synthetic base slot " + name), joaat("synthetic standard base " + name)
    first = len(slot_rows)
    for k, (kind, body, sh) in enumerate(slots):
        region = kind in (10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28)
        sh = sh if sh is not None else joaat("synthetic slot %s %d" % (name, k))
        if isinstance(body, int):
            slot_rows.append((sh, kind, region, len(part_rows), 0, body))
        else:
            fo = len(part_rows)
            for n, o in enumerate(body):
                ph = o["hash"] if o["hash"] is not None else joaat("synthetic part %s %d %d" % (name, k, n))
                part_rows.append((ph, o["h"], o["a"], o["r"], 1 if o["stock"] else 0, o["needs"], o["gives"], o["name"]))
            slot_rows.append((sh, kind, region, fo, len(body), -1))
    weapon_rows.append((wh, base, std, first, len(slots), name))

palettes, finishes, colour_rows = [], [], []
for p, fin in enumerate(PALETTES):
    ff = len(finishes)
    for n, (fname, colour) in enumerate(fin):
        fh = joaat("synthetic finish %d %d" % (p, n))
        finishes.append((fh, fname))
        if not fname and colour:
            colour_rows.append((fh, COLOURS.index(colour)))
    palettes.append((joaat("synthetic palette %d" % p), ff, len(fin)))
colour_rows.sort()

def slot_of(wh, kind):
    w = [r for r in weapon_rows if r[0] == wh][0]
    for s in range(w[3], w[3] + w[4]):
        if slot_rows[s][1] == kind:
            return s
    raise KeyError(kind)

def option(slot, label):
    sh, kind, region, fo, oc, pal = slot_rows[slot]
    for o in range(fo, fo + oc):
        if part_rows[o][7] == label:
            return part_rows[o][0]
    raise KeyError(label)

DUKE = 0x63701876
def item(wh, kind, label=None, index=None):
    s = slot_of(wh, kind)
    ph = slot_rows_opt(s, index) if index is not None else option(s, label)
    return (slot_rows[s][0], ph)

def slot_rows_opt(s, index):
    return part_rows[slot_rows[s][3] + index][0]

def pal_item(wh, kind, index):
    s = slot_of(wh, kind)
    p = palettes[slot_rows[s][5]]
    return (slot_rows[s][0], finishes[p[1] + index][0])

BUILDS = [
    (0xD20C3144, [pal_item(0xD20C3144, 20, 2)]),  # finish only
    (0xD20C3144, [item(0xD20C3144, 0, "Long"), item(0xD20C3144, 9, "Fixed"), item(0xD20C3144, 8, "Scope")]),
    (0xD1882243, [item(0xD1882243, 7, "Suppressor")]),
    (DUKE, [item(DUKE, 24, index=4), item(DUKE, 2, "Modern Polymer"), item(DUKE, 31, "Modern"),
            item(DUKE, 4, "Night Glow"), item(DUKE, 7, "Aftermath Suppressor")]),
    (DUKE, [item(DUKE, 2, "Modern Polymer"), item(DUKE, 0, "Heavy"), item(DUKE, 31, "Modern"), item(DUKE, 29, "Tactical"),
            item(DUKE, 4, "Night Glow"), item(DUKE, 30, "Flared"), item(DUKE, 7, "Thread Cap")]),
    (DUKE, [item(DUKE, 2, "Modern Polymer"), item(DUKE, 31, "Modern"), item(DUKE, 29, "Tactical"), item(DUKE, 4, "Night Glow")]),
]
build_rows, build_items = [], []
for wh, items in BUILDS:
    wi = [r[0] for r in weapon_rows].index(wh)
    items = sorted(items)
    build_rows.append((wi, len(build_items), len(items)))
    build_items.extend(items)
assert [b[0] for b in build_rows] == sorted(b[0] for b in build_rows)

ABOUT = {
    0x63701876: ("Heavy Pistol", "Duke", ".45 Cal", "Semi-Auto", 48, 55, 80, 46, 8, 100, 40, 250),
    0xD20C3144: ("Battle Rifle", "Armurerie de Belgique", "7.62×51mm", "Full Auto", 50, 58, 53, 69, 20, 300, 26, 250),
    0x29E48687: ("", "", "", "", 0, 0, 0, 0, 0, 0, 70, 20),
    0x0208AC5F: ("", "", "", "", 0, 0, 0, 0, 0, 0, 45, 1.6),
}

def c(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'

out = []
w = out.append
w("// The weapon parts tables. The 85 weapons (hash and name), the Duke 1922's")
w("// slots and parts and its first three game builds are the game's; every")
w("// other row is a small SYNTHETIC set in the same layout, not the game's data.")
w("// Written by tools/gen_wmods_table.py; the stand-in keeps its own copy.")
w('#include "weapons/wmods.h"')
w("")
w("namespace wmods {")
w("")
w("const WeaponRow kWeaponRows[kWeaponRowCount] = {")
for wh, base, std, first, count, name in weapon_rows:
    w("    {0x%08X, 0x%08X, 0x%08X, %d, %d},  // %s" % (wh, base, std, first, count, name))
w("};")
w("")
w("const SlotRow kSlotRows[] = {")
for sh, kind, region, fo, oc, pal in slot_rows:
    w("    {0x%08X, %d, %s, %d, %d, %d}," % (sh, kind, "true" if region else "false", fo, oc, pal))
w("};")
w("const size_t kSlotRowCount = sizeof(kSlotRows) / sizeof(kSlotRows[0]);")
w("")
w("const PartRow kPartRows[] = {")
for ph, h, a, r, fl, needs, gives, name in part_rows:
    w("    {0x%08X, %d, %d, %d, %d, 0x%04X, 0x%04X, %s}," % (ph, h, a, r, fl, needs, gives, c(name)))
w("};")
w("const size_t kPartRowCount = sizeof(kPartRows) / sizeof(kPartRows[0]);")
w("")
w("const Palette kPalettes[kPaletteCount] = {")
for ph, ff, fc in palettes:
    w("    {0x%08X, %d, %d}," % (ph, ff, fc))
w("};")
w("")
w("const FinishRow kFinishRows[] = {")
for fh, name in finishes:
    w("    {0x%08X, %s}," % (fh, c(name)))
w("};")
w("const size_t kFinishRowCount = sizeof(kFinishRows) / sizeof(kFinishRows[0]);")
w("")
w("const ColourRow kColourRows[] = {")
for fh, ci in colour_rows:
    w("    {0x%08X, %d},  // %s" % (fh, ci, COLOURS[ci]))
w("};")
w("const size_t kColourRowCount = sizeof(kColourRows) / sizeof(kColourRows[0]);")
w("")
w("const AboutRow kAboutRows[kWeaponRowCount] = {")
for wh, base, std, first, count, name in weapon_rows:
    a = ABOUT.get(wh, ("", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0))
    w("    {%s, %s, %s, %s, %d, %d, %d, %d, %d, %d, %.1ff, %.1ff},  // %s" % (c(a[0]), c(a[1]), c(a[2]), c(a[3]), *a[4:10], a[10], a[11], name))
w("};")
w("")
w("const BuildRow kBuildRows[] = {")
for wi, fi, ic in build_rows:
    w("    {%d, %d, %d},  // %s" % (wi, fi, ic, weapon_rows[wi][5]))
w("};")
w("const size_t kBuildRowCount = sizeof(kBuildRows) / sizeof(kBuildRows[0]);")
w("")
w("const BuildItem kBuildItems[] = {")
for sh, ph in build_items:
    w("    {0x%08X, 0x%08X}," % (sh, ph))
w("};")
w("const size_t kBuildItemCount = sizeof(kBuildItems) / sizeof(kBuildItems[0]);")
w("")
w("}  // namespace wmods")
open(sys.argv[1], "w").write("\n".join(out) + "\n")
