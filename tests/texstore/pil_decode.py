#!/usr/bin/env python3
# Decodes raw BC1 or BC7 blocks with Pillow's BCn decoder: pil_decode.py 1|7 blocks_per_row rows in out
import sys
from PIL import Image

kind, per_row, rows = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
data = open(sys.argv[4], "rb").read()
image = Image.frombytes("RGBA", (4 * per_row, 4 * rows), data, "bcn", (kind,))
open(sys.argv[5], "wb").write(image.tobytes())
