#!/usr/bin/env python3
"""Draws the application's symbol set: simple 24 x 24 stroke icons, black on transparent.

Writes src/design/icons/<name>.svg and src/design/SymbolTable.inc. Run it from the repository
root after changing a drawing:  python3 tools/symbols/make_symbols.py

Conventions: stroke width 2 (the renderer scales every stroke width by the requested weight),
round caps and joins. Knock-outs are drawn in white; the renderer turns white into transparency,
so a filled shape with a white mark shows the mark as a hole.
"""
import math
import os
import sys

B, W = "#000", "#fff"


def st(d, ink=B, w=2):
    return f'<path d="{d}" stroke="{ink}" stroke-width="{w:g}" fill="none"/>'


def fl(d, ink=B):
    return f'<path d="{d}" fill="{ink}" stroke="none"/>'


def fs(d, ink=B, w=2):
    return f'<path d="{d}" fill="{ink}" stroke="{ink}" stroke-width="{w:g}"/>'


def circ(cx, cy, r):
    return f"M{cx - r:g} {cy:g}a{r:g} {r:g} 0 1 0 {2 * r:g} 0a{r:g} {r:g} 0 1 0 {-2 * r:g} 0Z"


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{x + r:g} {y:g}H{x + w - r:g}a{r:g} {r:g} 0 0 1 {r:g} {r:g}V{y + h - r:g}"
            f"a{r:g} {r:g} 0 0 1 {-r:g} {r:g}H{x + r:g}a{r:g} {r:g} 0 0 1 {-r:g} {-r:g}V{y + r:g}"
            f"a{r:g} {r:g} 0 0 1 {r:g} {-r:g}Z")


def poly(points, close=True):
    d = "M" + "L".join(f"{x:g} {y:g}" for x, y in points)
    return d + ("Z" if close else "")


def group(s, cx, cy, content):
    """Scales drawing `content` (made for the full 24 grid) by s around the grid centre, placing
    its centre at (cx, cy)."""
    return (f'<g transform="translate({cx:g} {cy:g}) scale({s:g}) translate(-12 -12)">' + content + "</g>")


# ---- marks: small glyphs drawn in a given ink, used alone and inside enclosures ----

def m_check(ink=B, w=2):
    return st("M5 12.5l4.5 4.5L19 7.5", ink, w)


def m_x(ink=B, w=2):
    return st("M6.5 6.5l11 11M17.5 6.5l-11 11", ink, w)


def m_plus(ink=B, w=2):
    return st("M12 5v14M5 12h14", ink, w)


def m_minus(ink=B, w=2):
    return st("M5 12h14", ink, w)


def m_excl(ink=B, w=2):
    return st("M12 5.5v8", ink, w) + fl(circ(12, 18, 1.4 * w / 2), ink)


def m_excl_small(ink=B, w=2):
    # For heavy strokes in small badges: a shorter bar, so that it stays apart from the dot.
    return st("M12 4.5v6.5", ink, w) + fl(circ(12, 18.8, w * 0.55), ink)


def m_question(ink=B, w=2):
    return st("M8.8 8.6a3.3 3.3 0 1 1 4.9 2.9c-1.1.6-1.7 1.3-1.7 2.6v.6", ink, w) + fl(circ(12, 18.2, 1.4 * w / 2), ink)


def m_info(ink=B, w=2):
    return st("M12 10.5v7", ink, w) + fl(circ(12, 6.6, 1.4 * w / 2), ink)


def m_play(ink=B, w=2):
    return fs("M8.5 6.2v11.6L18 12Z", ink, w)


def m_pause(ink=B, w=2):
    return st("M9 6.5v11M15 6.5v11", ink, w * 1.3)


def m_chev(direction, ink=B, w=2):
    d = {"down": "M6 9.5l6 6 6-6", "up": "M6 14.5l6-6 6 6", "left": "M14.5 6l-6 6 6 6", "right": "M9.5 6l6 6-6 6"}[direction]
    return st(d, ink, w)


def m_arrow(direction, ink=B, w=2):
    d = {"down": "M12 4.5v15M6 13.5l6 6 6-6", "up": "M12 19.5v-15M6 10.5l6-6 6 6",
         "right": "M4.5 12h15M13.5 6l6 6-6 6", "left": "M19.5 12h-15M10.5 6l-6 6 6 6"}[direction]
    return st(d, ink, w)


def m_arrow_up_right(ink=B, w=2):
    return st("M7 17L17 7M9 7h8v8", ink, w)


def m_clock_hands(ink=B, w=2):
    return st("M12 7v5l3.5 2.2", ink, w)


def m_repeat(ink=B, w=2):
    return st("M6 11V9.5A2.5 2.5 0 0 1 8.5 7H17M14.5 4.5L17 7l-2.5 2.5M18 13v1.5a2.5 2.5 0 0 1-2.5 2.5H7M9.5 19.5L7 17l2.5-2.5", ink, w)


def m_reply(ink=B, w=2):
    return fs("M10 6L4 11.5l6 5.5v-3.3c4 0 7 1.2 9.5 4.3-.8-4.8-3.6-8.3-9.5-8.8Z", ink, w * 0.6)


def m_pencil(ink=B, w=2):
    return st("M15.5 5.5l3 3L9 18l-4 1 1-4Z", ink, w)


def m_lines(ink=B, w=2):
    return st("M6 8h12M6 12h12M6 16h8", ink, w)


# ---- enclosures ----

def in_circle(mark, filled):
    if filled:
        return fl(circ(12, 12, 10)) + group(0.62, 12, 12, mark(W, 2 / 0.62 * 1.05))
    return st(circ(12, 12, 9.5)) + group(0.6, 12, 12, mark(B, 2 / 0.6 * 0.95))


