#!/usr/bin/env python3
"""Compressed sizes of apack beside raw deflate (zlib -9) and zopfli --deflate, each file compressed on
its own and the sizes added up, on three corpora: the level corpus of ../shared/levels.py, a corpus of
hand-drawn-looking levels made here from a fixed seed, and a few of the project's own source files.
Every apack stream is also decompressed and compared with its file.

Usage: ratio.py [APACK]   (default: build/bin/apack of the repository)
Environment: LEVELS_PY overrides the path of levels.py."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
LEVELS_PY = os.environ.get('LEVELS_PY', os.path.join(REPO, '..', 'shared', 'levels.py'))

NAMES = ['Cellar', 'Attic', 'Maze', 'Corner', 'Garden', 'Harbour', 'Mill', 'Vault', 'Tower', 'Crossing',
         'Alley', 'Court', 'Bridge', 'Stairs', 'Loft', 'Depot', 'Yard', 'Hall', 'Gate', 'Well']


def hand_drawn_level(rng, number):
    """A level as people draw them: an irregular room whose wall hugs the floor, blank outside, goals
    in a cluster, boxes spread out, the odd box already on a goal, and a title line."""
    h, w = rng.randint(7, 14), rng.randint(8, 19)
    floor = set()
    for _ in range(rng.randint(2, 5)):                      # overlapping rooms and corridors
        y0, x0 = rng.randint(1, h - 3), rng.randint(1, w - 3)
        y1, x1 = min(h - 2, y0 + rng.randint(0, 4)), min(w - 2, x0 + rng.randint(1, 7))
        floor |= {(y, x) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}
    y, x = rng.choice(sorted(floor))
    for _ in range(rng.randint(5, 25)):                     # a winding passage
        dy, dx = rng.choice([(0, 1), (0, -1), (1, 0), (-1, 0)])
        if 1 <= y + dy <= h - 2 and 1 <= x + dx <= w - 2:
            y, x = y + dy, x + dx
            floor.add((y, x))
    cells = sorted(floor)
    for cell in rng.sample(cells, len(cells) // 12):        # pillars
        floor.discard(cell)
    grid = [[' '] * w for _ in range(h)]
    for yy in range(h):
        for xx in range(w):
            if (yy, xx) in floor:
                grid[yy][xx] = ' '
            elif any((yy + a, xx + b) in floor for a in (-1, 0, 1) for b in (-1, 0, 1)):
                grid[yy][xx] = '#'
    cells = sorted(floor)
    k = max(1, min(len(cells) // 5, rng.randint(2, 8)))
    gy, gx = rng.choice(cells)
    goals = sorted(cells, key=lambda c: (abs(c[0] - gy) + abs(c[1] - gx), c))[:k]
    rest = [c for c in cells if c not in goals]
    boxes = rng.sample(rest, min(k, len(rest)))
    for c in goals:
        grid[c[0]][c[1]] = '.'
    for i, c in enumerate(boxes):
        grid[c[0]][c[1]] = '$'
    if rng.random() < 0.3:                                   # one box starts on its goal
        c = goals[0]
        grid[c[0]][c[1]] = '*'
    free = [c for c in cells if grid[c[0]][c[1]] in ' .']
    if free:
        c = rng.choice(free)
        grid[c[0]][c[1]] = '+' if grid[c[0]][c[1]] == '.' else '@'
    rows = [''.join(r).rstrip() for r in grid]
    rows = [r for r in rows if r.strip()]
    indent = min(len(r) - len(r.lstrip()) for r in rows)
    rows = [r[indent:] for r in rows]
    title = '; %d %s' % (number, rng.choice(NAMES)) if rng.random() < 0.8 else '; %d' % number
    lines = [title, ''] + rows if rng.random() < 0.5 else rows + ['', title]
    return ('\r\n'.join(lines) + '\r\n').encode()


def write_hand_drawn(out, count=100, seed=2024):
    rng = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    for n in range(1, count + 1):
        with open(os.path.join(out, 'h%04d.lev' % n), 'wb') as f:
            f.write(hand_drawn_level(rng, n))


def project_sources():
    """The project's own source files of 1 to 64 KiB in the packer and support folders."""
    found = []
    for folder in ('packer', 'support', 'support/platform', 'tests/packer'):
        path = os.path.join(REPO, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            if os.path.isfile(full) and 1024 <= os.path.getsize(full) <= 65536 and name.endswith(('.cpp', '.h')):
                found.append(full)
    return found


def apack_size(apack, path, work):
    packed, back = os.path.join(work, 'packed.apk'), os.path.join(work, 'back.bin')
    subprocess.run([apack, path, packed], check=True)
    subprocess.run([apack, '-d', packed, back], check=True)
    with open(path, 'rb') as a, open(back, 'rb') as b:
        if a.read() != b.read():
            sys.exit('apack round trip failed on ' + path)
    return os.path.getsize(packed)


def deflate_size(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return len(c.compress(data) + c.flush())


def zopfli_size(path):
    return len(subprocess.run(['zopfli', '--deflate', '-c', path], check=True, capture_output=True).stdout)


def measure(apack, files, work):
    total = {'files': len(files), 'input': 0, 'apack': 0, 'zlib': 0, 'zopfli': 0}
    for path in files:
        with open(path, 'rb') as f:
            data = f.read()
        total['input'] += len(data)
        total['apack'] += apack_size(apack, path, work)
        total['zlib'] += deflate_size(data)
        total['zopfli'] += zopfli_size(path) if shutil.which('zopfli') else 0
    return total


def main():
    apack = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, 'build', 'bin', 'apack')
    if not shutil.which('zopfli'):
        print('zopfli not found (apt-get install zopfli); its column shows 0', file=sys.stderr)
    with tempfile.TemporaryDirectory() as work:
        levels, hand = os.path.join(work, 'levels'), os.path.join(work, 'hand')
        subprocess.run([sys.executable, LEVELS_PY, levels], check=True)
        write_hand_drawn(hand)
        corpora = [
            ('levels.py corpus', sorted(os.path.join(levels, n) for n in os.listdir(levels))),
            ('hand-drawn levels', sorted(os.path.join(hand, n) for n in os.listdir(hand))),
            ('project sources', project_sources()),
        ]
        print('%-18s %6s %9s %9s %9s %9s' % ('corpus', 'files', 'input', 'apack', 'zlib -9', 'zopfli'))
        for name, files in corpora:
            t = measure(apack, files, work)
            print('%-18s %6d %9d %9d %9d %9d' % (name, t['files'], t['input'], t['apack'], t['zlib'], t['zopfli']))


if __name__ == '__main__':
    main()
