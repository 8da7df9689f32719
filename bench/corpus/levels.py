#!/usr/bin/env python3
"""The project's own level corpus: levels as people draw them, made from a seed, so every run and every
machine gets the same files.

Usage: levels.py OUTDIR [COUNT [SEED]]   (default 100 levels, seed 2024)
Writes OUTDIR/h0001.lev ... one level each, lines ending in CR LF."""
import os
import random
import sys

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


def main():
    if len(sys.argv) < 2 or len(sys.argv) > 4:
        sys.exit('usage: levels.py OUTDIR [COUNT [SEED]]')
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 2024
    write_hand_drawn(sys.argv[1], count, seed)


if __name__ == '__main__':
    main()
