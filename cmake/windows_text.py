#!/usr/bin/env python3
"""Writes a text file as the Windows zip holds it, with CR LF line ends: plain ASCII, so that
cmd.exe's `type` and Notepad both show it right, or with --utf8 every character kept, as UTF-8
with a byte order mark, by which Notepad and PowerShell know it.

Usage: windows_text.py [--utf8] INPUT OUTPUT [NAME=VALUE ...]  (each @NAME@ becomes VALUE)

In ASCII, letters with accents lose them (e -> e), the punctuation the pages and the README use
gets its ASCII form, and any other character is written as <U+XXXX>, so nothing is dropped unseen."""
import os
import sys
import unicodedata

PUNCTUATION = {
    "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2013": "-", "\u2014": "--", "\u2212": "-",
    "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2022": "*", "\u00b7": "*",
    "\u2026": "...", "\u00d7": "x", "\u2264": "<=", "\u2265": ">=", "\u2192": "->", "\u2190": "<-",
    "\u00a0": " ", "\u00b5": "u", "\u00a7": "S", "\u00b0": " degrees",
}


def Ascii(text: str) -> str:
    out = []
    for char in text:
        if ord(char) < 128:
            out.append(char)
        elif char in PUNCTUATION:
            out.append(PUNCTUATION[char])
        else:
            plain = "".join(c for c in unicodedata.normalize("NFKD", char) if ord(c) < 128)
            out.append(plain if plain else "<U+%04X>" % ord(char))
    return "".join(out)


def main() -> int:
    args = sys.argv[1:]
    utf8 = bool(args) and args[0] == "--utf8"
    if utf8:
        args = args[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8", newline="") as source:
        text = source.read()
    for pair in args[2:]:
        name, _, value = pair.partition("=")
        text = text.replace("@" + name + "@", value)
    lines = text.replace("\r\n", "\n").split("\n")
    os.makedirs(os.path.dirname(os.path.abspath(args[1])), exist_ok=True)
    with open(args[1], "w", encoding="utf-8-sig" if utf8 else "ascii", newline="") as target:
        target.write("\r\n".join(lines if utf8 else (Ascii(line) for line in lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
