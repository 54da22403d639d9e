#!/usr/bin/env python3
"""Draws the 2D images of the ride HUD into content/images/hud: the touch
buttons and their pressed highlight, the jukebox's buttons (play, pause,
previous, next, stop and the playlist, in the common media symbols), the
crash flash's red field, the trick icon cell and the 20 trick icons, the check mark and each trick's hint:
its gesture shape drawn as the stroke to copy. Every image is built from our own simple shapes (discs, polygons,
bars) with 4 x 4 supersampled edges.

Deterministic: no randomness, no timestamps; running it again gives the same
bytes. The output is committed; run it again after a change here:
    python3 tools/hudgen/generate_hud_images.py content
"""

import json
import math
import os
import sys

# The PNG writer of the asset generator: one encoder for every generated image.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assetgen"))
from generate_assets import png  # noqa: E402

SAMPLES = 4

class Canvas:
    """Straight-alpha RGBA pixels; shapes are painted over one another."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(fill) for _ in range(width * height)]

    def paint(self, inside, colour, bounds=None):
        x0, y0, x1, y1 = bounds or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    self._over(x, y, colour, hits / (SAMPLES * SAMPLES))

    def _over(self, x, y, colour, coverage):
        dst = self.px[y * self.width + x]
        a = colour[3] / 255.0 * coverage
        da = dst[3] / 255.0
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            dst[i] = round((colour[i] * a + dst[i] * da * (1 - a)) / out_a)
        dst[3] = round(out_a * 255)

    def disc(self, cx, cy, r, colour):
        self.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, r, width, colour):
        self.paint(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def rect(self, x0, y0, x1, y1, colour, radius=0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            dx = max(x0 + radius - x, 0, x - (x1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - radius))
            return dx * dx + dy * dy <= radius * radius
        self.paint(inside, colour, (x0, y0, x1, y1))

    def polygon(self, points, colour):
        def inside(x, y):
            odd = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    odd = not odd
            return odd
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.paint(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, ax, ay, bx, by, width, colour):
        length = math.hypot(bx - ax, by - ay)
        ux, uy = (bx - ax) / length, (by - ay) / length

        def inside(x, y):
            t = (x - ax) * ux + (y - ay) * uy
            t = max(0.0, min(length, t))
            return math.hypot(x - (ax + ux * t), y - (ay + uy * t)) <= width / 2
        self.paint(inside, colour, (min(ax, bx) - width, min(ay, by) - width,
                                    max(ax, bx) + width, max(ay, by) + width))

    def bytes(self):
        return [c for p in self.px for c in p]


WHITE = (255, 255, 255, 255)
PLATE = (20, 24, 32, 150)


def in_rounded(x, y, lo, hi, radius):
    """Inside the square lo..hi (both axes) with corners rounded by radius."""
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    dx = max(lo + radius - x, 0, x - (hi - radius))
    dy = max(lo + radius - y, 0, y - (hi - radius))
    return dx * dx + dy * dy <= radius * radius


def button(draw_symbol):
    """A 64 x 64 plate with a light rim and a white symbol."""
    c = Canvas(64, 64)
    c.rect(2, 2, 62, 62, PLATE, radius=12)
    # The rim follows the plate's rounded corners: a square band would leave
    # light corners outside the plate.
    c.paint(lambda x, y: in_rounded(x, y, 2, 62, 12) and not in_rounded(x, y, 6, 58, 8),
            (255, 255, 255, 90))
    draw_symbol(c)
    return c


def turn_arrow(c, start, end):
    """An arc about the plate's centre from angle start to
    end (degrees, counted counter-clockwise as the screen shows them), and a
    head at its end pointing the way the arc turns."""
    cx, cy, r = 32, 30, 16
    sign = 1 if end > start else -1

    def at(a):
        return cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))

    # The shaft stops short of the head's base so the head ends the stroke.
    shaft_end = end - sign * 10
    steps = 24
    for i in range(steps):
        ax, ay = at(start + (shaft_end - start) * i / steps)
        bx, by = at(start + (shaft_end - start) * (i + 1) / steps)
        c.line(ax, ay, bx, by, 5, WHITE)
    bx, by = at(end)
    a = math.radians(end)
    ux, uy = -sign * math.sin(a), -sign * math.cos(a)  # along the turn, on screen
    tip = (bx + ux * 9, by + uy * 9)
    c.polygon([tip, (bx - ux * 4 - uy * 9, by - uy * 4 + ux * 9),
               (bx - ux * 4 + uy * 9, by - uy * 4 - ux * 9)], WHITE)


def lean_back(c):
    # Counter-clockwise: a bike riding to the right lifts its front.
    turn_arrow(c, 70, 200)


def lean_forward(c):
    # Clockwise: the front goes down.
    turn_arrow(c, 110, -20)


def brake(c):
    c.polygon([(20, 14), (44, 14), (54, 32), (44, 50), (20, 50), (10, 32)], (220, 40, 40, 255))
    c.rect(18, 29, 46, 35, WHITE)


# The pause plate's inside is opaque: the ride's pause widget draws its own
# II under this button (for when the touch buttons are hidden), and through
# a see-through plate that text's dark rim showed as a stroke beside the bars.
# The colour is the plate seen over the sky, where the button stands.
PAUSE_PLATE = (56, 76, 102, 255)


def pause(c):
    c.rect(6, 6, 58, 58, PAUSE_PLATE, radius=8)
    pause_bars(c)


# The jukebox's buttons: the common media symbols on the plate of the ride's
# buttons, each centred on the plate so that a row of them lines up.


def play(c):
    c.polygon([(23, 15), (23, 49), (49, 32)], WHITE)


def pause_bars(c):
    """The jukebox's pause; the ride's pause draws it on a plate of its own."""
    c.rect(20, 16, 28, 48, WHITE, radius=2)
    c.rect(36, 16, 44, 48, WHITE, radius=2)


def skip(c, toward):
    """A bar at the end the skip goes to and two triangles pointing at it:
    toward -1 is previous, 1 next. The symbol spans offsets -14 to 19 from
    the tips' meeting point, so it is moved back by half of 5 to be centred."""
    def x(offset):
        return 32 + toward * (offset - 2.5)
    c.rect(min(x(14), x(19)), 18, max(x(14), x(19)), 46, WHITE, radius=1)
    for tip in (14, 0):
        c.polygon([(x(tip), 32), (x(tip - 14), 18), (x(tip - 14), 46)], WHITE)


