#!/usr/bin/env python3
"""Draws the engine's built-in 5 x 5 pixel font and writes src/engine/text/MiniBitmapFont.inc.

The glyphs below were drawn for this project. The script lays them out on a 128 x 64 sheet
(a few glyphs have fixed places and metrics, the rest are packed into the free room of nine
rows), deflates the sheet's ARGB bytes with zlib and writes them as big-endian 32-bit words
together with the font description XML. Run it again after changing a glyph:
    python3 scripts/make-mini-font.py
"""
import os
import zlib

WIDTH, HEIGHT = 128, 64
ROW_TOPS = [1, 11, 19, 27, 33, 39, 45, 51, 56]
ROW_HEIGHTS = [9, 7, 7, 5, 5, 5, 5, 4, 8]

# Glyph art: '#' is an opaque white pixel. Each entry: (rows, yoffset[, xadvance]).
# yoffset is measured from the line top: capitals and digits stand on rows 2..6, the x-height is
# rows 3..6, descenders reach row 8. The advance defaults to the width plus 1.
G = {}


def glyph(ch, rows, yoff=2, adv=None):
    G[ord(ch) if isinstance(ch, str) else ch] = (rows.split(), yoff, adv)


glyph('!', "# # # . #")
glyph('"', "#.# #.#")
glyph('#', ".#.#. ##### .#.#. ##### .#.#.")
glyph('$', ".#### #.#.. .###. ..#.# ####.")
glyph('%', "##..# ##.#. ..#.. .#.## #..##")
glyph('&', ".#... #.#.. .#.#. #..#. .##.#")
glyph("'", "# #")
glyph('(', ".# #. #. #. .#")
glyph(')', "#. .# .# .# #.")
glyph('*', "#.# .#. #.#", 3)
glyph('+', ".#. ### .#.", 3)
glyph(',', ".# #.", 6)
glyph('-', "###", 4)
glyph('.', "#", 6, 2)
glyph('/', "....# ...#. ..#.. .#... #....")
glyph('0', ".###. #..## #.#.# ##..# .###.")
glyph('1', "..#.. .##.. ..#.. ..#.. .###.")
glyph('2', "####. ....# .###. #.... #####")
glyph('3', "####. ....# .###. ....# ####.")
glyph('4', "#..#. #..#. ##### ...#. ...#.")
glyph('5', "##### #.... ####. ....# ####.")
glyph('6', ".###. #.... ####. #...# .###.")
glyph('7', "##### ....# ...#. ..#.. ..#..")
glyph('8', ".###. #...# .###. #...# .###.")
glyph('9', ".###. #...# .#### ....# .###.")
glyph(':', "# . . #", 3)
glyph(';', ".# .. .. .# #.", 3)
glyph('<', "..# .#. #.. .#. ..#")
glyph('=', "### ... ###", 3)
glyph('>', "#.. .#. ..# .#. #..")
glyph('?', "###. ...# .##. .... .#..")
glyph('@', ".###. #.### #.##. #.... .###.")
glyph('A', ".###. #...# ##### #...# #...#")
glyph('B', "####. #...# ####. #...# ####.")
glyph('C', ".#### #.... #.... #.... .####")
glyph('D', "####. #...# #...# #...# ####.")
glyph('E', "##### #.... ####. #.... #####")
glyph('F', "##### #.... ####. #.... #....")
glyph('G', ".#### #.... #..## #...# .###.")
glyph('H', "#...# #...# ##### #...# #...#")
glyph('I', "### .#. .#. .#. ###")
glyph('J', "..### ...#. ...#. #..#. .##..")
glyph('K', "#...# #..#. ###.. #..#. #...#")
glyph('L', "#.... #.... #.... #.... #####")
glyph('M', "#...# ##.## #.#.# #...# #...#")
glyph('N', "#...# ##..# #.#.# #..## #...#")
glyph('O', ".###. #...# #...# #...# .###.")
glyph('P', "####. #...# ####. #.... #....")
glyph('Q', ".###. #...# #.#.# #..#. .##.#")
glyph('R', "####. #...# ####. #..#. #...#")
glyph('S', ".#### #.... .###. ....# ####.")
glyph('T', "##### ..#.. ..#.. ..#.. ..#..")
glyph('U', "#...# #...# #...# #...# .###.")
glyph('V', "#...# #...# #...# .#.#. ..#..")
glyph('W', "#.....# #.....# #..#..# #.#.#.# .#...#.")
glyph('X', "#...# .#.#. ..#.. .#.#. #...#")
glyph('Y', "#...# .#.#. ..#.. ..#.. ..#..")
glyph('Z', "##### ...#. ..#.. .#... #####")
glyph('[', "## #. #. #. ##")
glyph('\\', "#.... .#... ..#.. ...#. ....#")
glyph(']', "## .# .# .# ##")
glyph('^', ".#. #.#")
glyph('_', "#####", 7)
glyph('`', "#. .#")
glyph('a', ".### #..# #..# .###", 3)
glyph('b', "#... ###. #..# #..# ###.")
glyph('c', ".### #... #... .###", 3)
glyph('d', "...# .### #..# #..# .###")
glyph('e', ".##. #### #... .###", 3)
glyph('f', ".## #.. ### #.. #..")
glyph('g', ".### #..# #..# .### ...# ###.", 3)
glyph('h', "#... ###. #..# #..# #..#")
glyph('i', "# . # # #")
glyph('j', ".# .. .# .# .# .# #.")
glyph('k', "#... #..# ###. #.#. #..#")
glyph('l', "#. #. #. #. .#")
glyph('m', "####. #.#.# #.#.# #.#.#", 3)
glyph('n', "###. #..# #..# #..#", 3)
glyph('o', ".##. #..# #..# .##.", 3)
glyph('p', "###. #..# #..# ###. #... #...", 3)
glyph('q', ".### #..# #..# .### ...# ...#", 3)
glyph('r', "#.# ##. #.. #..", 3)
glyph('s', ".### ##.. ..## ###.", 3)
glyph('t', "#.. ### #.. #.. .##")
glyph('u', "#..# #..# #..# .###", 3)
glyph('v', "#.# #.# #.# .#.", 3)
glyph('w', "#...# #.#.# #.#.# .#.#.", 3)
glyph('x', "#..# .##. .##. #..#", 3)
glyph('y', "#..# #..# #..# .### ...# .##.", 3)
glyph('z', "#### ..#. .#.. ####", 3)
glyph('{', ".## .#. #.. .#. .##")
glyph('|', "# # # # #")
glyph('}', "##. .#. ..# .#. ##.")
glyph('~', ".#.# #.#.", 3)