def in_square(mark, filled):
    if filled:
        return fl(rrect(2.5, 2.5, 19, 19, 4.5)) + group(0.62, 12, 12, mark(W, 2 / 0.62))
    return st(rrect(3, 3, 18, 18, 4)) + group(0.6, 12, 12, mark(B, 2 / 0.6 * 0.95))


def octagon(filled, mark):
    pts = []
    for i in range(8):
        a = math.pi / 8 + i * math.pi / 4
        pts.append((12 + 10 * math.cos(a), 12 + 10 * math.sin(a)))
    d = poly(pts)
    if filled:
        return fs(d, B, 1) + group(0.6, 12, 12, mark(W, 2 / 0.6))
    return st(d) + group(0.6, 12, 12, mark(B, 2 / 0.6))


def triangle(filled):
    d = "M12 3.5L21.5 20H2.5Z"
    if filled:
        return fs(d, B, 2) + group(0.55, 12, 14.2, m_excl(W, 2 / 0.55))
    return st(d) + group(0.5, 12, 14, m_excl(B, 2 / 0.5))


def badge(base, mark, filled=True):
    """A base drawing with a small round badge at the bottom right carrying `mark`."""
    return (base + fl(circ(18, 18, 6.6), W) + (fl(circ(18, 18, 5.2)) if filled else st(circ(18, 18, 4.6), B, 1.6))
            + group(0.36, 18, 18, mark(W if filled else B, 2 / 0.36)))


# ---- pictures ----

PERSON_HEAD = circ(12, 8, 3.8)
PERSON_BODY = "M4.5 20.5c.4-4.2 3.5-6.5 7.5-6.5s7.1 2.3 7.5 6.5"


def person(filled=False):
    if filled:
        return fl(PERSON_HEAD) + fs("M4.5 20.5c.4-4.2 3.5-6.5 7.5-6.5s7.1 2.3 7.5 6.5Z")
    return st(PERSON_HEAD) + st(PERSON_BODY)


def person2(filled=False):
    back = (fl(circ(16.5, 7.5, 3)) + fs("M13 13.6c1-.5 2.2-.8 3.5-.8 3.1 0 5.4 1.9 5.8 5.7H18")) if filled else (
        st(circ(16.5, 7.5, 3)) + st("M14.2 13.2c.7-.3 1.5-.4 2.3-.4 3.1 0 5.4 1.9 5.8 5.7h-3.8"))
    front = (fl(circ(9, 8.5, 3.5)) + fs("M2.5 20c.4-3.8 3-6 6.5-6s6.1 2.2 6.5 6Z")) if filled else (
        st(circ(9, 8.5, 3.5)) + st("M2.5 20c.4-3.8 3-6 6.5-6s6.1 2.2 6.5 6Z"))
    return back + (fl(circ(9, 8.5, 5), W) if filled else "") + front


def person3():
    return (st(circ(5.5, 9, 2.3)) + st("M1.8 18.5c.2-2.5 1.7-4 3.7-4 1 0 1.8.3 2.5.9") + st(circ(18.5, 9, 2.3))
            + st("M22.2 18.5c-.2-2.5-1.7-4-3.7-4-1 0-1.8.3-2.5.9") + st(circ(12, 8, 3.2)) + st("M6.5 20c.4-3.6 2.6-5.6 5.5-5.6s5.1 2 5.5 5.6Z"))


def person_crop_circle():
    return st(circ(12, 12, 9.5)) + st(circ(12, 10, 3.2)) + st("M6.2 18.6c1.2-2.4 3.3-3.7 5.8-3.7s4.6 1.3 5.8 3.7")


BUBBLE = "M12 4c4.97 0 9 3.13 9 7s-4.03 7-9 7c-1 0-2-.12-2.9-.36L5 19.5l1-3.4C4.2 14.8 3 13 3 11c0-3.87 4.03-7 9-7Z"


def bubble(filled=False):
    return fs(BUBBLE, B, 2) if filled else st(BUBBLE)


def text_bubble():
    return st(BUBBLE) + st("M8 9.5h8M8 12.8h5")


def bubbles_left_right():
    return (st("M10 3.5c3.9 0 7 2.4 7 5.4s-3.1 5.4-7 5.4c-.7 0-1.4-.1-2-.2L4.5 15.5l.8-2.7C3.9 11.8 3 10.4 3 8.9c0-3 3.1-5.4 7-5.4Z")
            + st("M19.2 11.4c1.2.9 1.8 2 1.8 3.3 0 1.4-.8 2.6-2 3.5l.6 2.3-2.8-1.2c-.6.2-1.3.3-2 .3-2.1 0-4-.8-5-2.1"))


def phone_shape(filled=True, s=1.0):
    d = "M7.2 3.5l2.3 3.6-1.6 2.2c.9 2.2 2.6 4 4.8 5l2.2-1.6 3.6 2.3-1 3.3c-.3.9-1.2 1.4-2.1 1.2C9.5 18.4 5.6 14.5 4.5 8.6c-.2-.9.3-1.8 1.2-2.1Z"
    return fs(d, B, 1.5) if filled else st(d)


def phone_bubble(filled):
    b = "M13.5 2.5c3.6 0 6.5 2.1 6.5 4.7s-2.9 4.8-6.5 4.8c-.6 0-1.2 0-1.8-.2L9 13l.6-2.3C8.2 9.8 7 8.6 7 7.2c0-2.6 2.9-4.7 6.5-4.7Z"
    return (fs(b, B, 1.5) if filled else st(b, B, 1.6)) + group(0.62, 8, 15.5, phone_shape(True))


