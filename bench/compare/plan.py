#!/usr/bin/env python3
"""Plans a VLX image the way the image builder lays it out, for the benchmark's copy floor.
Usage: plan.py BUILD.LST HEADER PLAN: reads the build list (CR LF, "/" comments, "\" paths), writes
the image header (magic, count, directory in name order) to HEADER and one "offset path" line per
file, in name order, to PLAN."""
import os, struct, sys

Step, Bank = 16, 16384

def packed_name(path):
    cut = max(path.rfind("\\"), path.rfind(":")) + 1
    rest = path[cut:]
    dot = rest.find(".")
    base, ext = (rest, "") if dot < 0 else (rest[:dot], rest[dot:])
    name = base[:8].upper().ljust(8) + ext[:4].upper().ljust(4)
    return name.encode("latin-1")

lines = open(sys.argv[1], "rb").read().decode("latin-1").replace("\r\n", "\n").split("\n")
paths = [l for l in lines if l and not l.startswith("/")]
entries = []
cursor = 8 + 18 * len(paths)
for path in paths:
    size = os.path.getsize(path.replace("\\", "/"))
    cursor = (cursor // Step + 1) * Step
    if cursor % Bank + (size & 0xFFFF) > Bank:
        cursor = (cursor // Bank + 1) * Bank
    entries.append((packed_name(path), cursor, size, path.replace("\\", "/")))
    cursor += size
entries.sort(key=lambda e: e[0])  # stable: equal names keep list order
with open(sys.argv[2], "wb") as f:
    f.write(b"MFS\0" + struct.pack("<i", len(entries)))
    for name, offset, size, _ in entries:
        f.write(name + struct.pack("<iH", offset, size & 0xFFFF))
with open(sys.argv[3], "w") as f:
    f.write("".join("%d %s\n" % (offset, path) for _, offset, _, path in entries))
