#!/usr/bin/env python3
"""Draws the installer's default skin "Standard View" (and a deliberately sparse test skin).

Every picture is drawn here from shapes, so the skin's look is changed by editing this file.
A skin folder holds "main.xml" (root KDMS) and one PNG a element: the element's state pictures
stacked from top to bottom, drawn at twice the natural size so that they stay sharp when the
screen is scaled. main.xml names each element's group, name, file, number of states, the scale
of its pictures and the margins that keep their size when the picture is stretched.

Usage: make-skin.py OUTPUT_FOLDER [--sparse]
"""

import math
import os
import struct
import sys
import zlib

SCALE = 2  # pictures are drawn at twice their natural size


# ---------------------------------------------------------------- colours

def rgb(text, alpha=255):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


ACCENT = rgb('#2F6FDB')
ACCENT_HOVER = rgb('#3C7CE8')
ACCENT_PRESSED = rgb('#2359B8')
BORDER = rgb('#B9C0CA')
BORDER_HOVER = rgb('#7FA3E0')
BORDER_DISABLED = rgb('#D5DAE0')
FACE = rgb('#FFFFFF')
FACE_BOTTOM = rgb('#F1F3F6')
FACE_HOVER = rgb('#F4F8FF')
FACE_HOVER_BOTTOM = rgb('#E6EFFD')
FACE_PRESSED = rgb('#DCE6F7')
FACE_DISABLED = rgb('#F4F5F7')
TEXT = '#1F2328'
TEXT_OVER = '#0F3F95'
TEXT_PRESSED = '#0B2E6E'
TEXT_DISABLED = '#9AA1AB'
TRACK = rgb('#E9ECF1')


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        """Source-over blending of a straight-alpha colour with the given coverage."""
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        sa = colour[3] / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.pixels[y][x]
        out_a = sa + da * (1 - sa)
        if out_a <= 0:
            return
        def channel(s, d):
            return (s * sa + d * da * (1 - sa)) / out_a
        self.pixels[y][x] = (channel(colour[0], dr), channel(colour[1], dg), channel(colour[2], db), out_a)

    def shape(self, box, distance, paint):
        """Fills the pixels whose centres lie inside the signed distance field, anti-aliased.

        box: (x0, y0, x1, y1) area to visit; distance(px, py) < 0 inside;
        paint(px, py) gives the colour at a point."""
        x0, y0, x1, y1 = (int(math.floor(box[0])), int(math.floor(box[1])),
                          int(math.ceil(box[2])), int(math.ceil(box[3])))
        for y in range(max(0, y0 - 1), min(self.height, y1 + 1)):
            for x in range(max(0, x0 - 1), min(self.width, x1 + 1)):
                px, py = x + 0.5, y + 0.5
                coverage = 0.5 - distance(px, py)
                if coverage > 0:
                    self.blend(x, y, paint(px, py), coverage)

    def png(self):
        rows = []
        for row in self.pixels:
            line = bytearray([0])
            for r, g, b, a in row:
                line += bytes((round(r), round(g), round(b), round(a * 255)))
            rows.append(bytes(line))
        raw = b''.join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# ---------------------------------------------------------------- shapes (in canvas pixels)

def rounded_box(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def distance(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius
    return distance


def circle(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def segments(points, half_width):
    """A thick polyline."""
    def distance(px, py):
        best = 1e9
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - ax - t * vx, py - ay - t * vy))
        return best - half_width
    return distance


def triangle(points):
    """Signed distance to a triangle (points clockwise or counter-clockwise)."""
    def distance(px, py):
        inside = True
        sign = None
        best = 1e9
        for i in range(3):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % 3]
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - ax - t * vx, py - ay - t * vy))
            cross = vx * (py - ay) - vy * (px - ax)
            s = cross >= 0
            if sign is None:
                sign = s
            elif s != sign:
                inside = False
        return -best if inside else best
    return distance


def flat(colour):
    return lambda px, py: colour


