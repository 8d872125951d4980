#!/usr/bin/env python3
"""Fails when a text the user interface passes to tr() has no German translation in a .ts file."""
import glob
import html
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
translated = set()
for ts in glob.glob(os.path.join(root, "src", "**", "*_de.ts"), recursive=True):
    text = open(ts, encoding="utf-8").read()
    for m in re.finditer(r"<message[^>]*>\s*<source>(.*?)</source>\s*<translation([^>]*)>(.*?)</translation>",
                         text, re.S):
        if "unfinished" not in m.group(2) and m.group(3).strip():
            translated.add(html.unescape(m.group(1)))

missing = []
sources = glob.glob(os.path.join(root, "src", "**", "*.cpp"), recursive=True)
sources += glob.glob(os.path.join(root, "src", "**", "*.h"), recursive=True)
for path in sorted(sources):
    code = open(path, encoding="utf-8", errors="replace").read()
    # tr("...") with one or more adjacent literals, as C++ joins them.
    for m in re.finditer(r'\btr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)', code):
        literal = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)))
        literal = literal.encode().decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")
        if literal not in translated:
            missing.append("%s: %s" % (os.path.relpath(path, root), literal))

for line in missing:
    print("no German translation:", line, file=sys.stderr)
sys.exit(1 if missing else 0)
