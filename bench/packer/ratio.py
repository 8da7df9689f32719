#!/usr/bin/env python3
"""apack's compressed sizes, time and peak memory, each file compressed on its own and the sizes added
up, beside raw deflate (zlib -9) and zopfli --deflate, on:

- the project's own level corpus (bench/corpus/levels.py, 100 levels of seed 2024);
- 11 files of a Debian system, their first 65,536 bytes each: the GPL-2 and Apache-2.0 licence texts
  (base-files), stdio.h, string.h and errno.h (libc6-dev), textwrap.py, json/decoder.py, csv.py and
  argparse.py of Python 3.11, the services list (netbase) and /usr/bin/true (coreutils). Files that
  are missing are named and left out; the goal (72,139 bytes for all 11) is judged only when all are
  there;
- with LEVELS_PY=<path of a level generator> set, also its corpus (`<generator> <dir>` writes the
  levels); a path that does not exist is an error.

Every apack stream is also decompressed and compared with its file. Each level asked for gets its own
columns, measured side by side in the same run.

Usage: ratio.py [--levels 1,6,9] [APACK]   (default: level 6 only, build/bin/apack of the repository)
       ratio.py --cut DIR  (only writes the Debian files, cut as above, into DIR)"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, '..', '..'))
GENERATOR = os.path.join(REPO, 'bench', 'corpus', 'levels.py')
GOAL = 72139
CUT = 65536
TIME = '/usr/bin/time'


def python311(name):
    """Python 3.11's standard library file: Debian's, else a pyenv install of 3.11."""
    places = ['/usr/lib/python3.11'] + sorted(glob.glob(os.path.expanduser('~/.pyenv/versions/3.11*/lib/python3.11')))
    for place in places:
        if os.path.isfile(os.path.join(place, name)):
            return os.path.join(place, name)
    return os.path.join(places[0], name)


DEBIAN_FILES = [
    ('GPL-2', '/usr/share/common-licenses/GPL-2', 'base-files'),
    ('Apache-2.0', '/usr/share/common-licenses/Apache-2.0', 'base-files'),
    ('stdio.h', '/usr/include/stdio.h', 'libc6-dev'),
    ('string.h', '/usr/include/string.h', 'libc6-dev'),
    ('errno.h', '/usr/include/errno.h', 'libc6-dev'),
    ('textwrap.py', python311('textwrap.py'), 'python3.11'),
    ('json/decoder.py', python311('json/decoder.py'), 'python3.11'),
    ('csv.py', python311('csv.py'), 'python3.11'),
    ('argparse.py', python311('argparse.py'), 'python3.11'),
    ('services', '/etc/services', 'netbase'),
    ('true', '/usr/bin/true', 'coreutils'),
]


def run_measured(command):
    """Runs a command under GNU time; returns its wall time and its peak resident size (KiB)."""
    start = time.perf_counter()
    result = subprocess.run([TIME, '-f', '%M'] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit('ratio.py: %s failed: %s' % (' '.join(command), result.stderr.strip()))
    return seconds, int(result.stderr.strip().splitlines()[-1])


def apack_size(apack, level, path, work):
    packed, back = os.path.join(work, 'packed.apk'), os.path.join(work, 'back.bin')
    seconds, peak = run_measured([apack, '-%d' % level, path, packed])
    run_measured([apack, '-d', packed, back])
    with open(path, 'rb') as a, open(back, 'rb') as b:
        if a.read() != b.read():
            sys.exit('ratio.py: apack round trip failed on ' + path)
    return os.path.getsize(packed), seconds, peak


def deflate_size(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return len(c.compress(data) + c.flush())


def zopfli_size(path):
    """None when zopfli is not installed: the table shows it as missing, never as a size."""
    if not shutil.which('zopfli'):
        return None
    return len(subprocess.run(['zopfli', '--deflate', '-c', path], check=True, capture_output=True).stdout)


def measure(apack, levels, files, work):
    total = {'files': len(files), 'input': 0, 'zlib': 0, 'zopfli': 0,
             'apack': {level: 0 for level in levels}, 'seconds': {level: 0.0 for level in levels},
             'peak': {level: 0 for level in levels}}
    for path in files:
        with open(path, 'rb') as f:
            data = f.read()
        for level in levels:
            size, seconds, peak = apack_size(apack, level, path, work)
            total['apack'][level] += size
            total['seconds'][level] += seconds
            total['peak'][level] = max(total['peak'][level], peak)
        total['input'] += len(data)
        total['zlib'] += deflate_size(data)
        zopfli = zopfli_size(path)
        total['zopfli'] = None if zopfli is None or total['zopfli'] is None else total['zopfli'] + zopfli
    return total


def generated(work, name, command):
    out = os.path.join(work, name)
    subprocess.run(command + [out], check=True, stdout=subprocess.DEVNULL)
    return sorted(os.path.join(out, n) for n in os.listdir(out))


def cut_debian_files(cut_dir):
    """Writes the first CUT bytes of each Debian file present into cut_dir; returns them and the missing."""
    present, missing = [], []
    for label, path, package in DEBIAN_FILES:
        if not os.path.isfile(path):
            missing.append('%s (%s, package %s)' % (label, path, package))
            continue
        cut = os.path.join(cut_dir, label.replace('/', '_'))
        with open(path, 'rb') as f, open(cut, 'wb') as g:
            g.write(f.read(CUT))
        present.append((label, cut))
    return present, missing


def parse_levels(text):
    try:
        levels = [int(word) for word in text.split(',')]
    except ValueError:
        levels = []
    if not levels or any(level < 1 or level > 9 for level in levels):
        sys.exit('ratio.py: --levels takes levels 1 to 9 separated by commas, e.g. 1,6,9')
    return levels


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == '--cut':
        # The cut files are outside data: inside the source tree they would be taken for sources.
        target = os.path.realpath(args[1])
        if target == REPO or target.startswith(REPO + os.sep):
            sys.exit('ratio.py: --cut %s: the directory is inside the source tree %s; name one outside it'
                     % (args[1], REPO))
        os.makedirs(args[1], exist_ok=True)
        present, missing = cut_debian_files(args[1])
        if missing:
            print('ratio.py: missing: ' + '; '.join(missing), file=sys.stderr)
        print('ratio.py: %d files in %s' % (len(present), args[1]))
        return
    levels = [6]
    if len(args) >= 2 and args[0] == '--levels':
        levels = parse_levels(args[1])
        args = args[2:]
    apack = os.path.abspath(args[0] if args else os.path.join(REPO, 'build', 'bin', 'apack'))
    if not os.access(apack, os.X_OK):
        sys.exit('ratio.py: no apack at %s (build it first, or name it)' % apack)
    if not os.access(TIME, os.X_OK):
        sys.exit('ratio.py: %s is missing (apt-get install time)' % TIME)
    outside = os.environ.get('LEVELS_PY')
    if outside and not os.path.isfile(outside):
        sys.exit('ratio.py: LEVELS_PY names %s, which does not exist' % outside)
    if not shutil.which('zopfli'):
        print('ratio.py: zopfli not found (apt-get install zopfli); its column shows it as missing', file=sys.stderr)
    names = ['-%d' % level for level in levels]

    with tempfile.TemporaryDirectory() as work:
        cut_dir = os.path.join(work, 'debian')
        os.makedirs(cut_dir)
        present, missing = cut_debian_files(cut_dir)

        print('Debian files, first %d bytes each, each compressed on its own:' % CUT)
        print('| file | bytes | ' + ' | '.join('apack %s | time | peak RSS' % name for name in names) + ' |')
        print('|---|---|' + '---|---|---|' * len(levels))
        total = {'input': 0, 'apack': {l: 0 for l in levels}, 'seconds': {l: 0.0 for l in levels}, 'peak': {l: 0 for l in levels}}
        for label, cut in present:
            cells = []
            for level in levels:
                size, seconds, peak = apack_size(apack, level, cut, work)
                total['apack'][level] += size
                total['seconds'][level] += seconds
                total['peak'][level] = max(total['peak'][level], peak)
                cells.append('%s | %.2f s | %.1f MiB' % (f'{size:,}', seconds, peak / 1024))
            total['input'] += os.path.getsize(cut)
            print('| %s | %s | %s |' % (label, f'{os.path.getsize(cut):,}', ' | '.join(cells)))
        print('| all %d | %s | %s |' % (len(present), f"{total['input']:,}", ' | '.join(
            '**%s** | %.2f s | %.1f MiB' % (f"{total['apack'][l]:,}", total['seconds'][l], total['peak'][l] / 1024)
            for l in levels)))
        if missing:
            print('missing, so the goal is not judged: ' + '; '.join(missing))
        else:
            for level, name in zip(levels, names):
                verdict = 'met' if total['apack'][level] < GOAL else 'not met'
                print('goal at %s: below %s bytes for the 11 files: %s (%+d)' % (
                    name, f'{GOAL:,}', verdict, total['apack'][level] - GOAL))

        corpora = [('hand-drawn-style levels (bench/corpus, seed 2024)',
                    generated(work, 'hand', [sys.executable, GENERATOR, '--count', '100']))]
        if outside:
            corpora.append(('LEVELS_PY corpus (%s)' % os.path.basename(outside), generated(work, 'outside', [sys.executable, outside])))
        corpora.append(('the 11 Debian files above', [cut for _, cut in present]))
        print()
        print('| corpus, each file compressed on its own | files | bytes | ' +
              ' | '.join('apack %s | time | peak RSS' % name for name in names) + ' | zlib -9 raw deflate | zopfli --deflate |')
        print('|---|---|---|' + '---|---|---|' * len(levels) + '---|---|')
        for name, files in corpora:
            t = measure(apack, levels, files, work)
            cells = ' | '.join('%s | %.2f s | %.1f MiB' % (f"{t['apack'][l]:,}", t['seconds'][l], t['peak'][l] / 1024)
                               for l in levels)
            print('| %s | %d | %s | %s | %s | %s |' % (
                name, t['files'], f"{t['input']:,}", cells, f"{t['zlib']:,}", (f"{t['zopfli']:,}" if t['zopfli'] is not None else 'missing')))


if __name__ == '__main__':
    main()