def previous(c):
    skip(c, -1)


def next_song(c):
    skip(c, 1)


def stop(c):
    c.rect(20, 20, 44, 44, WHITE, radius=2)


def playlist(c):
    """A list: three rows, each a dot and a line."""
    for y in (20, 32, 44):
        c.disc(18, y, 3, WHITE)
        c.line(26, y, 46, y, 5, WHITE)


def pressed():
    """Under a pressed button: a bright glow filling the button's square."""
    c = Canvas(64, 64)
    c.rect(0, 0, 64, 64, (255, 220, 80, 110), radius=14)
    c.rect(4, 4, 60, 60, (255, 240, 160, 120), radius=10)
    return c


def crash_flash():
    """The crash flash: an opaque red field, faded by the graphics' alpha and
    cut to the view by the region drawn."""
    return Canvas(512, 512, (230, 20, 10, 255))


ICON = 32


def icon_cell():
    """Image 94: the trick icon cell, its size is the hint layouts' cell."""
    c = Canvas(ICON, ICON)
    c.ring(16, 16, 15, 2, (255, 255, 255, 160))
    return c


def trick_icon(t):
    """Trick t: a disc in the trick's own hue with a polygon of 3 to 7 sides,
    turned by the trick's number, and a dot for each tenth."""
    hue = (t * 0.61803) % 1.0
    r, g, b = [round(255 * (0.35 + 0.55 * max(0.0, min(1.0, abs((hue * 6 + k) % 6 - 3) - 1))))
               for k in (0, 4, 2)]
    c = Canvas(ICON, ICON)
    c.disc(16, 16, 15, (r, g, b, 255))
    c.ring(16, 16, 15, 1.5, WHITE)
    sides = 3 + t % 5
    turn = t * 0.7
    points = [(16 + 9 * math.cos(turn + 2 * math.pi * k / sides),
               16 + 9 * math.sin(turn + 2 * math.pi * k / sides)) for k in range(sides)]
    c.polygon(points, WHITE)
    for k in range(t // 5 + 1):
        c.disc(9 + 5 * k, 27, 1.6, (20, 20, 20, 255))
    return c


def check_mark():
    c = Canvas(ICON, ICON)
    c.line(7, 17, 13, 24, 5, (40, 200, 60, 255))
    c.line(13, 24, 26, 8, 5, (40, 200, 60, 255))
    return c


# The hint's frame and the template space it shows: templates are drawn in
# the recogniser's view pixels (about 40 to 210), centred on (128, 120).
HINT_WIDTH, HINT_HEIGHT = 319, 200
HINT_SCALE = 0.9
SHADE = (0, 0, 0, 170)
START = (80, 220, 110, 255)


def trick_hint(shape):
    """319 x 200: trick t's own gesture shape as a stroke to copy: a green
    disc where the finger goes down, the path in white over a dark edge, and
    an arrow head at the end pointing the way the last stretch runs."""
    c = Canvas(HINT_WIDTH, HINT_HEIGHT)
    c.rect(1, 1, HINT_WIDTH - 2, HINT_HEIGHT - 2, (255, 255, 255, 50), radius=16)
    points = [(HINT_WIDTH / 2 + (x - 128) * HINT_SCALE, HINT_HEIGHT / 2 + (y - 120) * HINT_SCALE)
              for x, y in shape]
    (ax, ay), (bx, by) = points[-2], points[-1]
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    # The path stops short of the tip so the arrow head ends the stroke.
    body = points[:-1] + [(bx - ux * 12, by - uy * 12)]
    for width, colour in ((16, SHADE), (9, WHITE)):
        for (px, py), (qx, qy) in zip(body, body[1:]):
            c.line(px, py, qx, qy, width, colour)
    for grow, colour in ((4, SHADE), (0, WHITE)):
        c.polygon(arrow_head(bx, by, ux, uy, grow), colour)
    sx, sy = points[0]
    c.disc(sx, sy, 14, SHADE)
    c.disc(sx, sy, 11, START)
    return c


def arrow_head(x, y, ux, uy, grow):
    """A triangle whose tip is 6 pixels past (x, y) along (ux, uy), grown
    outwards by grow pixels."""
    tip = (x + ux * (6 + grow), y + uy * (6 + grow))
    back, half = 18 + grow, 16 + grow
    return [tip, (x - ux * back - uy * half, y - uy * back + ux * half),
            (x - ux * back + uy * half, y - uy * back - ux * half)]


def trick_shapes(content):
    """The gesture shape of each trick row, in row order: the trick table names
    a gesture resource, the manifest names its shape in the gesture file."""
    with open(os.path.join(content, "manifest.json")) as f:
        manifest = json.load(f)
    with open(os.path.join(content, "tables", "tricks.json")) as f:
        tricks = json.load(f)["tricks"]
    shapes = {}
    for entry in manifest["resources"]:
        if entry.get("type") == "gesture":
            with open(os.path.join(content, "gestures", "tricks.json")) as f:
                shapes[entry["id"]] = json.load(f)[entry["gesture"]]
    return [shapes[trick["gesture"]] for trick in tricks]


def images(content):
    out = {
        "button-lean-back": button(lean_back),
        "button-lean-forward": button(lean_forward),
        "button-brake": button(brake),
        "button-pause": button(pause),
        "jukebox-play": button(play),
        "jukebox-pause": button(pause_bars),
        "jukebox-previous": button(previous),
        "jukebox-next": button(next_song),
        "jukebox-stop": button(stop),
        "jukebox-playlist": button(playlist),
        "button-pressed": pressed(),
        "crash-flash": crash_flash(),
        "trick-cell": icon_cell(),
        "check-mark": check_mark(),
    }
    for t in range(20):
        out["trick-%02d" % t] = trick_icon(t)
    for t, shape in enumerate(trick_shapes(content)):
        out["hint-%02d" % t] = trick_hint(shape)
    return out


def main(content):
    folder = os.path.join(content, "images", "hud")
    os.makedirs(folder, exist_ok=True)
    for name, canvas in sorted(images(content).items()):
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(canvas.width, canvas.height, canvas.bytes()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
