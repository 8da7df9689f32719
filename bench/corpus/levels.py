#!/usr/bin/env python3
"""The project's level corpus: small grid-puzzle levels drawn the way people draw them, one level a
file, named and laid out as lvlcarve writes them (00000001.lev, ...; CR LF line ends). The corpus
depends only on the seed and the count, so every run on every machine writes the same bytes.

Usage: python3 bench/corpus/levels.py [--seed N] [--count M] OUTDIR
  --seed N   the random seed (default 2024)
  --count M  the number of levels (default 300)
OUTDIR is created if missing; files already in it with the same names are overwritten.

Importable as well: write_corpus(outdir, count, seed) and level(rng, number)."""
import argparse
import os
import random

DefaultSeed = 2024
DefaultCount = 300

NAMES = ['Cellar', 'Attic', 'Maze', 'Corner', 'Garden', 'Harbour', 'Mill', 'Vault', 'Tower', 'Crossing',
         'Alley', 'Court', 'Bridge', 'Stairs', 'Loft', 'Depot', 'Yard', 'Hall', 'Gate', 'Well']


def level(rng, number):
    """One level file's bytes: an irregular room whose wall hugs the floor, blank outside, goals in a
    cluster, boxes spread out, the odd box already on a goal, and a title line before or after."""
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
            if (yy, xx) not in floor and any((yy + a, xx + b) in floor for a in (-1, 0, 1) for b in (-1, 0, 1)):
                grid[yy][xx] = '#'
    cells = sorted(floor)
    k = max(1, min(len(cells) // 5, rng.randint(2, 8)))
    gy, gx = rng.choice(cells)
    goals = sorted(cells, key=lambda c: (abs(c[0] - gy) + abs(c[1] - gx), c))[:k]
    rest = [c for c in cells if c not in goals]
    for c in goals:
        grid[c[0]][c[1]] = '.'
    for c in rng.sample(rest, min(k, len(rest))):
        grid[c[0]][c[1]] = '$'
    if rng.random() < 0.3:                                   # one box starts on its goal
        grid[goals[0][0]][goals[0][1]] = '*'
    free = [c for c in cells if grid[c[0]][c[1]] in ' .']
    if free:
        c = rng.choice(free)
        grid[c[0]][c[1]] = '+' if grid[c[0]][c[1]] == '.' else '@'
    rows = [r for r in (''.join(r).rstrip() for r in grid) if r.strip()]
    indent = min(len(r) - len(r.lstrip()) for r in rows)
    rows = [r[indent:] for r in rows]
    title = '; %d %s' % (number, rng.choice(NAMES)) if rng.random() < 0.8 else '; %d' % number
    lines = [title, ''] + rows if rng.random() < 0.5 else rows + ['', title]
    return ('\r\n'.join(lines) + '\r\n').encode()


def write_corpus(outdir, count=DefaultCount, seed=DefaultSeed):
    """Writes levels 1 to count into outdir and returns their paths in order."""
    rng = random.Random(seed)
    os.makedirs(outdir, exist_ok=True)
    paths = []
    for n in range(1, count + 1):
        path = os.path.join(outdir, '%08d.lev' % n)
        with open(path, 'wb') as f:
            f.write(level(rng, n))
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser(description='Writes the project\'s seeded level corpus.')
    parser.add_argument('--seed', type=int, default=DefaultSeed)
    parser.add_argument('--count', type=int, default=DefaultCount)
    parser.add_argument('outdir')
    args = parser.parse_args()
    if args.count < 0:
        parser.error('--count must not be negative')
    write_corpus(args.outdir, args.count, args.seed)


if __name__ == '__main__':
    main()