DOC = "M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1Z"


def doc(filled=False):
    if filled:
        return fs(DOC, B, 1.5) + st("M14 3.5V8h4.5", W, 1.5)
    return st(DOC) + st("M14 3v5h5")


def doc_text():
    return doc() + st("M8.5 12.5h7M8.5 16h5")


def magnifier(cx=10.5, cy=10.5, r=6, w=2, ink=B):
    return st(circ(cx, cy, r), ink, w) + st(f"M{cx + r * 0.72:g} {cy + r * 0.72:g}L{cx + r * 1.6:g} {cy + r * 1.6:g}", ink, w * 1.1)


def folder():
    return st("M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z")


def paperclip():
    return st("M16.5 7.5l-7.2 7.2a1.8 1.8 0 0 0 2.5 2.5l7.6-7.6a3.6 3.6 0 0 0-5.1-5.1L6.6 12.2a5.4 5.4 0 0 0 7.6 7.6l5.3-5.3")


PLANE = "M21 3L10.5 13.5M21 3l-6.5 18-4-7.5L3 9.5Z"


def paperplane(filled=False):
    return fs("M21 3l-6.5 18-4-7.5L3 9.5Z", B, 1.6) + st("M21 3L10.5 13.5", W, 1.4) if filled else st(PLANE)


def trash():
    return st("M4.5 6.5h15M9.5 6.5V4.5h5v2M6.5 6.5l1 13a1 1 0 0 0 1 1h7a1 1 0 0 0 1-1l1-13M10 10.5v6M14 10.5v6")


def tray(full=False):
    s = st("M3.5 13.5l2.6-7.6a1.5 1.5 0 0 1 1.4-1h9a1.5 1.5 0 0 1 1.4 1l2.6 7.6V18a1.5 1.5 0 0 1-1.5 1.5h-14A1.5 1.5 0 0 1 3.5 18Z") + st("M3.5 13.5h4.5l1.2 2h5.6l1.2-2h4.5")
    if full:
        s += st("M8.5 8.2h7M8 11h8")
    return s


def key():
    return st(circ(8, 15.5, 4)) + st("M11 12.5l8.5-8.5M16.5 7l2.5 2.5M14 9.5l2 2")


def lock():
    return st(rrect(5, 10.5, 14, 10, 2)) + st("M8 10.5V7.5a4 4 0 0 1 8 0v3") + fl(circ(12, 15.5, 1.4))


SHIELD = "M12 3l7.5 3v5.5c0 4.4-3.1 8-7.5 9.5-4.4-1.5-7.5-5.1-7.5-9.5V6Z"


def shield(mark=None, filled=False):
    if filled:
        return fs(SHIELD, B, 1.5) + (group(0.55, 12, 11.8, mark(W, 2 / 0.55)) if mark else "")
    return st(SHIELD) + (group(0.5, 12, 11.8, mark(B, 2 / 0.5 * 0.95)) if mark else "")


def seal():
    pts = []
    for i in range(24):
        a = i * math.pi / 12 - math.pi / 2
        r = 9.8 if i % 2 == 0 else 8.2
        pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    return st(poly(pts), B, 1.8) + group(0.5, 12, 12, m_check(B, 2 / 0.5 * 0.95))


def globe():
    return st(circ(12, 12, 9)) + st("M3 12h18M12 3c2.5 2.6 3.7 5.6 3.7 9s-1.2 6.4-3.7 9c-2.5-2.6-3.7-5.6-3.7-9S9.5 5.6 12 3Z")


def compass():
    return st(circ(12, 12, 9.5)) + fs("M15.8 8.2l-2.2 5.4-5.4 2.2 2.2-5.4Z", B, 1.2)


def sparkle_path(cx, cy, r):
    k = r * 0.22
    return (f"M{cx:g} {cy - r:g}C{cx + k:g} {cy - k:g} {cx + k:g} {cy - k:g} {cx + r:g} {cy:g}"
            f"C{cx + k:g} {cy + k:g} {cx + k:g} {cy + k:g} {cx:g} {cy + r:g}"
            f"C{cx - k:g} {cy + k:g} {cx - k:g} {cy + k:g} {cx - r:g} {cy:g}"
            f"C{cx - k:g} {cy - k:g} {cx - k:g} {cy - k:g} {cx:g} {cy - r:g}Z")


def sparkle():
    return fs(sparkle_path(12, 12, 9), B, 1.2)


def sparkles():
    return fs(sparkle_path(10, 13, 7.5), B, 1.2) + fs(sparkle_path(18.5, 5.5, 3.2), B, 1) + fs(sparkle_path(19, 17.5, 2.4), B, 1)


def wand():
    return st("M4 20L15 9") + st("M13.5 7.5l3 3") + fs(sparkle_path(18, 5, 2.8), B, 1) + fs(sparkle_path(7.5, 6, 2.2), B, 1) + fs(sparkle_path(19, 15, 2), B, 1)


def waveform():
    return st("M3 11v2M7 8v8M11 4v16M15 7v10M19 10v4M21.5 11.5v1")


def ecg():
    return st("M2.5 12.5h4l2-4 3 9 3-12 2.5 7h4.5")


HEART = "M12 20s-8-4.6-8-10.5A4.5 4.5 0 0 1 12 6.8a4.5 4.5 0 0 1 8 2.7C20 15.4 12 20 12 20Z"


def heart(filled=False):
    return fs(HEART, B, 1.5) if filled else st(HEART)


