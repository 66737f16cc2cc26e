#!/usr/bin/python3
"""Cuts the page's monospaced font down to the glyphs it can show, as WOFF2.

    subset_font.py FONT GLYPH_TABLE OUTPUT PAGE_FILE...

FONT is the TrueType font of the build, GLYPH_TABLE the C++ source that holds
the 256 glyphs of code page 437 (kGlyphRows), OUTPUT the .woff2 to write. The
characters of the PAGE_FILEs (the page's own text) are kept as well. Fails,
naming them, when the font lacks a glyph of code page 437.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def code_page_glyphs(table_source):
    """The 256 characters of the glyph table, in code order."""
    with open(table_source, encoding='utf-8') as f:
        source = f.read()
    start = source.index('kGlyphRows[16] = {')
    block = source[start:source.index('};', start)]
    text = ''
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', block):
        literal = re.sub(r'\\u([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), literal)
        text += re.sub(r'\\(.)', r'\1', literal)
    if len(text) != 256:
        sys.exit(f'{table_source}: the glyph table has {len(text)} characters, not 256')
    return text


def main(font_file, table_source, output, *page_files):
    wanted = set(code_page_glyphs(table_source))
    for name in page_files:
        with open(name, encoding='utf-8') as f:
            wanted.update(c for c in f.read() if c.isprintable())
    # With the font's own date of change, not the hour of the build: the same
    # sources make the same file (and the service worker the same version).
    font = TTFont(font_file, recalcTimestamp=False)
    cmap = font.getBestCmap()
    missing = sorted(c for c in code_page_glyphs(table_source) if ord(c) not in cmap)
    if missing:
        sys.exit(f'{font_file} has no glyph for: ' + ' '.join(f'U+{ord(c):04X}' for c in missing))
    options = subset.Options()
    options.flavor = 'woff2'
    options.layout_features = []  # one advance for every glyph: no kerning, ligatures or forms
    # The copyright notice, the licence and its address, and the names that a
    # browser reads: family, style, full name, PostScript name.
    options.name_IDs = [0, 1, 2, 4, 6, 13, 14]
    options.notdef_outline = True
    # Without the TrueType instructions (two fifths of the file): the outlines
    # and advances are the same; only a rasterizer that obeys them (Windows',
    # at small sizes) would fit the glyphs to the pixels otherwise.
    options.hinting = False
    # The font editor's time stamps, and the layout tables, empty of features.
    options.drop_tables += ['FFTM', 'GDEF', 'GPOS', 'GSUB']
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes={ord(c) for c in wanted if ord(c) in cmap})
    subsetter.subset(font)
    subset.save_font(font, output, options)


if __name__ == '__main__':
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
