#!/usr/bin/env python3
"""Writes a level pack of small levels for the splitter benchmark, with CR LF line ends:
titles of both kinds, comment lines, trailing spaces and, one level in 250, a level too big to keep.
Usage: makepack.py COUNT [SEED] > pack.txt (seed 2718 by default, so every run gets the same pack).
With --filler BYTES, a level of filler rows follows, large enough to bring the pack to that size:
it is too big, so it is read through and reported but never written."""
import random, sys

def level(rng, n):
    too_big = n % 250 == 0
    h = rng.randint(19, 24) if too_big else rng.randint(4, 12)
    w = rng.randint(5, 18)
    rows = []
    for y in range(h):
        if y in (0, h - 1):
            row = '#' * w
        else:
            inner = ''.join(rng.choice('    #$.@') for _ in range(w - 2))
            row = '#' + inner + '#'
        lead = ' ' * rng.choice((0, 0, 0, 1, 2))
        trail = ' ' * rng.choice((0, 0, 1, 3))
        rows.append(lead + row + trail)
    head = []
    if rng.random() < 0.1:
        head.append('; comment before level %d' % n)
    kind = rng.random()
    if kind < 0.5:
        head.append(';  Level %d' % n)
    elif kind < 0.85:
        head.append("'Level %d'" % n)
    return head + rows + ['']

def main():
    args = sys.argv[1:]
    filler = 0
    if args and args[0] == '--filler':
        filler, args = int(args[1]), args[2:]
    count = int(args[0])
    rng = random.Random(int(args[1]) if len(args) > 1 else 2718)
    out = sys.stdout.buffer
    size = 0
    for n in range(1, count + 1):
        data = ('\r\n'.join(level(rng, n)) + '\r\n').encode()
        out.write(data)
        size += len(data)
    if filler > size:
        row = ('#' + ' $.' * 80 + '#\r\n').encode()
        out.write(b'; filler\r\n')
        size += 10
        whole = (filler - size) // len(row)
        block = row * 4096
        for _ in range(whole // 4096):
            out.write(block)
        out.write(row * (whole % 4096))
        size += whole * len(row)
        out.write(b'#' * max(0, filler - size))

main()
