#!/usr/bin/python3
"""Writes Pellorin's application icon: white "ASX" on a solid blue square.

The lettering is DejaVu Sans Condensed Bold (Debian's fonts-dejavu-extra),
its outlines read with fontTools (python3-fonttools) and set on a 32-unit
square. That one geometry gives the scalable SVG (the outlines as
paths, so no font is needed to show it) and the palette PNGs at 32, 48, 64,
128 and 256 pixels: 8 bits per pixel, every pixel opaque, the edges smoothed
with shades of the blue-to-white blend, and the 32 px pixels once more as an
XPM for the program's own window. The cap height and baseline lie on
whole pixels of the 32 px original so its horizontals are sharp. The PNG
writer and the rasteriser are the standard library's and this file's own, so
the output is the same wherever it runs.

Usage: /usr/bin/python3 make_icons.py [OUTPUT_DIR]   (default: this directory)
"""

import os
import struct
import sys
import zlib

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
TEXT = "ASX"
TRACKING = -90  # font units between letters, tighter than the face's own

DESIGN = 32
CAP_TOP, BASELINE = 10, 21  # design units, downwards
BLUE = (0, 0, 220)
WHITE = (255, 255, 255)
SIZES = (32, 48, 64, 128, 256)

LEVELS = 64  # shades of coverage, one palette entry each at most
SUBROWS = 16  # sampled lines per pixel row
CURVE_STEPS = 12  # straight pieces per quadratic curve when filling


def lettering():
    """Contours of TEXT on the design square, each a list of segments
    ("line", p1) or ("qcurve", control, p2), following a start point; the
    font's y axis turned downwards."""
    if not os.path.exists(FACE):
        raise SystemExit(FACE + " not found: install the Debian package fonts-dejavu-extra")
    font = TTFont(FACE)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    cap = font["glyf"][cmap[ord("H")]].yMax  # the flat-topped capital's height

    placed = []  # (x offset in font units, recording)
    x = 0
    for i, c in enumerate(TEXT):
        name = cmap[ord(c)]
        pen = RecordingPen()
        glyphs[name].draw(pen)
        placed.append((x, pen.value))
        x += font["hmtx"][name][0] + (TRACKING if i + 1 < len(TEXT) else 0)

    scale = (BASELINE - CAP_TOP) / cap
    xs = [px + pt[0] for px, rec in placed for _, args in rec for pt in args]
    centre = (min(xs) + max(xs)) / 2

    def to_design(offset, pt):
        return ((offset + pt[0] - centre) * scale + DESIGN / 2, BASELINE - pt[1] * scale)

    contours = []
    for offset, recording in placed:
        start, segments = None, []
        for op, args in recording:
            pts = [to_design(offset, p) for p in args]
            if op == "moveTo":
                start, segments = pts[0], []
            elif op == "lineTo":
                segments.append(("line", pts[0]))
            elif op == "qCurveTo":
                # TrueType runs of off-curve points: implied on-curve midpoints.
                for j in range(len(pts) - 1):
                    end = pts[j + 1] if j + 2 == len(pts) else (
                        (pts[j][0] + pts[j + 1][0]) / 2, (pts[j][1] + pts[j + 1][1]) / 2)
                    segments.append(("qcurve", pts[j], end))
            elif op in ("closePath", "endPath"):
                contours.append((start, segments))
            else:
                raise SystemExit("unexpected outline operation " + op)
    return contours


def svg(contours):
    def n(v):
        return "%g" % round(v, 4)

    d = []
    for start, segments in contours:
        d.append("M%s %s" % (n(start[0]), n(start[1])))
        for seg in segments:
            if seg[0] == "line":
                d.append("L%s %s" % (n(seg[1][0]), n(seg[1][1])))
            else:
                d.append("Q%s %s %s %s" % (n(seg[1][0]), n(seg[1][1]), n(seg[2][0]), n(seg[2][1])))
        d.append("Z")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{DESIGN}" height="{DESIGN}" '
        f'viewBox="0 0 {DESIGN} {DESIGN}">\n'
        '  <title>Pellorin</title>\n'
        f'  <rect width="{DESIGN}" height="{DESIGN}" fill="#{"%02x%02x%02x" % BLUE}"/>\n'
        f'  <path fill="#{"%02x%02x%02x" % WHITE}" fill-rule="nonzero" d="{"".join(d)}"/>\n'
        '</svg>\n'
    )