def vertical(top, bottom, y0, y1):
    return lambda px, py: mix(top, bottom, min(1.0, max(0.0, (py - y0) / max(1.0, y1 - y0))))


def framed_box(canvas, x0, y0, x1, y1, radius, border, top, bottom, width=SCALE):
    """A rounded box with a border of the given width and a vertical gradient inside."""
    canvas.shape((x0, y0, x1, y1), rounded_box(x0, y0, x1, y1, radius), flat(border))
    canvas.shape((x0, y0, x1, y1), rounded_box(x0 + width, y0 + width, x1 - width, y1 - width,
                                               max(0.5, radius - width)), vertical(top, bottom, y0, y1))


# ---------------------------------------------------------------- elements

class Element:
    def __init__(self, group, name, width, height, states, margins=(0, 0, 0, 0)):
        self.group, self.name = group, name
        self.width, self.height, self.states = width, height, states  # natural size of one state
        self.margins = margins
        self.canvas = Canvas(width * SCALE, height * SCALE * states)

    def frame(self, state):
        """Canvas offset of a state picture."""
        return state * self.height * SCALE

    @property
    def file(self):
        return f'{self.group}-{self.name}.png'


BUTTON_LOOKS = [  # normal, hover, pressed, disabled: border, face top, face bottom
    (BORDER, FACE, FACE_BOTTOM),
    (BORDER_HOVER, FACE_HOVER, FACE_HOVER_BOTTOM),
    (ACCENT_PRESSED, FACE_PRESSED, FACE_PRESSED),
    (BORDER_DISABLED, FACE_DISABLED, FACE_DISABLED),
]


def dialog_back():
    e = Element('Frame', 'DialogBack', 16, 256, 1)
    h = e.canvas.height
    e.canvas.shape((0, 0, e.canvas.width, h), lambda px, py: -1,
                   vertical(rgb('#FFFFFF'), rgb('#EEF1F5'), 0, h))
    return e


def button():
    e = Element('Frame', 'Button', 75, 23, 4, margins=(5, 5, 5, 5))
    w, h = e.width * SCALE, e.height * SCALE
    for state, (border, top, bottom) in enumerate(BUTTON_LOOKS):
        y = e.frame(state)
        framed_box(e.canvas, 0.5, y + 0.5, w - 0.5, y + h - 0.5, 4 * SCALE, border, top, bottom)
        if state == 1:  # a soft accent line under the hovered face
            e.canvas.shape((0, y, w, y + h), rounded_box(6, y + h - 5, w - 6, y + h - 3, 1), flat(rgb('#2F6FDB', 90)))
    return e


def check_box():
    e = Element('Frame', 'CheckBox', 16, 16, 8)
    s = 16 * SCALE
    for visual in range(4):
        border, top, bottom = BUTTON_LOOKS[visual]
        for checked in range(2):
            y = e.frame(2 * visual + checked)
            if checked:
                fill = [ACCENT, ACCENT_HOVER, ACCENT_PRESSED, rgb('#B8C4D8')][visual]
                e.canvas.shape((0, y, s, y + s), rounded_box(1, y + 1, s - 1, y + s - 1, 3.5 * SCALE), flat(fill))
                e.canvas.shape((0, y, s, y + s),
                               segments([(8, y + 16.5), (13.5, y + 22), (24, y + 10.5)], 1.6 * SCALE / 2 + 0.6),
                               flat(rgb('#FFFFFF')))
            else:
                framed_box(e.canvas, 1, y + 1, s - 1, y + s - 1, 3.5 * SCALE, border, top, bottom)
    return e