glyph(161, "# . # # #", 3)                              # inverted exclamation mark
glyph(162, "..#. .### #.#. .### ..#.")                   # cent
glyph(163, "..##. .#... ####. .#... #####")              # pound
glyph(164, "#...# .###. .#.#. .###. #...#")              # currency sign
glyph(165, "#...# .#.#. ##### ..#.. ..#..")              # yen
glyph(166, "# # . # #")                                  # broken bar
glyph(167, ".### .#.. .##. ..#. ###.")                   # section sign
glyph(168, "#.#", 1)                                     # diaeresis
glyph(169, ".###. #.### ##..# #.### .###.")              # copyright
glyph(170, ".## #.# .## ###", 1)                         # feminine ordinal
glyph(171, ".#.# #.#. .#.#", 3)                          # left guillemet
glyph(172, "#### ...#", 4)                               # not sign
glyph(173, "###", 4)                                     # soft hyphen
glyph(174, ".###. ###.# ###.# ##.## .###.")              # registered
glyph(175, "###", 1)                                     # macron
glyph(176, ".#. #.# .#.", 1)                             # degree
glyph(177, ".#. ### .#. ... ###")                        # plus-minus
glyph(178, "##. ..# .#. ###", 1)                         # superscript two
glyph(179, "### .## ..# ###", 1)                         # superscript three
glyph(180, ".# #.", 1)                                   # acute accent
glyph(181, "#..# #..# #..# ###. #... #...", 3)           # micro
glyph(182, ".#### ###.# .##.# ..#.# ..#.#")              # pilcrow
glyph(183, "#", 4)                                       # middle dot
glyph(184, ".# #.", 7)                                   # cedilla
glyph(185, ".# ## .# .#", 1)                             # superscript one
glyph(186, ".#. #.# .#. ###", 1)                         # masculine ordinal
glyph(187, "#.#. .#.# #.#.", 3)                          # right guillemet
glyph(188, "#..#. #.#.. .#.#. #.### ...#.")              # one quarter
glyph(189, "#..#. #.#.. .#.## #..#. ...##")              # one half
glyph(190, "##.#. #.#.. ##.#. #.### ...#.")              # three quarters
glyph(191, "..#. .... .##. #... .###", 3)                # inverted question mark
glyph(198, ".#### #.#.. ##### #.#.. #.###")              # AE
glyph(208, "####. .#..# ###.# .#..# ####.")              # eth
glyph(215, "#.# .#. #.#", 3)                             # multiplication
glyph(216, ".#### #..## #.#.# ##..# ####.")              # O stroke
glyph(222, "#.... ####. #...# ####. #....")              # thorn
glyph(223, ".##. #..# #.#. #..# #.#.")                   # sharp s
glyph(230, "##.## .#### #.#.. #####", 3)                 # ae
glyph(240, "##.. .##. .### #..# .##.")                   # eth
glyph(247, ".#. ... ### ... .#.")                        # division
glyph(248, ".### #.## ##.# ###.", 3)                     # o stroke
glyph(254, "#... ###. #..# #..# ###. #... #...")         # thorn
glyph(8364, "..#### .#.... #####. .#.... ..####")        # euro