def polygons(contours):
    """The contours as closed polygons, curves cut into straight pieces."""
    result = []
    for start, segments in contours:
        points, current = [start], start
        for seg in segments:
            if seg[0] == "line":
                current = seg[1]
                points.append(current)
            else:
                (cx, cy), (ex, ey) = seg[1], seg[2]
                sx, sy = current
                for k in range(1, CURVE_STEPS + 1):
                    t = k / CURVE_STEPS
                    u = 1 - t
                    points.append((u * u * sx + 2 * u * t * cx + t * t * ex, u * u * sy + 2 * u * t * cy + t * t * ey))
                current = seg[2]
        result.append(points)
    return result


def spans(edges, y):
    """Inked stretches of the horizontal line at y, by the non-zero rule."""
    crossings = []
    for (x0, y0), (x1, y1) in edges:
        if (y0 <= y < y1) or (y1 <= y < y0):
            crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
    crossings.sort()
    result, winding, left = [], 0, None
    for x, w in crossings:
        before = winding
        winding += w
        if before == 0 and winding != 0:
            left = x
        elif before != 0 and winding == 0:
            result.append((left, x))
    return result


def coverage(polys, size):
    """Rows of ink coverage in 0..1: SUBROWS lines per pixel row, each
    covering its pixels exactly along x."""
    scale = size / DESIGN
    edges = [((a[0] * scale, a[1] * scale), (b[0] * scale, b[1] * scale))
             for poly in polys for a, b in zip(poly, poly[1:] + poly[:1])]
    rows = []
    for py in range(size):
        row = [0.0] * size
        for s in range(SUBROWS):
            for x0, x1 in spans(edges, py + (s + 0.5) / SUBROWS):
                for px in range(max(0, int(x0)), min(size, int(x1) + 1)):
                    row[px] += max(0.0, min(px + 1, x1) - max(px, x0)) / SUBROWS
        rows.append(row)
    return rows


def palette_image(rows):
    palette = [tuple(round(b + (w - b) * k / LEVELS) for b, w in zip(BLUE, WHITE)) for k in range(LEVELS + 1)]
    pixels = [[min(LEVELS, round(c * LEVELS)) for c in row] for row in rows]
    # Only the shades in use, blue first, so that index 0 is the background.
    used = sorted({k for row in pixels for k in row})
    index = {k: i for i, k in enumerate(used)}
    return [palette[k] for k in used], [[index[k] for k in row] for row in pixels]


def png(width, height, palette, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    return (
        b"\x89PNG\r\n\x1a\n"
        # Colour type 3 (palette), 8 bits per index; no tRNS: every pixel opaque.
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
        + chunk(b"PLTE", b"".join(bytes(c) for c in palette))
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


# The 32 px icon as XPM, C source that the program builds in for its window:
# QImage takes an XPM array as it stands, where reading an image file first
# looks through every image-format plugin installed. One character a pixel,
# none that C would read as an escape or a trigraph.
XPM_KEYS = "".join(chr(c) for c in range(35, 127) if chr(c) not in "\\?")


def xpm(name, width, height, palette, pixels):
    lines = ['"%d %d %d 1",' % (width, height, len(palette))]
    lines += ['"%s c #%02X%02X%02X",' % ((XPM_KEYS[i],) + c) for i, c in enumerate(palette)]
    lines += ['"%s",' % "".join(XPM_KEYS[k] for k in row) for row in pixels]
    lines[-1] = lines[-1].rstrip(",")
    return "/* XPM */\n/* Written by make_icons.py. */\nstatic const char* const %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(data)
    else:
        with open(path, "wb") as f:
            f.write(data)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    contours = lettering()
    write(os.path.join(out, "pellorin.svg"), svg(contours))
    polys = polygons(contours)
    for size in SIZES:
        palette, pixels = palette_image(coverage(polys, size))
        if palette[pixels[0][0]] != BLUE or palette[pixels[-1][-1]] != BLUE:
            raise SystemExit("the corners of the %d px icon are not the background blue" % size)
        write(os.path.join(out, "%dx%d" % (size, size), "pellorin.png"), png(size, size, palette, pixels))
        if size == 32:
            write(os.path.join(out, "32x32", "pellorin.xpm"), xpm("pellorin_xpm", size, size, palette, pixels))


if __name__ == "__main__":
    main(sys.argv)