def radio_button():
    e = Element('Frame', 'RadioButton', 16, 16, 8)
    s = 16 * SCALE
    c = s / 2
    for visual in range(4):
        border, top, bottom = BUTTON_LOOKS[visual]
        for checked in range(2):
            y = e.frame(2 * visual + checked)
            if checked:
                ring = [ACCENT, ACCENT_HOVER, ACCENT_PRESSED, rgb('#B8C4D8')][visual]
                e.canvas.shape((0, y, s, y + s), circle(c, y + c, c - 1), flat(ring))
                e.canvas.shape((0, y, s, y + s), circle(c, y + c, c - 1 - 2 * SCALE), flat(rgb('#FFFFFF')))
                e.canvas.shape((0, y, s, y + s), circle(c, y + c, 3.2 * SCALE), flat(ring))
            else:
                e.canvas.shape((0, y, s, y + s), circle(c, y + c, c - 1), flat(border))
                e.canvas.shape((0, y, s, y + s), circle(c, y + c, c - 1 - SCALE), vertical(top, bottom, y, y + s))
    return e


def progress(name):
    e = Element('ProgressBar', name, 64, 14, 1, margins=(7, 0, 7, 0))
    w, h = e.width * SCALE, e.height * SCALE
    if name == 'Back':
        framed_box(e.canvas, 0.5, 0.5, w - 0.5, h - 0.5, 7 * SCALE, rgb('#CBD2DC'), TRACK, rgb('#F3F5F8'))
    else:
        framed_box(e.canvas, 0.5, 0.5, w - 0.5, h - 0.5, 7 * SCALE, ACCENT_PRESSED, rgb('#4A86EE'), ACCENT)
        e.canvas.shape((0, 0, w, h), rounded_box(8, 4, w - 8, 9, 2.5), flat(rgb('#FFFFFF', 70)))
    return e


SCROLL = 16


def scroll_parts():
    parts = []
    for orient in ('Vertical', 'Horizontal'):
        vertical_bar = orient == 'Vertical'
        size = (SCROLL, 64) if vertical_bar else (64, SCROLL)
        back = Element('Scrollbar', orient + 'Background', *size, 1)
        w, h = back.width * SCALE, back.height * SCALE
        back.canvas.shape((0, 0, w, h), lambda px, py: -1, flat(rgb('#F1F3F6')))
        parts.append(back)

        margins = (0, 6, 0, 6) if vertical_bar else (6, 0, 6, 0)
        handle = Element('Scrollbar', orient + 'Handle', *size, 4, margins=margins)
        w, h = handle.width * SCALE, handle.height * SCALE
        for state, colour in enumerate(['#C3C9D2', '#A5AEBB', '#8793A4', '#DDE1E6']):
            y = handle.frame(state)
            inset = 4 * SCALE if state in (0, 3) else 3 * SCALE
            if vertical_bar:
                box = (inset, y + 2 * SCALE, w - inset, y + h - 2 * SCALE)
            else:
                box = (2 * SCALE, y + inset, w - 2 * SCALE, y + h - inset)
            radius = min(box[2] - box[0], box[3] - box[1]) / 2
            handle.canvas.shape(box, rounded_box(*box, radius), flat(rgb(colour)))
        parts.append(handle)

        names = ('VerticalUp', 'VerticalDown') if vertical_bar else ('HorizontalLeft', 'HorizontalRight')
        for index, name in enumerate(names):
            arrow = Element('Scrollbar', name + 'Arrow', SCROLL, SCROLL, 4)
            glyph = Element('Scrollbar', name + 'ArrowGlyph', SCROLL, SCROLL, 4)
            s = SCROLL * SCALE
            for state in range(4):
                y = arrow.frame(state)
                if state in (1, 2):
                    arrow.canvas.shape((0, y, s, y + s), rounded_box(2, y + 2, s - 2, y + s - 2, 3 * SCALE),
                                       flat(rgb('#DDE2E9' if state == 1 else '#C9D0DA')))
                colour = rgb(['#6B7380', '#2F3A48', '#1F2328', '#C2C7CF'][state])
                c = s / 2
                d = 4 * SCALE
                if name.endswith('Up'):
                    pts = [(c - d, y + c + d / 2), (c + d, y + c + d / 2), (c, y + c - d / 2 - 1)]
                elif name.endswith('Down'):
                    pts = [(c - d, y + c - d / 2), (c + d, y + c - d / 2), (c, y + c + d / 2 + 1)]
                elif name.endswith('Left'):
                    pts = [(c + d / 2, y + c - d), (c + d / 2, y + c + d), (c - d / 2 - 1, y + c)]
                else:
                    pts = [(c - d / 2, y + c - d), (c - d / 2, y + c + d), (c + d / 2 + 1, y + c)]
                glyph.canvas.shape((0, y, s, y + s), triangle(pts), flat(colour))
            parts += [arrow, glyph]

    stump = Element('Scrollbar', 'Stump', SCROLL, SCROLL, 1)
    stump.canvas.shape((0, 0, SCROLL * SCALE, SCROLL * SCALE), lambda px, py: -1, flat(rgb('#F1F3F6')))
    parts.append(stump)
    return parts


