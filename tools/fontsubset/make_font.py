#!/usr/bin/python3
"""The game's one font: the glyphs of TEXT_FILE cut from Noto Sans CJK JP Bold,
with the font's notice and the SIL Open Font License beside it.
  make_font.py PYFTSUBSET COLLECTION FACE TEXT_FILE COPYRIGHT_FILE OUT_FONT OUT_LICENCE"""
import subprocess
import sys

from fontTools.ttLib import TTFont

pyftsubset, collection, face, text_file, copyright_file, out_font, out_licence = sys.argv[1:]

subprocess.run([pyftsubset, collection, f"--font-number={face}", f"--text-file={text_file}",
                f"--output-file={out_font}", "--notdef-outline", "--name-IDs=*",
                "--name-languages=*"], check=True)

font = TTFont(out_font)
name = font["name"]
family = name.getDebugName(4)
if "JP" not in family or "Bold" not in family:
    sys.exit(f"{collection} face {face} is {family}, not Noto Sans CJK JP Bold")
notice = name.getDebugName(0)
# A text the face cannot draw would show boxes: stop the build instead.
cmap = font.getBestCmap()
missing = sorted({c for c in open(text_file, encoding="utf-8").read() if c != "\n" and ord(c) not in cmap})
if missing:
    sys.exit(f"{collection} face {face} lacks glyphs for: {''.join(missing)}")

# The licence text as Debian's copyright file quotes it: the paragraph
# "License: SIL-1.1" that has the text, one space of indent, "." for blank lines.
lines = open(copyright_file, encoding="utf-8").read().split("\n")
text = None
for k, line in enumerate(lines):
    if line.strip() == "License: SIL-1.1" and k + 1 < len(lines) and lines[k + 1].startswith(" "):
        body = []
        for l in lines[k + 1:]:
            if not l.startswith(" "):
                break
            body.append("" if l.strip() == "." else l[1:])
        text = "\n".join(body).strip("\n")
        break
if text is None or "SIL OPEN FONT LICENSE" not in text:
    sys.exit(f"{copyright_file} holds no SIL Open Font License text")

with open(out_licence, "w", encoding="utf-8") as f:
    f.write(f"{family}, cut down to the glyphs VORTANIX draws.\n{notice}\n\n{text}\n")