# Accents over letters: art per width (5 for capitals, 4 for most small letters, 3 and 2 for i).
ACCENTS = {
    'grave': {5: ".#... ..#..", 4: ".#.. ..#.", 3: "#.. .#.", 2: "#. .#"},
    'acute': {5: "...#. ..#..", 4: "..#. .#..", 3: "..# .#.", 2: ".# #."},
    'circumflex': {5: "..#.. .#.#.", 4: ".##. #..#", 3: ".#. #.#", 2: ".#. #.#"},
    'tilde': {5: ".#... #.#.# ...#.", 4: ".#.# #.#."},
    'diaeresis': {5: ".#.#.", 4: "#..#", 3: "#.#", 2: "#.#"},
    'ring': {5: "..#.. .#.#. ..#..", 4: ".##. #..# .##."},
}
DOTLESS_I = ("# # # #", 3)


def accented(code, base, accent):
    rows, yoff, _ = G[ord(base)] if base != 'dotless i' else (DOTLESS_I[0].split(), DOTLESS_I[1], None)
    width = len(rows[0])
    art = ACCENTS[accent].get(width) or ACCENTS[accent][max(ACCENTS[accent])]
    art = art.split()
    full = max(width, len(art[0]))

    def centre(lines):
        pad = (full - len(lines[0])) // 2
        return ['.' * pad + line + '.' * (full - len(line) - pad) for line in lines]

    G[code] = (centre(art) + ['.' * full] + centre(rows), yoff - len(art) - 1, None)