def flag(filled=False):
    cloth = "M5.5 4.5c3-1.8 5.5 1.6 8.5 0s4 0 4 0v9s-1-1.6-4 0-5.5-1.8-8.5 0Z"
    return st("M5.5 21V4") + (fs(cloth, B, 1.5) if filled else st(cloth))


def hand_raised(filled=False):
    d = ("M8 12V5.5a1.5 1.5 0 0 1 3 0V11M11 10.5V4a1.5 1.5 0 0 1 3 0v6.5M14 10.5V5.5a1.5 1.5 0 0 1 3 0V13"
         "M8 12V9a1.5 1.5 0 0 0-3 0v5.5c0 3.6 2.6 6.5 6.5 6.5h.5c3.3 0 5-2.5 5-5.5V13")
    if filled:
        return (fs("M5 9a1.5 1.5 0 0 1 3 0V5.5a1.5 1.5 0 0 1 3 0V4a1.5 1.5 0 0 1 3 0v1.5a1.5 1.5 0 0 1 3 0v10c0 3-1.7 5.5-5 5.5h-.5C7.6 21 5 18.1 5 14.5Z", B, 1.2)
                + st("M11 5.5v5M14 5.5v5", W, 1.2))
    return st(d)


def hand_wave():
    return hand_raised(True) + st("M19.5 3.5c1 .8 1.7 2 1.9 3.3M2.6 15.5c.3 1.3 1 2.5 2 3.3")


