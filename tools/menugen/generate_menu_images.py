#!/usr/bin/env python3
"""Draws the menu screens' images into content/images/menu/: the header band,
the scroll indicators, the softkey buttons, the jukebox badge and the about
screen's picture. Shapes only, deterministic, no outside art.

Run from the repository root: python3 tools/menugen/generate_menu_images.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join("content", "images", "menu")

NAVY = (0x14, 0x20, 0x3A)
HEADER = (0x2A, 0x44, 0x70)
ORANGE = (0xFF, 0x9A, 0x2E)
WHITE = (0xFF, 0xFF, 0xFF)


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def coverage(d):
    """Anti-aliased inside test: d is the signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def rounded_box(x, y, w, h, r):
    """Signed distance from pixel centre (x, y) to a w x h box with radius r."""
    px, py = x + 0.5 - w / 2, y + 0.5 - h / 2
    qx, qy = abs(px) - (w / 2 - r), abs(py) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def triangle(x, y, pts):
    """Signed distance (approximate) to a convex triangle given clockwise."""
    px, py = x + 0.5, y + 0.5
    d = -1e9
    for i in range(3):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 3]
        nx, ny = by - ay, ax - bx
        n = math.hypot(nx, ny)
        d = max(d, ((px - ax) * nx + (py - ay) * ny) / n)
    return d


def header(x, y):
    # A band of the header's blue, lighter at the top, with an orange rule.
    if y >= 33:
        return ORANGE + (255,)
    return mix(HEADER, (0x3A, 0x5C, 0x94), (16 - y) / 16 if y < 16 else 0) + (255,)


def scroll(up):
    def pixel(x, y):
        pts = [(12, 1), (22, 11), (2, 11)] if up else [(2, 1), (22, 1), (12, 11)]
        if not up:
            pts = [(2, 1), (22, 1), (12, 11)]
            pts = [pts[0], pts[2], pts[1]][::-1]
        a = coverage(triangle(x, y, pts))
        return WHITE + (int(a * 230),)
    return pixel


def softkey(symbol):
    def pixel(x, y):
        body = coverage(rounded_box(x, y, 64, 32, 10))
        rim = coverage(rounded_box(x, y, 64, 32, 10) + 2)
        c = mix(ORANGE, NAVY, rim)
        a = body * 235
        if symbol == "back":
            s = coverage(triangle(x, y, [(22, 16), (38, 6), (38, 26)]))
        else:
            s = coverage(triangle(x, y, [(26, 6), (42, 16), (26, 26)]))
        c = mix(c, WHITE, s)
        return c + (int(a),)
    return pixel


def badge(x, y):
    body = coverage(math.hypot(x + 0.5 - 12, y + 0.5 - 12) - 11)
    head = coverage(math.hypot(x + 0.5 - 9.5, y + 0.5 - 16.5) - 3.2)
    stem = coverage(max(abs(x + 0.5 - 12) - 1, abs(y + 0.5 - 11) - 6))
    flag = coverage(triangle(x, y, [(12, 5), (18, 9), (12, 10)]))
    note = max(head, stem, flag)
    return mix(ORANGE, WHITE, note) + (int(body * 255),)


def about(x, y):
    # Dusk sky over two ridges, a ramp and a wheel pair: the game's mood.
    sky = mix((0x3A, 0x5C, 0x94), (0xFF, 0xB0, 0x60), y / 320)
    ridge1 = 210 + 28 * math.sin(x / 70.0) + 12 * math.sin(x / 23.0 + 1)
    ridge2 = 250 + 18 * math.sin(x / 50.0 + 2)
    c = sky
    if y > ridge1:
        c = (0x24, 0x30, 0x50)
    if y > ridge2:
        c = NAVY
    ramp = coverage(triangle(x, y, [(300, 262), (420, 200), (420, 262)]))
    c = mix(c, (0x10, 0x18, 0x2C), ramp)
    for cx in (338, 388):
        r = math.hypot(x + 0.5 - cx, y + 0.5 - 150)
        ring = coverage(abs(r - 17) - 3)
        c = mix(c, ORANGE, ring)
    frame = coverage(max(abs((x + 0.5 - 363) * 0.3 + (y + 0.5 - 140) * 0.95) - 2,
                         abs(x + 0.5 - 363) - 26))
    c = mix(c, ORANGE, frame)
    return c + (255,)


def read_png(path):
    """Reads an 8-bit RGBA PNG (the title the title generator drew)."""
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack(">II", data[16:24])
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * 4
    pixels, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels.append(line)
        prev = line
    return width, height, pixels


def main_header(title):
    # The main menu's header: the game's title centred on the header's band,
    # as wide as the screen so that it is drawn once, where it belongs.
    tw, th, rows = title
    left, top = (480 - tw) // 2, 2

    def pixel(x, y):
        base = ORANGE if y >= 66 else mix(HEADER, (0x3A, 0x5C, 0x94), (20 - y) / 20 if y < 20 else 0)
        tx, ty = x - left, y - top
        if 0 <= tx < tw and 0 <= ty < th:
            r, g, b, a = rows[ty][tx * 4:tx * 4 + 4]
            return mix(base, (r, g, b), a / 255) + (255,)
        return base + (255,)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "header.png"), 480, 36, header)
    title = read_png(os.path.join("content", "textures", "title.png"))
    png(os.path.join(OUT, "main-header.png"), 480, 68, main_header(title))
    png(os.path.join(OUT, "scroll-up.png"), 24, 12, scroll(True))
    png(os.path.join(OUT, "scroll-down.png"), 24, 12, scroll(False))
    png(os.path.join(OUT, "softkey-back.png"), 64, 32, softkey("back"))
    png(os.path.join(OUT, "softkey-on.png"), 64, 32, softkey("on"))
    png(os.path.join(OUT, "badge.png"), 24, 24, badge)
    png(os.path.join(OUT, "about.png"), 480, 320, about)


if __name__ == "__main__":
    main()
