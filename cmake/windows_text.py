#!/usr/bin/env python3
"""Writes a text file as the Windows zip holds it: plain ASCII with CR LF line ends, so that
cmd.exe's `type` and Notepad both show it right.

Usage: windows_text.py INPUT OUTPUT [NAME=VALUE ...]  (each @NAME@ in the text becomes VALUE)

Letters with accents lose them (e -> e), the punctuation the pages and the README use gets its
ASCII form, and any other character is written as <U+XXXX>, so nothing is dropped unseen."""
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
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    for pair in sys.argv[3:]:
        name, _, value = pair.partition("=")
        text = text.replace("@" + name + "@", value)
    lines = text.replace("\r\n", "\n").split("\n")
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
    with open(sys.argv[2], "w", encoding="ascii", newline="") as target:
        target.write("\r\n".join(Ascii(line) for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
