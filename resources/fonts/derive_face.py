#!/usr/bin/python3
"""Builds Pellorin Gothic, a derived copy of IPAPGothic for the editors.

Three changes to the source face:
  * vertical metrics whose cell is exactly one em (hhea, OS/2 typo and OS/2
    win alike), so that Qt measures 12 px at 12 px and QPlainTextEdit lays
    15 px lines at 15 px;
  * a boxed two-digit hex glyph for each private-use character U+F701..U+F7FF
    that the editor shows for a raw byte 0x01..0xFF;
  * cmap entries that draw each private-use stand-in for a code page 932 code
    sharing its character with an earlier code exactly like that character;
and new names throughout, as the IPA Font License requires of a derived font.
Then it keeps only the glyphs that the program can show: what an editor can
hold (code page 932's characters, the stand-ins, the byte escapes) and the
characters of the window's own texts, and the Latin and Greek letters by
which fontconfig and Qt judge what the face writes.

Usage: derive_face.py SOURCE.ttf STAND_INS.txt CHARACTERS.txt OUTPUT.ttf [TEXT...]
STAND_INS.txt, written with the code page 932 table, holds a line
"bytes F700", the first of the 256 characters that show a raw byte, and lines
"F300 2252": stand-in, drawn-as, both hex; CHARACTERS.txt one character a
line, in hex; each TEXT is a UTF-8 file.
"""

import copy
import io
import os
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "Pellorin Gothic"
POSTSCRIPT_NAME = "PellorinGothic"
DERIVATION = (
    "Pellorin Gothic is a derived font of IPAPGothic, made and distributed "
    "under the IPA Font License Agreement v1.0 (see "
    "IPA_Font_License_Agreement_v1.0.txt beside this file): its vertical "
    "metrics were set to a one-em cell, glyphs for private-use characters "
    "were added, and it was renamed. To return to the original program, "
    "install Debian's fonts-ipafont-gothic (ipagp.ttf) and use it instead."
)

ASCENT = 1802
DESCENT = 246  # below the baseline, as a positive distance

