"""Builds a WOFF font from tools/vga-font/glyphs.txt: each glyph 8x16 pixels,
each pixel a square of 64 units (1024 to the em), advance half an em, 12
pixels above the base line and 4 below, so at 16px a cell is 8x16 pixels and
a line of exactly 16px joins the next with no seam."""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNIT = 64
ASCENT = 12 * UNIT
DESCENT = 4 * UNIT


def rectangles(rows):
    """The glyph's pixels as rectangles (x0, y0, x1, y1) in pixels, y down:
    runs of a row, joined with the same run of the rows below."""
    runs = []
    for y, bits in enumerate(rows):
        x = 0
        while x < 8:
            if bits >> (7 - x) & 1:
                start = x
                while x < 8 and bits >> (7 - x) & 1:
                    x += 1
                runs.append((start, y, x))
            else:
                x += 1
    rects = []
    for start, y, end in runs:
        for r in rects:
            if r[0] == start and r[2] == end and r[3] == y:
                r[3] = y + 1
                break
        else:
            rects.append([start, y, end, y + 1])
    return rects


def main(glyphs_file, out):
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    # The left side bearing is the outline's left edge: a rasterizer moves
    # an outline whose bearing says otherwise.
    bearings = {".notdef": 0}
    cmap = {}
    order = [".notdef"]
    for line in open(glyphs_file):
        byte, point, bitmap = line.split()
        rows = [int(bitmap[i:i + 2], 16) for i in range(0, 32, 2)]
        name = "cp%s" % byte
        pen = TTGlyphPen(None)
        rects = rectangles(rows)
        bearings[name] = min((r[0] for r in rects), default=0) * UNIT
        for x0, y0, x1, y1 in rects:
            # Clockwise, y up: left side up, top right, right side down.
            left, right = x0 * UNIT, x1 * UNIT
            top, bottom = ASCENT - y0 * UNIT, ASCENT - y1 * UNIT
            pen.moveTo((left, bottom))
            pen.lineTo((left, top))
            pen.lineTo((right, top))
            pen.lineTo((right, bottom))
            pen.closePath()
        glyphs[name] = pen.glyph()
        order.append(name)
        cmap.setdefault(int(point, 16), name)
    fb = FontBuilder(16 * UNIT, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (8 * UNIT, bearings[n]) for n in order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({"familyName": "Norvane VGA", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, fsSelection=0x40)
    fb.setupPost(isFixedPitch=1)
    # A fixed date, so that the same glyphs always give the same bytes.
    fb.font.recalcTimestamp = False
    fb.font["head"].created = fb.font["head"].modified = 3849984000  # 2026-01-01
    fb.font.flavor = "woff"
    fb.save(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