def gear():
    pts = []
    for i in range(16):
        a = i * math.pi / 8 + math.pi / 16
        r = 9.5 if (i // 1) % 2 == 0 else 7.6
        pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    return st(poly(pts), B, 1.8) + st(circ(12, 12, 3))


MOON = "M19.5 14.5A8 8 0 0 1 9.5 4.5a8 8 0 1 0 10 10Z"


def moon():
    return st(MOON)


def moon_stars():
    return st("M16.5 15.5A7 7 0 0 1 8 6.5a7 7 0 1 0 8.5 9Z") + fs(sparkle_path(17, 5, 2.6), B, 1) + fs(sparkle_path(20.5, 10.5, 1.8), B, 1)


def sun():
    rays = "".join(
        f"M{12 + 6.8 * math.cos(a):.2f} {12 + 6.8 * math.sin(a):.2f}L{12 + 9.5 * math.cos(a):.2f} {12 + 9.5 * math.sin(a):.2f}"
        for a in [i * math.pi / 4 for i in range(8)])
    return st(circ(12, 12, 4)) + st(rays)


def timer():
    return st(circ(12, 13.5, 7.5)) + st("M12 13.5V9.5M10 2.8h4M18.3 6.8l1.4-1.4")


def trophy():
    return st("M7.5 4h9v5a4.5 4.5 0 0 1-9 0Z") + st("M7.5 6H4.5v1.5a3 3 0 0 0 3 3M16.5 6h3v1.5a3 3 0 0 1-3 3M12 13.5V17M8.5 20.5h7M9.5 17h5v3.5h-5Z")


def leaf():
    return st("M5 19c0-8 5-13.5 14.5-14.5C19.5 13 14 19 6.5 19.2") + st("M5 19c3-4 6-6.5 10-8.5")


def gift(filled=False):
    if filled:
        return (fs(rrect(3.5, 8.5, 17, 4, 1), B, 1.4) + fs(rrect(5, 12.5, 14, 8, 1), B, 1.4) + st("M12 8.5V20.5", W, 1.6)
                + st("M12 8.5c-1-3.2-4.8-4.5-5.5-2.4-.6 1.7 2.7 2.4 5.5 2.4Zm0 0c1-3.2 4.8-4.5 5.5-2.4.6 1.7-2.7 2.4-5.5 2.4Z"))
    return st(rrect(3.5, 8.5, 17, 4, 1)) + st(rrect(5, 12.5, 14, 8, 1)) + st("M12 8.5v12")


def party_popper():
    return (st("M4 20l4.5-11 6.5 6.5Z") + st("M13 4.5c.8 1.5.6 3-.5 4M19.5 11c-1.5-.8-3-.6-4 .5") + fl(circ(16.5, 4.5, 1.1))
            + fl(circ(20, 8, 1.1)) + fl(circ(19.5, 15, 1.1)))


BOLT = "M13.5 2.5L5 13.5h6l-1 8 8.5-11H12.5Z"


def bolt():
    return fs(BOLT, B, 1.5)


def bolt_horizontal():
    return fs("M2.5 13.5l9-6v3.5h10l-9 6V13.5Z", B, 1.5)


def briefcase(filled=False):
    if filled:
        return fs(rrect(3, 7, 18, 13, 2), B, 1.5) + st("M9 7V5.5A1.5 1.5 0 0 1 10.5 4h3A1.5 1.5 0 0 1 15 5.5V7") + st("M3.5 12.5h17", W, 1.5)
    return st(rrect(3, 7, 18, 13, 2)) + st("M9 7V5.5A1.5 1.5 0 0 1 10.5 4h3A1.5 1.5 0 0 1 15 5.5V7M3 12.5h18")


def storefront():
    return (st("M4 10v10h16V10") + st("M3 10l1.8-5.5h14.4L21 10c0 1.4-1.2 2.5-2.6 2.5S15.8 11.4 15.8 10c0 1.4-1.2 2.5-2.6 2.5h-2.4c-1.4 0-2.6-1.1-2.6-2.5 0 1.4-1.2 2.5-2.6 2.5S3 11.4 3 10Z")
            + st("M10 20v-4.5h4V20"))


def atom():
    return (fl(circ(12, 12, 1.8)) + st('M12 12m-9.5 0a9.5 3.6 0 1 0 19 0a9.5 3.6 0 1 0-19 0')
            + f'<g transform="rotate(60 12 12)">{st("M2.5 12a9.5 3.6 0 1 0 19 0a9.5 3.6 0 1 0-19 0")}</g>'
            + f'<g transform="rotate(-60 12 12)">{st("M2.5 12a9.5 3.6 0 1 0 19 0a9.5 3.6 0 1 0-19 0")}</g>')


def terminal():
    return st(rrect(2.5, 4, 19, 16, 2.5)) + st("M6.5 9l3 3-3 3M11.5 15.5h5")


def list_number():
    return (st("M10 6.5h10M10 12h10M10 17.5h10") + st("M4 5.2l1.3-.7v4", B, 1.4) + st("M3.8 10.6c.3-.6 2.3-.9 2.3.5 0 .9-2.3 1.9-2.3 2.9h2.4", B, 1.4)
            + st("M3.8 16c.5-.5 2.3-.6 2.3.5 0 .5-.5.8-1.1.8.8 0 1.2.4 1.2 1 0 1.2-1.9 1.1-2.4.6", B, 1.4))


def list_bullet():
    return st("M9 6.5h11M9 12h11M9 17.5h11") + fl(circ(4.5, 6.5, 1.5)) + fl(circ(4.5, 12, 1.5)) + fl(circ(4.5, 17.5, 1.5))


def list_dash():
    return st("M9 6.5h11M9 12h11M9 17.5h11M3.5 6.5h2M3.5 12h2M3.5 17.5h2")


def lines3():
    return st("M4 7h16M4 12h16M4 17h16")


def decrease_lines(ink=B, w=2):
    return st("M5 8h14M7.5 12h9M10 16h4", ink, w)


def chart_bar(axis=False):
    s = st("M6 19v-6M12 19V6M18 19v-9")
    return s + (st("M3 21h18") if axis else "")


def chart_line():
    return st("M3 3.5V20.5h18") + st("M6.5 15l4-4.5 3 3 6-6.5")


def chart_uptrend():
    return st("M3 3.5V20.5h18") + st("M6.5 16l4-4.5 3 2.5 6-6.5M15.5 7.5h4v4")


def chart_pie():
    return st("M11 4a8.5 8.5 0 1 0 9 9h-9Z") + st("M14 2.5a7.5 7.5 0 0 1 7.5 7.5H14Z")


def chart_bar_doc():
    return st(rrect(3.5, 3, 17, 18, 2.5)) + st("M7.5 8h5M7.5 12h9M7.5 16h7")


def gauge():
    return st("M4.4 17.5a8.8 8.8 0 1 1 15.2 0") + st("M12 13.5l3.5-4.5") + fl(circ(12, 13.5, 1.6)) + fl(circ(7, 12, .9)) + fl(circ(8.5, 8.2, .9)) + fl(circ(12, 6.8, .9)) + fl(circ(15.5, 8.2, .9))


def face_smiling():
    return st(circ(12, 12, 9.5)) + st("M8 14.2c1 1.6 2.4 2.4 4 2.4s3-.8 4-2.4") + fl(circ(9, 9.8, 1.3)) + fl(circ(15, 9.8, 1.3))


def figure_child():
    return (fl(circ(8, 4.5, 2)) + st("M8 8v6.5M8 14.5l-2 6M8 14.5l2 6M4.5 12l3.5-4 4 4.5 2-1.5") + fl(circ(16.5, 10, 1.6))
            + st("M16.5 13v3.5M16.5 16.5l-1.5 4M16.5 16.5l1.5 4M14 12l2.5 1.5 2.5-1.5"))


def cake(filled=False):
    body = "M4 12.5h16v7.5H4Z"
    s = (fs(body, B, 1.5) if filled else st(body)) + st("M3 20.5h18M8 12.5V10M12 12.5V10M16 12.5V10")
    s += fl("M8 8.8c-.8 0-1.2-.6-1.2-1.2 0-.8 1.2-2.2 1.2-2.2s1.2 1.4 1.2 2.2c0 .6-.4 1.2-1.2 1.2Z") + fl("M12 8.8c-.8 0-1.2-.6-1.2-1.2 0-.8 1.2-2.2 1.2-2.2s1.2 1.4 1.2 2.2c0 .6-.4 1.2-1.2 1.2Z") + fl("M16 8.8c-.8 0-1.2-.6-1.2-1.2 0-.8 1.2-2.2 1.2-2.2s1.2 1.4 1.2 2.2c0 .6-.4 1.2-1.2 1.2Z")
    if filled:
        s += st("M4.5 15.5c1.2 1 2.3 1 3.5 0s2.3-1 3.5 0 2.3 1 3.5 0 2.3-1 3.5 0", W, 1.3)
    else:
        s += st("M4 15.5c1.3 1 2.7 1 4 0s2.7-1 4 0 2.7 1 4 0 2.7-1 4 0", B, 1.4)
    return s


def beacon():
    return (fs("M8.5 20.5l1.5-9h4l1.5 9Z", B, 1.5) + fs(rrect(9, 8.5, 6, 3, 1), B, 1.2) + st("M5 21h14")
            + st("M5.5 8a7 7 0 0 1 2.2-4.4M18.5 8a7 7 0 0 0-2.2-4.4M2.5 9a10 10 0 0 1 2.8-6.3M21.5 9a10 10 0 0 0-2.8-6.3"))


def textformat_size():
    return st("M3 18l4-11 4 11M4.5 14h5") + st("M13 18l3.5-8.5L20 18M14.2 15.2h4.6")


def rect_stack():
    return st(rrect(3.5, 9, 17, 11.5, 2)) + st("M5.5 6h13M7.5 3h9")


def rect_text_magnifier():
    return st("M20.5 10V6.5a2 2 0 0 0-2-2h-13a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2H10") + st("M6.5 8.5h8M6.5 12h4") + magnifier(16, 15.5, 3.2, 2)


def person_text_rect():
    return st(rrect(2.5, 4.5, 19, 15, 2.5)) + st(circ(8.5, 10.5, 2.2)) + st("M5 16.5c.6-1.8 1.9-2.8 3.5-2.8s2.9 1 3.5 2.8M14.5 9.5h4M14.5 13h4")


def clock():
    return st(circ(12, 12, 9.5)) + m_clock_hands()


def clock_fill():
    return fl(circ(12, 12, 10)) + st("M12 6.8v5.2l3.5 2.2", W, 2)


def calendar():
    return st(rrect(3.5, 5, 17, 15.5, 2.5)) + st("M3.5 10h17M8 3v4M16 3v4")


def calendar_timeline():
    return calendar() + st("M7.5 13.5h2M7.5 17h2M12 13.5h4.5M12 17h3", B, 1.8)


def clock_arrow_circlepath():
    return st("M4.2 13.5A8 8 0 1 0 5.6 7.2") + st("M3.5 4v4h4") + st("M12 8v4.3l3 1.8")


def arrow_2_circlepath():
    return st("M19.5 10A7.8 7.8 0 0 0 5.7 7.2M4.5 14a7.8 7.8 0 0 0 13.8 2.8") + fs("M5 3.5v4.8h4.8Z", B, 1) + fs("M19 20.5v-4.8h-4.8Z", B, 1)


def arrow_clockwise():
    return st("M19.5 12A7.5 7.5 0 1 1 16.5 6") + fs("M20 3.5v5.7h-5.7Z", B, 1)


def uturn_backward():
    return st("M9 14.5L4 9.5l5-5M4 9.5h10.5a5.5 5.5 0 0 1 0 11H11")


def forward():
    return fs("M3 6.5v11l8-5.5Z", B, 1.5) + fs("M12 6.5v11l8.5-5.5Z", B, 1.5)


def reply_shape(filled):
    d = "M10 5.5L3 12l7 6.5v-4c4.6 0 8 1.2 11 5-.8-5.6-4.3-9.8-11-10.3Z"
    return fs(d, B, 1.5) if filled else st(d)


def square_and_pencil():
    return st("M19 13.5V19a1.5 1.5 0 0 1-1.5 1.5h-12A1.5 1.5 0 0 1 4 19V7a1.5 1.5 0 0 1 1.5-1.5H11") + st("M17.5 3.5l3 3-8 8H9.5v-3Z")


def square_and_arrow_up():
    return st("M8.5 9.5H6.5a1.5 1.5 0 0 0-1.5 1.5v8a1.5 1.5 0 0 0 1.5 1.5h11a1.5 1.5 0 0 0 1.5-1.5v-8a1.5 1.5 0 0 0-1.5-1.5h-2") + st("M12 14.5V3M8.5 6.5L12 3l3.5 3.5")


def app_arrow():
    return st("M20.5 13.5v4a3 3 0 0 1-3 3h-11a3 3 0 0 1-3-3v-11a3 3 0 0 1 3-3h4") + st("M11 13l9-9M14.5 3.5H20.5V9.5")


def doc_on_doc():
    return st("M8.5 7.5h8l3.5 3.5v9a1 1 0 0 1-1 1H8.5a1 1 0 0 1-1-1v-11.5a1 1 0 0 1 1-1Z") + st("M4.5 15.5V4a1 1 0 0 1 1-1h8")


def doc_on_clipboard():
    return st("M9 4.5H6.5a1.5 1.5 0 0 0-1.5 1.5v13a1.5 1.5 0 0 0 1.5 1.5h3") + st("M15 4.5h2.5A1.5 1.5 0 0 1 19 6v3") + st(rrect(8.5, 3, 7, 3, 1)) + st("M11.5 10.5h6l3 3v7a.5.5 0 0 1-.5.5h-8.5a.5.5 0 0 1-.5-.5v-9.5a.5.5 0 0 1 .5-.5Z")


def doc_text_magnifier():
    return st("M11 21H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h8l5 5v3") + st("M14 3v5h5") + st("M8 10.5h6M8 14h3") + magnifier(15.5, 16, 3, 2)


def heart_text_square():
    return st(rrect(3, 3, 18, 18, 4)) + fs("M12 17s-4.5-2.6-4.5-5.7A2.4 2.4 0 0 1 12 10a2.4 2.4 0 0 1 4.5 1.3C16.5 14.4 12 17 12 17Z", B, 1) + st("M8 7h8", B, 1.6)


def xmark_bin():
    return st("M4 8h16v11.5a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 19.5Z") + st("M3 4h18v4H3Z") + st("M9.5 12l5 5M14.5 12l-5 5")


def circle_dotted():
    return "".join(fl(circ(12 + 9 * math.cos(a), 12 + 9 * math.sin(a), 1.05)) for a in [i * math.pi / 8 for i in range(16)])


def circle_lefthalf():
    return st(circ(12, 12, 9.5)) + fl("M12 2.5a9.5 9.5 0 0 0 0 19Z")


def code():
    return st("M8 7l-5 5 5 5M16 7l5 5-5 5M13.5 4.5l-3 15")


def grid2x2():
    return st(rrect(3.5, 3.5, 7, 7, 1.8)) + st(rrect(13.5, 3.5, 7, 7, 1.8)) + st(rrect(3.5, 13.5, 7, 7, 1.8)) + st(rrect(13.5, 13.5, 7, 7, 1.8))


def bell(filled=False):
    d = "M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 2H4.5Z"
    return (fs(d, B, 1.5) if filled else st(d)) + st("M10 20.5a2.2 2.2 0 0 0 4 0")


def bell_slash():
    return bell() + st("M4 3.5l16 17", W, 4) + st("M4 3.5l16 17")


def arrow_down_to_line():
    return st("M12 3.5V15M6.5 10l5.5 5.5 5.5-5.5M5 20.5h14")


def arrow_left_and_right():
    return st("M3 12h18M7 8l-4 4 4 4M17 8l4 4-4 4")


def arrow_left_arrow_right():
    return st("M4 8h15M15.5 4.5L19 8l-3.5 3.5M20 16H5M8.5 12.5L5 16l3.5 3.5")


def arrow_up_arrow_down():
    return st("M8 20V4.5M4.5 8L8 4.5 11.5 8M16 4v15.5M12.5 16l3.5 3.5 3.5-3.5")


def arrow_down_right():
    return st("M7 7l10 10M17 9v8H9")


def network():
    return (st(circ(12, 5, 2.2)) + st(circ(5, 18, 2.2)) + st(circ(19, 18, 2.2)) + st(circ(12, 13, 2))
            + st("M12 7.2v3.8M10.4 14.2l-3.7 2.5M13.6 14.2l3.7 2.5"))


# ---- the table: name -> drawing ----

SYMBOLS = {
    "checkmark": m_check(),
    "xmark": m_x(),
    "plus": m_plus(),
    "minus": m_minus(),
    "ellipsis": fl(circ(5.5, 12, 1.8)) + fl(circ(12, 12, 1.8)) + fl(circ(18.5, 12, 1.8)),
    "chevron.down": m_chev("down"),
    "chevron.up": m_chev("up"),
    "chevron.left": m_chev("left"),
    "chevron.right": m_chev("right"),
    "chevron.up.chevron.down": st("M7.5 9.5L12 5l4.5 4.5M7.5 14.5L12 19l4.5-4.5"),
    "chevron.down.circle.fill": in_circle(lambda ink, w: m_chev("down", ink, w), True),
    "chevron.right.circle.fill": in_circle(lambda ink, w: m_chev("right", ink, w), True),
    "chevron.left.forwardslash.chevron.right": code(),
    "arrow.right": m_arrow("right"),
    "arrow.up": m_arrow("up"),
    "arrow.up.right": m_arrow_up_right(),
    "arrow.down.right": arrow_down_right(),
    "arrow.down.circle": in_circle(lambda ink, w: m_arrow("down", ink, w), False),
    "arrow.down.circle.fill": in_circle(lambda ink, w: m_arrow("down", ink, w), True),
    "arrow.up.right.circle": in_circle(m_arrow_up_right, False),
    "arrow.up.right.square": in_square(m_arrow_up_right, False),
    "arrow.down.to.line": arrow_down_to_line(),
    "arrow.left.and.right": arrow_left_and_right(),
    "arrow.left.arrow.right": arrow_left_arrow_right(),
    "arrow.up.arrow.down": arrow_up_arrow_down(),
    "arrow.up.forward.app": app_arrow(),
    "arrow.clockwise": arrow_clockwise(),
    "arrow.uturn.backward": uturn_backward(),
    "arrow.triangle.2.circlepath": arrow_2_circlepath(),
    "arrowshape.turn.up.left.fill": reply_shape(True),
    "arrowshape.turn.up.left.circle": in_circle(lambda ink, w: m_reply(ink, w), False),
    "forward": forward(),
    "circle": st(circ(12, 12, 9.5)),
    "circle.fill": fl(circ(12, 12, 10)),
    "circle.dotted": circle_dotted(),
    "circle.lefthalf.filled": circle_lefthalf(),
    "checkmark.circle": in_circle(m_check, False),
    "checkmark.circle.fill": in_circle(m_check, True),
    "xmark.circle": in_circle(m_x, False),
    "xmark.circle.fill": in_circle(m_x, True),
    "plus.circle": in_circle(m_plus, False),
    "plus.circle.fill": in_circle(m_plus, True),
    "minus.circle": in_circle(m_minus, False),
    "questionmark.circle": in_circle(m_question, False),
    "info.circle.fill": in_circle(m_info, True),
    "exclamationmark.circle.fill": in_circle(m_excl, True),
    "exclamationmark.triangle": triangle(False),
    "exclamationmark.triangle.fill": triangle(True),
    "exclamationmark.octagon.fill": octagon(True, m_excl),
    "xmark.octagon.fill": octagon(True, m_x),
    "play.fill": fs("M7 4.5v15L19.5 12Z", B, 1.5),
    "play.circle": in_circle(m_play, False),
    "play.circle.fill": in_circle(m_play, True),
    "play.rectangle.fill": fl(rrect(2, 4.5, 20, 15, 3.5)) + fs("M10 9v6l5-3Z", W, 1.5),
    "pause.circle": in_circle(m_pause, False),
    "pause.circle.fill": in_circle(m_pause, True),
    "repeat": m_repeat(),
    "repeat.circle.fill": in_circle(m_repeat, True),
    "pencil": m_pencil(),
    "pencil.line": st("M14.5 4.5l3 3L8 17l-4 1 1-4Z") + st("M12 20.5h8"),
    "pencil.circle.fill": in_circle(m_pencil, True),
    "square.and.pencil": square_and_pencil(),
    "square.and.arrow.up": square_and_arrow_up(),
    "square.grid.2x2": grid2x2(),
    "person": person(),
    "person.fill": person(True),
    "person.2": person2(),
    "person.2.fill": person2(True),
    "person.3": person3(),
    "person.badge.plus": group(0.92, 10.5, 11.5, person()) + badge("", m_plus, False),
    "person.crop.circle": person_crop_circle(),
    "person.crop.circle.badge.plus": badge(person_crop_circle(), m_plus),
    "person.crop.circle.badge.questionmark": badge(person_crop_circle(), m_question),
    "person.crop.circle.badge.exclamationmark": badge(person_crop_circle(), m_excl_small),
    "person.text.rectangle": person_text_rect(),
    "figure.and.child.holdinghands": figure_child(),
    "message": bubble(),
    "message.fill": bubble(True),
    "text.bubble": text_bubble(),
    "plus.bubble": st(BUBBLE) + st("M12 7.8v6.4M8.8 11h6.4"),
    "bubble.left.and.bubble.right": bubbles_left_right(),
    "phone.fill": phone_shape(True),
    "phone.bubble.left": phone_bubble(False),
    "phone.bubble.left.fill": phone_bubble(True),
    "doc.fill": doc(True),
    "doc.on.doc": doc_on_doc(),
    "doc.on.clipboard": doc_on_clipboard(),
    "doc.text.magnifyingglass": doc_text_magnifier(),
    "folder": folder(),
    "paperclip": paperclip(),
    "paperplane": paperplane(),
    "paperplane.fill": paperplane(True),
    "trash": trash(),
    "xmark.bin": xmark_bin(),
    "tray": tray(),
    "tray.full": tray(True),
    "key": key(),
    "lock": lock(),
    "lock.shield": shield() + group(0.42, 12, 12.3, lock()),
    "shield": shield(),
    "checkmark.shield": shield(m_check),
    "checkmark.shield.fill": shield(m_check, True),
    "checkmark.seal": seal(),
    "magnifyingglass": magnifier(),
    "rectangle.and.text.magnifyingglass": rect_text_magnifier(),
    "rectangle.stack": rect_stack(),
    "network": network(),
    "safari": compass(),
    "sparkle": sparkle(),
    "sparkles": sparkles(),
    "wand.and.stars": wand(),
    "waveform": waveform(),
    "waveform.path.ecg": ecg(),
    "heart": heart(),
    "heart.text.square": heart_text_square(),
    "flag": flag(),
    "flag.fill": flag(True),
    "hand.raised": hand_raised(),
    "hand.raised.fill": hand_raised(True),
    "hand.wave.fill": hand_wave(),
    "gearshape": gear(),
    "moon": moon(),
    "moon.stars": moon_stars(),
    "sun.max": sun(),
    "timer": timer(),
    "trophy": trophy(),
    "leaf": leaf(),
    "gift.fill": gift(True),
    "party.popper": party_popper(),
    "bolt.fill": bolt(),
    "bolt.horizontal": bolt_horizontal(),
    "briefcase": briefcase(),
    "briefcase.fill": briefcase(True),
    "storefront": storefront(),
    "atom": atom(),
    "terminal": terminal(),
    "list.number": list_number(),
    "list.bullet": list_bullet(),
    "list.dash": list_dash(),
    "line.3.horizontal": lines3(),
    "line.3.horizontal.decrease.circle": in_circle(decrease_lines, False),
    "chart.bar": chart_bar(),
    "chart.bar.xaxis": chart_bar(True),
    "chart.xyaxis.line": chart_line(),
    "chart.line.uptrend.xyaxis": chart_uptrend(),
    "chart.pie": chart_pie(),
    "chart.bar.doc.horizontal": chart_bar_doc(),
    "gauge.with.dots.needle.bottom.50percent": gauge(),
    "face.smiling": face_smiling(),
    "birthday.cake": cake(),
    "birthday.cake.fill": cake(True),
    "light.beacon.max.fill": beacon(),
    "textformat.size": textformat_size(),
    "clock": clock(),
    "clock.fill": clock_fill(),
    "clock.arrow.circlepath": clock_arrow_circlepath(),
    "clock.badge.checkmark": badge(clock(), m_check),
    "calendar": calendar(),
    "calendar.badge.clock": badge(calendar(), lambda ink, w: st("M12 6v6l3.5 2", ink, w)),
    "calendar.day.timeline.left": calendar_timeline(),
    "bell": bell(),
    "bell.slash": bell_slash(),
    "bell.badge": badge(bell(), lambda ink, w: "", True),
    "bell.badge.fill": badge(bell(True), lambda ink, w: "", True),
}

HEADER = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" '
          'stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">')


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    icons = os.path.join(root, "src", "design", "icons")
    os.makedirs(icons, exist_ok=True)
    for old in os.listdir(icons):
        if old.endswith(".svg"):
            os.remove(os.path.join(icons, old))
    for name, body in sorted(SYMBOLS.items()):
        with open(os.path.join(icons, name + ".svg"), "w") as f:
            f.write(HEADER + body + "</svg>\n")
    with open(os.path.join(root, "src", "design", "SymbolTable.inc"), "w") as f:
        f.write("// Generated by tools/symbols/make_symbols.py from the drawings it writes; edit the script, not\n")
        f.write("// this file.\nconst Entry entries[] = {\n")
        for name in sorted(SYMBOLS):
            f.write(f'    {{"{name}", "{name}"}},\n')
        f.write("};\n")
    print(f"{len(SYMBOLS)} symbols written to {icons}")


if __name__ == "__main__":
    sys.exit(main())
