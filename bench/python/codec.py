#!/usr/bin/python3
"""The Python package's codec against the apack program: vlxtools.apack.compress at the default
level and decompress, in process and on bytes in memory, beside `apack -6 -c -` and `apack -d -c -`
run on a pipe (no files either way), on 1 MiB of level text and on the real-size level files of the
project's corpus (300 levels of bench/corpus/levels.py, one call or one run each). Prints one table:
the medians, the ratio Python / program with its goal (compress within 1.1x, decompress at most
1.0x), and the peak resident memory of each, every peak measured in a process of its own (for
Python also the peak at rest: the interpreter, the package and the inputs, before the work).

Usage: bench/python/codec.py [--quick] [--rounds N] BUILD_DIR
BUILD_DIR is a build configured with -DSUITE_PYTHON=ON (its bin/apack and python/vlxtools).
--quick: 64 KiB instead of 1 MiB, 30 levels, 1 round (CI's smoke run; no figure is judged)."""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "corpus"))
import levels as corpus  # noqa: E402  (the project's level corpus)


def level_files(count):
    rng = random.Random(corpus.DefaultSeed)
    return [corpus.level(rng, n) for n in range(1, count + 1)]


def text_of(size):
    """size bytes of level text: the corpus's levels one after another, as a level pack holds them."""
    rng = random.Random(7)
    chunks, total, n = [], 0, 1
    while total < size:
        chunks.append(corpus.level(rng, n))
        total += len(chunks[-1])
        n += 1
    return b"".join(chunks)[:size]


def python_seconds(work, inputs):
    from vlxtools import apack
    call = apack.compress if work == "compress" else apack.decompress
    start = time.perf_counter()
    for data in inputs:
        call(data)
    return time.perf_counter() - start


def program_seconds(apack, work, inputs):
    options = ["-6", "-c", "-"] if work == "compress" else ["-d", "-c", "-"]
    start = time.perf_counter()
    for data in inputs:
        subprocess.run([apack, *options], input=data, stdout=subprocess.PIPE, check=True)
    return time.perf_counter() - start


# The peak of one side, in a fresh process: the interpreter with the inputs loaded, then the work.
PEAK = """
import pickle, resource, subprocess, sys
side, work, apack, path = sys.argv[1:5]
inputs = pickle.load(open(path, "rb"))

def status(field):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) for line in lines if line.startswith(field + ":"))

if side == "python":
    from vlxtools import apack as codec
    call = codec.compress if work == "compress" else codec.decompress
    # The peak counts from here (writing 5 to clear_refs resets it): the interpreter, the package
    # and the inputs at rest, then the work.
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    rest = status("VmRSS")
    for data in inputs:
        call(data)
    print(status("VmHWM"), rest)
else:
    options = ["-6", "-c", "-"] if work == "compress" else ["-d", "-c", "-"]
    for data in inputs:
        subprocess.run([apack, *options], input=data, stdout=subprocess.PIPE, check=True)
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, 0)
"""


def peak_kib(side, work, apack, inputs, scratch):
    import pickle
    path = scratch / f"{work}.pickle"
    with open(path, "wb") as file:
        pickle.dump(inputs, file)
    done = subprocess.run([sys.executable, "-c", PEAK, side, work, apack, str(path)], check=True,
                          capture_output=True, text=True, env=dict(os.environ))
    peak, rest = (int(kib) for kib in done.stdout.split())
    return peak, rest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--rounds", type=int, default=None)
    parser.add_argument("build")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    apack = str(build / "bin/apack")
    sys.path.insert(0, str(build / "python"))
    os.environ["PYTHONPATH"] = str(build / "python")
    from vlxtools import apack as codec
    if not Path(apack).is_file():
        sys.exit(f"codec.py: no {apack}: build {build} first")
    rounds = args.rounds or (1 if args.quick else 7)
    size = 64 << 10 if args.quick else 1 << 20
    count = 30 if args.quick else 300
    cases = [(f"{size >> 10} KiB of level text", [text_of(size)]),
             (f"{count} level files (bench/corpus/levels.py), one by one", level_files(count))]
    scratch = Path(os.environ.get("TMPDIR", "/tmp")) / f"codec-bench-{os.getpid()}"
    scratch.mkdir()
    print(f"bench/python/codec.py: {time.strftime('%Y-%m-%d')}, {rounds} rounds, {os.cpu_count()} CPUs, "
          f"Python {sys.version.split()[0]} ({sys.executable})")
    print()
    print("| work | input | Python (median) | apack program (median) | ratio | goal | met | same bytes | peak RSS, Python | peak RSS, apack |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    try:
        for name, inputs in cases:
            streams = [codec.compress(data) for data in inputs]
            same = all(codec.compress(data) == subprocess.run([apack, "-6", "-c", "-"], input=data, capture_output=True).stdout
                       for data in inputs[:50])
            for work, goal, work_inputs in (("compress", 1.1, inputs), ("decompress", 1.0, streams)):
                ours, theirs = [], []
                for round_ in range(rounds):
                    # The order flips every round, so neither side always runs on a warm cache.
                    pair = [lambda: ours.append(python_seconds(work, work_inputs)),
                            lambda: theirs.append(program_seconds(apack, work, work_inputs))]
                    for run in pair if round_ % 2 == 0 else reversed(pair):
                        run()
                ours_s, theirs_s = statistics.median(ours), statistics.median(theirs)
                ratio = ours_s / theirs_s
                python_peak, python_rest = peak_kib("python", work, apack, work_inputs, scratch)
                program_peak, _ = peak_kib("program", work, apack, work_inputs, scratch)
                met = "" if args.quick else ("yes" if ratio <= goal else "**no**")
                print(f"| {work}{' -6' if work == 'compress' else ''} | {name} | {ours_s * 1000:.1f} ms | {theirs_s * 1000:.1f} ms | {ratio:.2f}x | "
                      f"<= {goal}x | {met} | {'yes' if same else '**no**'} | {python_peak / 1024:.1f} MiB ({python_rest / 1024:.1f} at rest) | {program_peak / 1024:.1f} MiB |")
    finally:
        for file in scratch.iterdir():
            file.unlink()
        scratch.rmdir()


if __name__ == "__main__":
    main()