def cedilla(code, base):
    rows, yoff, _ = G[ord(base)]
    width = len(rows[0])
    hook = ['.' * (width // 2) + '#' + '.' * (width - width // 2 - 1),
            '.' * (width // 2 - 1) + '#' + '.' * (width - width // 2)]
    G[code] = (rows + hook, yoff, None)


for code, base, accent in [
        (192, 'A', 'grave'), (193, 'A', 'acute'), (194, 'A', 'circumflex'), (195, 'A', 'tilde'),
        (196, 'A', 'diaeresis'), (197, 'A', 'ring'), (200, 'E', 'grave'), (201, 'E', 'acute'),
        (202, 'E', 'circumflex'), (203, 'E', 'diaeresis'), (204, 'I', 'grave'), (205, 'I', 'acute'),
        (206, 'I', 'circumflex'), (207, 'I', 'diaeresis'), (209, 'N', 'tilde'), (210, 'O', 'grave'),
        (211, 'O', 'acute'), (212, 'O', 'circumflex'), (213, 'O', 'tilde'), (214, 'O', 'diaeresis'),
        (217, 'U', 'grave'), (218, 'U', 'acute'), (219, 'U', 'circumflex'), (220, 'U', 'diaeresis'),
        (221, 'Y', 'acute'), (224, 'a', 'grave'), (225, 'a', 'acute'), (226, 'a', 'circumflex'),
        (227, 'a', 'tilde'), (228, 'a', 'diaeresis'), (229, 'a', 'ring'), (232, 'e', 'grave'),
        (233, 'e', 'acute'), (234, 'e', 'circumflex'), (235, 'e', 'diaeresis'),
        (236, 'dotless i', 'grave'), (237, 'dotless i', 'acute'), (238, 'dotless i', 'circumflex'),
        (239, 'dotless i', 'diaeresis'), (241, 'n', 'tilde'), (242, 'o', 'grave'), (243, 'o', 'acute'),
        (244, 'o', 'circumflex'), (245, 'o', 'tilde'), (246, 'o', 'diaeresis'), (249, 'u', 'grave'),
        (250, 'u', 'acute'), (251, 'u', 'circumflex'), (252, 'u', 'diaeresis'), (253, 'y', 'acute'),
        (255, 'y', 'diaeresis')]:
    accented(code, base, accent)
cedilla(199, 'C')
cedilla(231, 'c')

# Glyphs whose place on the sheet is fixed: code -> (x, row index).
FIXED = {33: (37, 6), 46: (97, 7), 48: (115, 4), 65: (72, 3), 87: (20, 3), 97: (67, 6), 103: (54, 2),
         106: (13, 2), 195: (1, 0), 8364: (65, 3)}
SPACE = (6, 56)
CODES = list(range(33, 127)) + list(range(161, 256)) + [8364]


def size(code):
    rows = G[code][0]
    return len(rows[0]), len(rows)


def place_all():
    occupied = [[] for _ in ROW_TOPS]  # per row: (start, end) pixel columns, end exclusive
    places = {}

    def fits(row, x, w):
        return x >= 1 and x + w <= WIDTH - 1 and all(x + w + 1 <= a or x >= b + 1 for a, b in occupied[row])

    def put(code, x, row):
        w, h = size(code)
        assert h <= ROW_HEIGHTS[row] and fits(row, x, w), f"glyph {code} does not fit at {x}, row {row}"
        occupied[row].append((x, x + w))
        places[code] = (x, ROW_TOPS[row])

    for code, (x, row) in FIXED.items():
        put(code, x, row)
    occupied[8].append((1, SPACE[0] - 1))  # keep the space's spot apart from its neighbours
    for code in sorted((c for c in CODES if c not in FIXED), key=lambda c: (-size(c)[1], -size(c)[0], c)):
        w, h = size(code)
        rows = sorted((r for r in range(len(ROW_TOPS)) if ROW_HEIGHTS[r] >= h), key=lambda r: ROW_HEIGHTS[r])
        spot = next(((x, r) for r in rows for x in range(1, WIDTH) if fits(r, x, w)), None)
        assert spot, f"no room for glyph {code}"
        put(code, *spot)
    return places


def check_listed(places):
    listed = {33: (37, 45, 1, 5, 1, 2, 3), 46: (97, 51, 1, 1, 0, 6, 2), 48: (115, 33, 5, 5, 0, 2, 6),
              65: (72, 27, 5, 5, 0, 2, 6), 87: (20, 27, 7, 5, 0, 2, 8), 97: (67, 45, 4, 4, 0, 3, 5),
              103: (54, 19, 4, 6, 0, 3, 5), 106: (13, 19, 2, 7, 0, 2, 3), 195: (1, 1, 5, 9, 0, -2, 6),
              8364: (65, 27, 6, 5, 0, 2, 7)}
    for code, expected in listed.items():
        assert metrics(code, places) == expected, f"glyph {code}: {metrics(code, places)}"


def xoffset(code):
    return 1 if code == 33 else 0


def metrics(code, places):
    w, h = size(code)
    rows, yoff, adv = G[code]
    x, y = places[code]
    return (x, y, w, h, xoffset(code), yoff, adv if adv is not None else w + 1 + xoffset(code))


def sheet(places):
    pixels = bytearray(WIDTH * HEIGHT * 4)
    for code, (x, y) in places.items():
        for dy, line in enumerate(G[code][0]):
            for dx, mark in enumerate(line):
                if mark == '#':
                    offset = ((y + dy) * WIDTH + x + dx) * 4
                    pixels[offset:offset + 4] = b'\xff\xff\xff\xff'
    return bytes(pixels)


def font_xml(places):
    lines = ['<font>',
             '  <info face="mini" size="8" bold="0" italic="0" smooth="0"/>',
             '  <common lineHeight="8" base="7" scaleW="128" scaleH="64" pages="1" packed="0"/>',
             f'  <chars count="{len(CODES) + 1}">',
             f'    <char id="32" x="{SPACE[0]}" y="{SPACE[1]}" width="0" height="0" xoffset="0" yoffset="127" '
             'xadvance="3"/>']
    for code in sorted(places):
        x, y, w, h, xo, yo, adv = metrics(code, places)
        lines.append(f'    <char id="{code}" x="{x}" y="{y}" width="{w}" height="{h}" xoffset="{xo}" '
                     f'yoffset="{yo}" xadvance="{adv}"/>')
    lines += ['  </chars>', '</font>']
    return '\n'.join(lines)


def main():
    places = place_all()
    check_listed(places)
    compressed = zlib.compress(sheet(places), 9)
    assert compressed[:2] == b'\x78\xda'
    compressed += b'\0' * (-len(compressed) % 4)
    words = [int.from_bytes(compressed[i:i + 4], 'big') for i in range(0, len(compressed), 4)]
    word_lines = [', '.join(f'0x{w:08X}' for w in words[i:i + 8]) for i in range(0, len(words), 8)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src', 'engine', 'text',
                       'MiniBitmapFont.inc')
    with open(out, 'w') as f:
        f.write('// Generated by scripts/make-mini-font.py: the mini font\'s deflated glyph sheet and its\n'
                '// description. Edit the glyphs in the script, not here.\n\n'
                f'constexpr std::uint32_t SHEET_WORDS[{len(words)}] = {{\n    ' + ',\n    '.join(word_lines) +
                ',\n};\n\n'
                'constexpr std::string_view FONT_XML = R"(' + font_xml(places) + ')";\n')
    print(f'{len(places) + 1} glyphs, {len(words)} words')


main()
