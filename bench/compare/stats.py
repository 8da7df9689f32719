#!/usr/bin/env python3
"""Medians of hyperfine's exported runs. Usage: stats.py JSON... ; prints one line per command
name, in the order first seen: name, median seconds, number of runs."""
import json, statistics, sys

times = {}
for path in sys.argv[1:]:
    with open(path) as f:
        for result in json.load(f)["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
for name, values in times.items():
    print(name, f"{statistics.median(values):.6f}", len(values))
