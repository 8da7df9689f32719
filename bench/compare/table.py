#!/usr/bin/env python3
"""Renders the benchmark rows (tab-separated, one row a line, on standard input) as one markdown
table. Columns: tool, work, ours, other, other's name, goal factor, same-bytes note, RSS 1 MiB,
RSS 1 GiB. Times are seconds (empty when the row has none), the factor empty for no goal, and
'lt' before a factor for a strict goal ("faster than")."""
import sys

def seconds(text):
    try:
        value = float(text)
    except ValueError:
        return text  # a row of counts rather than times shows its cells as they are
    if value < 0.001:
        return f"{value * 1e6:.2f} us"
    return f"{value * 1000:.1f} ms" if value < 10 else f"{value:.2f} s"

def rss(text):
    return f"{int(text) / 1024:.1f} MiB" if text.isdigit() else text

head = ["tool", "work", "ours (median)", "the other", "other (median)", "ratio", "goal", "met",
        "same bytes", "peak RSS, 1 MiB in", "peak RSS, 1 GiB in"]
lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
for raw in sys.stdin:
    f = raw.rstrip("\n").split("\t")
    tool, work, ours, other_name, other, goal, same, small, large = f
    ratio = met = goal_text = ""
    if ours and other and seconds(ours) != ours and seconds(other) != other:
        r = float(ours) / float(other)
        ratio = f"{r:.2f}x"
        if goal:
            strict = goal.startswith("lt")
            g = float(goal[2:] if strict else goal)
            goal_text = f"< {g:g}x" if strict else f"<= {g:g}x"
            met = "yes" if (r < g if strict else r <= g) else "**no**"
    cells = [tool, work, seconds(ours) if ours else "", other_name, seconds(other) if other else "",
             ratio, goal_text, met, same, rss(small), rss(large)]
    lines.append("| " + " | ".join(cells) + " |")
print("\n".join(lines))