def header_parts():
    bar = Element('List', 'HeaderBar', 64, 24, 4, margins=(2, 2, 2, 2))
    w, h = bar.width * SCALE, bar.height * SCALE
    for state, (top, bottom) in enumerate([('#FFFFFF', '#F0F2F5'), ('#F6F9FF', '#E7EEFA'),
                                           ('#E2E8F2', '#E2E8F2'), ('#F7F8FA', '#F7F8FA')]):
        y = bar.frame(state)
        bar.canvas.shape((0, y, w, y + h), lambda px, py: -1, vertical(rgb(top), rgb(bottom), y, y + h))
        bar.canvas.shape((0, y, w, y + h), lambda px, py, y=y: -1 if py > y + h - SCALE else 1, flat(BORDER))
        bar.canvas.shape((0, y, w, y + h), lambda px, py, y=y: -1 if px > w - SCALE and py > y + 5 * SCALE
                         and py < y + h - 5 * SCALE else 1, flat(BORDER))
    arrows = Element('List', 'HeaderBarArrow', 12, 12, 4)
    s = 12 * SCALE
    for state in range(4):
        y = arrows.frame(state)
        c = s / 2
        d = 3.5 * SCALE
        # Frames: ascending (up), descending (down), then both darker for a hovered or pressed column.
        up = state % 2 == 0
        pts = ([(c - d, y + c + d / 2), (c + d, y + c + d / 2), (c, y + c - d / 2)] if up else
               [(c - d, y + c - d / 2), (c + d, y + c - d / 2), (c, y + c + d / 2)])
        arrows.canvas.shape((0, y, s, y + s), triangle(pts), flat(rgb('#6B7380' if state < 2 else '#2F3A48')))
    return [bar, arrows]


def tree_parts():
    """Tree: the list's background, the selected row and the expand button (collapsed, expanded);
    Images: the check pictures a checkable list draws (Unchecked, Checked, GrayedCheck)."""
    back = Element('Tree', 'Background', 16, 64, 1)
    w, h = back.width * SCALE, back.height * SCALE
    back.canvas.shape((0, 0, w, h), lambda px, py: -1, flat(rgb('#FFFFFF')))

    selection = Element('Tree', 'Selection', 32, 20, 2, margins=(4, 4, 4, 4))
    w, h = selection.width * SCALE, selection.height * SCALE
    for state, (fill, border) in enumerate([('#DCE8FB', '#9DBCEB'), ('#E8ECF2', '#C9D0DA')]):
        y = selection.frame(state)
        framed_box(selection.canvas, 0.5, y + 0.5, w - 0.5, y + h - 0.5, 3 * SCALE, rgb(border), rgb(fill), rgb(fill))

    button = Element('Tree', 'ExpandButton', 16, 16, 2)
    s = 16 * SCALE
    for state in range(2):
        y = button.frame(state)
        c = s / 2
        d = 3.5 * SCALE
        if state == 0:   # collapsed: a chevron pointing right
            pts = [(c - d / 2 - 1, y + c - d), (c + d / 2 + 1, y + c), (c - d / 2 - 1, y + c + d)]
        else:            # expanded: a chevron pointing down
            pts = [(c - d, y + c - d / 2 - 1), (c, y + c + d / 2 + 1), (c + d, y + c - d / 2 - 1)]
        button.canvas.shape((0, y, s, y + s), segments(pts, 0.8 * SCALE), flat(rgb('#4A5361')))

    checks = []
    for name in ('Unchecked', 'Checked', 'GrayedCheck'):
        e = Element('Images', name, 16, 16, 1)
        s = 16 * SCALE
        if name == 'Unchecked':
            framed_box(e.canvas, 1, 1, s - 1, s - 1, 3.5 * SCALE, BORDER, FACE, FACE_BOTTOM)
        else:
            e.canvas.shape((0, 0, s, s), rounded_box(1, 1, s - 1, s - 1, 3.5 * SCALE), flat(ACCENT))
            if name == 'Checked':
                e.canvas.shape((0, 0, s, s), segments([(8, 16.5), (13.5, 22), (24, 10.5)], 1.6 * SCALE / 2 + 0.6),
                               flat(rgb('#FFFFFF')))
            else:
                e.canvas.shape((0, 0, s, s), rounded_box(8, 14.5, s - 8, 17.5, 1.5), flat(rgb('#FFFFFF')))
        checks.append(e)
    return [back, selection, button] + checks


