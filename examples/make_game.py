#!/usr/bin/env python3
"""The demo pipeline of examples/demo.sh in memory, with the vlxtools package: split the level pack
into level files, compress and join them, build the data image from the build list with the joined
levels in it, patch the image into the game binary at $2000 and copy the binary's first 8 KiB.
Writes the same files as demo.sh (levels/*.lev, levels/LEVELS.TSR, DATA.VLX, GAME.BIN, HEAD.BIN).

Usage: examples/make_game.py [OUT_DIR] (default demo-out)."""

import sys
from pathlib import Path

from vlxtools import image, levels

here = Path(__file__).resolve().parent
out = Path(sys.argv[1] if len(sys.argv) > 1 else "demo-out")
(out / "levels").mkdir(parents=True, exist_ok=True)

carved = levels.carve((here / "levels.txt").read_bytes())
for number in carved.too_big:
    print(f"level {number} has more than 18 rows: no level file")
joined = levels.merge(carved.levels)

# The build list as vlxbuild reads it in the example data, the joined levels taken from memory.
data = image.build_list(here / "data/BUILD.LST", here / "data", files={"levels\\LEVELS.TSR": joined})
game = image.patch((here / "GAME.BIN").read_bytes(), 0x2000, data)

for level in carved.levels:
    (out / "levels" / level.name).write_bytes(level.data)
(out / "levels/LEVELS.TSR").write_bytes(joined)
(out / "DATA.VLX").write_bytes(data)
(out / "GAME.BIN").write_bytes(game)
(out / "HEAD.BIN").write_bytes(game[:8192])
print(f"{len(carved.levels)} levels, image of {len(data)} bytes with {len(image.Image.from_bytes(data))} files, in {out}")
