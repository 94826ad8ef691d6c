#!/usr/bin/python3
"""Checks the derived face against its source: every character that the
program can show and the source draws is drawn by the derived face with the
source's very glyph (outline, hinting, advances), the raw-byte escapes have
glyphs, fontconfig sees the same languages in both, the cell is one em and
the names and license notices are there.

Usage: check_face.py SOURCE.ttf FACE.ttf CHARACTERS.txt STAND_INS.txt [TEXT...]
"""

import subprocess
import sys

from fontTools.ttLib import TTFont

failures = []


def fail(message):
    failures.append(message)


def glyph_data(font, name):
    glyf = font["glyf"]
    glyph = glyf[name]
    glyph.expand(glyf)
    if glyph.isComposite():
        parts = tuple((c.glyphName, c.x, c.y, c.flags) for c in glyph.components)
        outline = ("composite", tuple(glyph_data(font, p[0]) for p in parts), parts[0][1:])
    elif glyph.numberOfContours == 0:
        outline = ()
    else:
        outline = (tuple(glyph.coordinates), tuple(glyph.endPtsOfContours), tuple(glyph.flags))
    program = glyph.program.getBytecode() if hasattr(glyph, "program") else b""
    vertical = font["vmtx"][name] if "vmtx" in font else None
    return outline, program, font["hmtx"][name], vertical


def main(argv):
    if len(argv) < 5:
        raise SystemExit(__doc__)
    source_path, face_path, characters_path, stand_ins_path = argv[1:5]
    source, face = TTFont(source_path), TTFont(face_path)
    source_cmap, face_cmap = source.getBestCmap(), face.getBestCmap()

    drawn_as = {}
    with open(stand_ins_path, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2 and fields[0] != "bytes":  # not the escapes' base
                drawn_as[int(fields[0], 16)] = int(fields[1], 16)
    with open(characters_path, encoding="ascii") as f:
        shown = {int(line, 16) for line in f if line.strip()}
    for text in argv[5:]:
        with open(text, encoding="utf-8") as f:
            shown.update(ord(c) for c in f.read())
    if not drawn_as or len(shown) < 7000:
        fail("the character lists are too short: %d stand-ins, %d characters" % (len(drawn_as), len(shown)))

    compared = 0
    for c in sorted(shown):
        if 0xF701 <= c <= 0xF7FF:
            if c not in face_cmap:
                fail("U+%04X, a raw-byte escape, has no glyph" % c)
            continue
        source_glyph = source_cmap.get(drawn_as.get(c, c))
        if source_glyph is None:
            continue  # the source lacks it too: another face draws it
        glyph = face_cmap.get(c)
        if glyph is None:
            fail("U+%04X has no glyph" % c)
        elif glyph_data(face, glyph) != glyph_data(source, source_glyph):
            fail("U+%04X is drawn unlike the source's U+%04X" % (c, drawn_as.get(c, c)))
        else:
            compared += 1
    if compared < 7000:
        fail("only %d characters compared" % compared)

    for tag in ("fpgm", "prep", "cvt ", "gasp"):
        if (tag in source) != (tag in face) or (tag in face and face[tag].compile(face) != source[tag].compile(source)):
            fail("the %s table differs from the source's" % tag.strip())

    upem = face["head"].unitsPerEm
    hhea, os2 = face["hhea"], face["OS/2"]
    cells = {
        "hhea": (hhea.ascent, -hhea.descent, hhea.lineGap),
        "OS/2 typo": (os2.sTypoAscender, -os2.sTypoDescender, os2.sTypoLineGap),
        "OS/2 win": (os2.usWinAscent, os2.usWinDescent, 0),
    }
    for which, (ascent, descent, gap) in cells.items():
        if ascent + descent != upem or gap != 0:
            fail("%s cell is %d + %d + %d units, not one em (%d)" % (which, ascent, descent, gap, upem))

    # What fontconfig says the face writes decides how Qt loads and ranks it.
    languages = [
        subprocess.run(["fc-query", "-f", "%{lang}", path], check=True, capture_output=True, text=True).stdout
        for path in (source_path, face_path)
    ]
    if languages[0] != languages[1]:
        fail("fontconfig's languages differ: source %s, face %s" % tuple(languages))

    names = face["name"]
    if names.getDebugName(1) != "Pellorin Gothic" or names.getDebugName(6) != "PellorinGothic":
        fail("the face is named %r / %r" % (names.getDebugName(1), names.getDebugName(6)))
    for record in (13, 14):
        if names.getDebugName(record) != source["name"].getDebugName(record):
            fail("name record %d (license) is not the source's" % record)
    if "IPA Font License" not in (names.getDebugName(10) or ""):
        fail("the description does not say that the face is derived under the IPA Font License")

    print("%d characters drawn with the source's glyphs; face has %d glyphs, source %d"
          % (compared, len(face.getGlyphOrder()), len(source.getGlyphOrder())))
    for message in failures[:50]:
        print("FAIL:", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