# Hex digits as 4 x 7 pixel bitmaps, '#' inked. Drawn on the pixel grid of the
# editor's 15 px size, they stay crisp where the editor shows them.
HEX_DIGITS = {
    "0": [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "1": ["..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"],
    "2": [".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"],
    "3": [".##.", "#..#", "...#", ".##.", "...#", "#..#", ".##."],
    "4": ["..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."],
    "5": ["####", "#...", "###.", "...#", "...#", "#..#", ".##."],
    "6": [".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."],
    "7": ["####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."],
    "8": [".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."],
    "9": [".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."],
    "A": [".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"],
    "B": ["###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."],
    "C": [".##.", "#..#", "#...", "#...", "#...", "#..#", ".##."],
    "D": ["###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "#...", "###.", "#...", "#...", "####"],
    "F": ["####", "#...", "#...", "###.", "#...", "#...", "#..."],
}

# The placeholder's grid: one em is 15 cells wide; the box's outline is one
# cell thick, 13 x 13 cells, its bottom one cell below the baseline (the
# descent is 1.8 cells at 15 px), the digits 2 cells in from its top and
# bottom, one cell apart.
GRID = 15
BOX_LEFT, BOX_WIDTH = 1, 13
BOX_BOTTOM, BOX_HEIGHT = -1, 13
DIGIT_TOP_GAP = 3  # rows from the box's top edge to the digits' first row
DIGIT_LEFT = (BOX_LEFT + 2, BOX_LEFT + 7)


def placeholder_bitmap(byte):
    """Rows of the glyph, top first; column 0 is the origin's cell."""
    rows = [[False] * GRID for _ in range(BOX_HEIGHT)]
    for r in range(BOX_HEIGHT):
        for c in range(BOX_LEFT, BOX_LEFT + BOX_WIDTH):
            edge = r in (0, BOX_HEIGHT - 1) or c in (BOX_LEFT, BOX_LEFT + BOX_WIDTH - 1)
            rows[r][c] = edge
    for left, digit in zip(DIGIT_LEFT, "%02X" % byte):
        for dr, line in enumerate(HEX_DIGITS[digit]):
            for dc, ink in enumerate(line):
                if ink == "#":
                    rows[DIGIT_TOP_GAP + dr][left + dc] = True
    return rows


def outline_contours(rows):
    """Closed outlines of the inked cells, as lists of (column, row-line)
    corners, rows counted downwards. Outer edges run clockwise on the page
    and holes counter-clockwise, as TrueType wants."""
    height, width = len(rows), len(rows[0])

    def ink(r, c):
        return 0 <= r < height and 0 <= c < width and rows[r][c]

    # Directed boundary edges; with y downwards, clockwise on the page means
    # the inked cell lies to the right of the direction of travel.
    edges = {}
    for r in range(height):
        for c in range(width):
            if not ink(r, c):
                continue
            if not ink(r - 1, c):
                edges.setdefault((c, r), []).append((c + 1, r))
            if not ink(r, c + 1):
                edges.setdefault((c + 1, r), []).append((c + 1, r + 1))
            if not ink(r + 1, c):
                edges.setdefault((c + 1, r + 1), []).append((c, r + 1))
            if not ink(r, c - 1):
                edges.setdefault((c, r + 1), []).append((c, r))

    def direction(a, b):
        return (b[0] - a[0], b[1] - a[1])

    contours = []
    while edges:
        start = next(iter(edges))
        points = [start]
        previous = None
        current = start
        while True:
            choices = edges[current]
            if len(choices) > 1 and previous is not None:
                # Where two cells meet only at a corner, turn so that each
                # cell keeps its own outline: take the right-hand turn.
                d = direction(previous, current)
                right = (-d[1], d[0])
                pick = next((n for n in choices if direction(current, n) == right), choices[0])
            else:
                pick = choices[0]
            choices.remove(pick)
            if not choices:
                del edges[current]
            previous, current = current, pick
            if current == start:
                break
            points.append(current)
        contours.append(simplify(points))
    return contours


def simplify(points):
    """Drops the corners that lie on a straight run."""
    kept = []
    n = len(points)
    for i, p in enumerate(points):
        a, b = points[i - 1], points[(i + 1) % n]
        if (p[0] - a[0]) * (b[1] - p[1]) != (p[1] - a[1]) * (b[0] - p[0]):
            kept.append(p)
    return kept


def placeholder_glyph(byte, units_per_em):
    rows = placeholder_bitmap(byte)
    top = BOX_BOTTOM + BOX_HEIGHT

    def x(column):
        return round(column * units_per_em / GRID)

    def y(row_line):
        return round((top - row_line) * units_per_em / GRID)

    pen = TTGlyphPen(None)
    for contour in outline_contours(rows):
        pen.moveTo((x(contour[0][0]), y(contour[0][1])))
        for p in contour[1:]:
            pen.lineTo((x(p[0]), y(p[1])))
        pen.closePath()
    return pen.glyph()


def read_stand_ins(path):
    """The first byte escape and the (stand-in, drawn-as) pairs."""
    byte_escape_base = None
    pairs = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if not fields:
                continue
            if len(fields) != 2:
                raise SystemExit("%s:%d: expected 'STANDIN DRAWNAS' in hex" % (path, number))
            if fields[0] == "bytes":
                byte_escape_base = int(fields[1], 16)
            else:
                pairs.append((int(fields[0], 16), int(fields[1], 16)))
    if byte_escape_base is None or not pairs:
        raise SystemExit("%s: no byte escapes or no stand-in characters listed" % path)
    return byte_escape_base, pairs


def set_vertical_metrics(font):
    upem = font["head"].unitsPerEm
    if ASCENT + DESCENT != upem:
        raise SystemExit("the face's em is %d units, not %d" % (upem, ASCENT + DESCENT))
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ASCENT, -DESCENT, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -DESCENT, 0
    os2.usWinAscent, os2.usWinDescent = ASCENT, DESCENT


def rename(font):
    name = font["name"]
    keys = {(n.platformID, n.platEncID, n.langID) for n in name.names}
    old_version = name.getDebugName(5) or ""
    replacements = {
        1: FAMILY,
        3: "%s %s" % (FAMILY, old_version) if old_version else FAMILY,
        4: FAMILY,
        6: POSTSCRIPT_NAME,
        16: FAMILY,
        17: "Regular",
    }
    for record in name.names:
        if record.nameID in replacements:
            record.string = replacements[record.nameID]
        elif record.nameID == 0:
            record.string = "%s %s" % (record.toUnicode(), DERIVATION)
    for platform, encoding, language in sorted(keys):
        name.setName(DERIVATION, 10, platform, encoding, language)
    leftover = [n for n in name.names if "IPA" in n.toUnicode() and n.nameID not in (0, 10, 13, 14)]
    if leftover:
        raise SystemExit("name records still carry the source's name: %r" % leftover)


def add_glyphs(font, byte_escape_base, stand_ins):
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    vmtx = font["vmtx"] if "vmtx" in font else None
    upem = font["head"].unitsPerEm
    vertical_origin = font["vhea"].ascent if vmtx is not None else 0
    order = font.getGlyphOrder()
    cmap_tables = [t for t in font["cmap"].tables if t.isUnicode()]
    if not cmap_tables:
        raise SystemExit("the face has no Unicode cmap")
    best = font.getBestCmap()

    for byte in range(0x01, 0x100):
        glyph_name = "byte%02X" % byte
        if glyph_name in glyf:
            raise SystemExit("the face already has a glyph named " + glyph_name)
        glyph = placeholder_glyph(byte, upem)
        glyf[glyph_name] = glyph  # appends to the font's glyph order
        glyph.recalcBounds(glyf)
        hmtx[glyph_name] = (upem, glyph.xMin)
        if vmtx is not None:
            vmtx[glyph_name] = (upem, vertical_origin - glyph.yMax)
        for table in cmap_tables:
            table.cmap[byte_escape_base + byte] = glyph_name
    if order[-1] != "byteFF":
        raise SystemExit("the new glyphs did not join the glyph order")

    missing = []
    for stand_in, drawn_as in stand_ins:
        if not 0xE000 <= stand_in < 0xF900:
            raise SystemExit("U+%04X is no private-use character" % stand_in)
        glyph_name = best.get(drawn_as)
        if glyph_name is None:
            missing.append((stand_in, drawn_as))
            continue
        for table in cmap_tables:
            table.cmap[stand_in] = glyph_name
    return missing


def read_characters(path, texts):
    characters = set()
    with open(path, encoding="ascii") as f:
        for line in f:
            if line.strip():
                characters.add(int(line, 16))
    if not characters:
        raise SystemExit("%s: no characters listed" % path)
    for text in texts:
        with open(text, encoding="utf-8") as f:
            characters.update(ord(c) for c in f.read())
    return characters


# Bounds over all glyphs that the source's tables state; Qt reads some of them
# (the smallest side bearings from hhea), so the smaller face keeps the full
# face's values and lays text out exactly as it did.
KEPT_BOUNDS = {
    "head": ("xMin", "yMin", "xMax", "yMax"),
    "hhea": ("advanceWidthMax", "minLeftSideBearing", "minRightSideBearing", "xMaxExtent"),
    "vhea": ("advanceHeightMax", "minTopSideBearing", "minBottomSideBearing", "yMaxExtent"),
}


def subset_options():
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.legacy_cmap = True
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    return options


def latin_greek(font):
    """The face's Latin and Greek letters. fontconfig judges by them which
    languages a face writes ("en" among them), and Qt by that whether one
    font engine serves both Latin and the other scripts: without them each
    script loads an engine of its own, and fallbacks may rank differently."""
    return {c for c in font.getBestCmap() if c < 0x400 or 0x1E00 <= c < 0x1F00}


def kept_glyphs(font, characters):
    trial = copy.deepcopy(font)
    subsetter = subset.Subsetter(subset_options())
    subsetter.populate(unicodes=characters)
    subsetter.subset(trial)
    return set(trial.getGlyphOrder())


def keep_only(font, characters):
    """The glyphs of `characters` (and what the layout features reach from
    them), with the hinting, every name record and the full face's bounds.
    Every character that the full face draws with a kept glyph stays mapped:
    FreeType's auto-hinter sorts glyphs into scripts by the characters that
    reach them, and a glyph sorted differently would be drawn differently."""
    bounds = {
        tag: {field: getattr(font[tag], field) for field in fields}
        for tag, fields in KEPT_BOUNDS.items()
        if tag in font
    }
    characters = characters | latin_greek(font)
    glyphs = kept_glyphs(font, characters)
    mapped = {c for c, glyph in font.getBestCmap().items() if glyph in glyphs}
    subsetter = subset.Subsetter(subset_options())
    subsetter.populate(unicodes=characters | mapped)
    subsetter.subset(font)
    font.recalcBBoxes = False
    for tag, fields in bounds.items():
        for field, value in fields.items():
            setattr(font[tag], field, value)


def main(argv):
    if len(argv) < 5:
        raise SystemExit(__doc__)
    source, stand_in_list, character_list, output = argv[1:5]
    byte_escape_base, stand_ins = read_stand_ins(stand_in_list)
    characters = read_characters(character_list, argv[5:])

    font = TTFont(source, recalcTimestamp=False)
    # Tables whose counts or names follow the glyph set are decompiled so
    # they are written anew, not copied.
    for tag in ("head", "hhea", "maxp", "OS/2", "post", "name", "cmap", "glyf", "hmtx", "vhea", "vmtx"):
        if tag in font:
            font[tag]
    if font["head"].unitsPerEm != ASCENT + DESCENT:
        raise SystemExit("unexpected unitsPerEm %d in %s" % (font["head"].unitsPerEm, source))

    set_vertical_metrics(font)
    rename(font)
    missing = add_glyphs(font, byte_escape_base, stand_ins)
    os2 = font["OS/2"]
    os2.ulUnicodeRange2 |= 1 << (60 - 32)  # Private Use Area

    # Written and read again, so that the bounds the smaller face keeps are
    # those that saving computes over every glyph.
    whole = io.BytesIO()
    font.save(whole)
    whole.seek(0)
    font = TTFont(whole, recalcTimestamp=False)
    keep_only(font, characters)

    partial = output + ".part"
    font.save(partial)
    os.replace(partial, output)
    if missing:
        # Such a stand-in falls back to another face, like its real character.
        print(
            "derive_face: %d stand-ins draw characters this face lacks: %s"
            % (len(missing), " ".join("U+%04X" % d for _, d in missing)),
            file=sys.stderr,
        )


if __name__ == "__main__":
    main(sys.argv)
