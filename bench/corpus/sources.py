#!/usr/bin/env python3
"""A pinned text corpus: the project's own C++ sources of 1 to 64 KiB in packer/, support/,
support/platform/ and tests/packer/ as they stood at one fixed commit, so that a benchmark on
"source text" measures the same bytes after every later change. The files come from the
repository's history (git), not from the working tree.

Usage: python3 bench/corpus/sources.py [--commit REV] OUTDIR
  --commit REV  the commit to take the files from (default: the pin below)
OUTDIR gets one file per source, named by its path with "/" turned into "_"
(support_platform_posix_io.cpp); it is created if missing.

Importable as well: write_corpus(outdir, commit) returns the written paths in name order.
A clone without that commit (a shallow one) ends with one line on standard error."""
import argparse
import os
import subprocess
import sys

PinnedCommit = '44d857d'  # 36 files, 118,997 bytes
Folders = ('packer', 'support', 'support/platform', 'tests/packer')
MinSize, MaxSize = 1024, 65536

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))


def git(*args):
    return subprocess.run(['git', '-C', REPO, *args], check=True, capture_output=True).stdout


def write_corpus(outdir, commit=PinnedCommit):
    try:
        git('cat-file', '-e', commit + '^{commit}')
    except (subprocess.CalledProcessError, FileNotFoundError):
        sys.exit('sources.py: commit %s is not in %s (a shallow clone? git fetch --unshallow)' % (commit, REPO))
    os.makedirs(outdir, exist_ok=True)
    paths = []
    # ls-tree -l: "<mode> blob <object> <size>\t<path>", one entry a line, files of the folder only.
    for folder in Folders:
        for entry in git('ls-tree', '-l', commit, folder + '/').decode().splitlines():
            meta, path = entry.split('\t', 1)
            kind, size = meta.split()[1], meta.split()[3]
            if kind != 'blob' or not path.endswith(('.cpp', '.h')) or not MinSize <= int(size) <= MaxSize:
                continue
            target = os.path.join(outdir, path.replace('/', '_'))
            with open(target, 'wb') as f:
                f.write(git('show', '%s:%s' % (commit, path)))
            paths.append(target)
    return sorted(paths)


def main():
    parser = argparse.ArgumentParser(description='Writes the pinned source-text corpus.')
    parser.add_argument('--commit', default=PinnedCommit)
    parser.add_argument('outdir')
    args = parser.parse_args()
    write_corpus(args.outdir, args.commit)


if __name__ == '__main__':
    main()