def warning_picture():
    """ART::Warning: an amber warning triangle with an exclamation mark (the browser warning)."""
    e = Element('ART', 'Warning', 32, 32, 1)
    s = 32 * SCALE
    pts = [(s / 2, 3 * SCALE), (s - 2 * SCALE, s - 4 * SCALE), (2 * SCALE, s - 4 * SCALE)]
    e.canvas.shape((0, 0, s, s), lambda px, py: triangle(pts)(px, py) - 1.5 * SCALE, flat(rgb('#E8A317')))
    e.canvas.shape((0, 0, s, s), segments([(s / 2, 11 * SCALE), (s / 2, 19 * SCALE)], 1.4 * SCALE),
                   flat(rgb('#FFFFFF')))
    e.canvas.shape((0, 0, s, s), circle(s / 2, 23.5 * SCALE, 1.6 * SCALE), flat(rgb('#FFFFFF')))
    return e


STYLES = {
    'Frame::Button': (TEXT, TEXT_OVER, TEXT_PRESSED, TEXT_DISABLED),
    'Frame::Checkbox': (TEXT, TEXT, TEXT, TEXT_DISABLED),
    'Frame::RadioButton': (TEXT, TEXT, TEXT, TEXT_DISABLED),
}


def write_skin(folder, elements, styles, title):
    os.makedirs(folder, exist_ok=True)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<KDMS version="3.0" name="{title}">',
             '  <MAINFRAME/>',
             f'  <Elements scale="{SCALE}">']
    for e in elements:
        with open(os.path.join(folder, e.file), 'wb') as out:
            out.write(e.canvas.png())
        margins = ','.join(str(m) for m in e.margins)
        lines.append(f'    <Element group="{e.group}" name="{e.name}" file="{e.file}" '
                     f'width="{e.width}" height="{e.height}" states="{e.states}" margins="{margins}"/>')
    lines.append('  </Elements>')
    lines.append('  <TextStyles>')
    for name, (normal, over, pressed, disabled) in styles.items():
        lines.append(f'    <Style name="{name}" TextColor="{normal}" OverTextColor="{over}" '
                     f'PressedTextColor="{pressed}" DisabledTextColor="{disabled}"/>')
    lines.append('  </TextStyles>')
    lines.append('</KDMS>')
    with open(os.path.join(folder, 'main.xml'), 'w', encoding='utf-8', newline='\r\n') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    if '--sparse' in sys.argv[2:]:
        # Only a button: everything else must fall back to the toolkit's own drawing.
        write_skin(folder, [button()], {'Frame::Button': STYLES['Frame::Button']}, 'Sparse')
        return
    elements = [dialog_back(), button(), check_box(), radio_button(), progress('Back'), progress('Front')]
    elements += scroll_parts() + header_parts() + tree_parts() + [warning_picture()]
    write_skin(folder, elements, STYLES, 'Standard View')


if __name__ == '__main__':
    main()
