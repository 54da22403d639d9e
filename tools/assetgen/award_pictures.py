"""The award pictures: the three medal plates of the mission menu (bronze,
silver, gold), drawn pixel by pixel into content/images, and the four
achievement pictures of the award screen (cup, star, flame, wheel), small
solids with coloured faces into content/meshes (the award screen draws
them as objects of the object table). The output is committed. Run from the repository root:
python3 tools/assetgen/award_pictures.py [content]."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate_assets import Obj, png, texture  # noqa: E402

MEDAL_SIZE = 32


def medal(rim, body):
    """A round plate with a ribbon notch: clear outside, a rim, a body
    shaded from the upper left."""
    def colour(x, y):
        dx, dy = x - 15.5, y - 15.5
        r = math.hypot(dx, dy)
        if r > 15.0:
            return (0, 0, 0, 0)
        if r > 12.5:
            return rim + (255,)
        shade = 1.0 + (-dx - dy) / 40.0
        return tuple(c * shade for c in body) + (255,)
    return colour


MEDALS = {
    "medal-bronze": medal((120, 70, 30), (205, 127, 50)),
    "medal-silver": medal((120, 120, 130), (200, 200, 210)),
    "medal-gold": medal((150, 110, 20), (245, 200, 60)),
}

# ---- the achievement pictures: small solids the award screen draws -------
#
# Built about the origin, then scaled by AWARD_SCALE and raised by
# AWARD_RAISE (metres; the bundle counts 1024 units a metre): each stands
# about 1.2 m tall, a little under the point the award screen's camera looks
# at (0.7 m over the origin, from 3.5 m in front), below the description. The faces
# carry their own colour, shaded once here by a light from the upper left in
# front (the award material draws vertex colours unlit).

AWARD_LIGHT = (-0.4, 0.55, 0.73)
AWARD_SEGMENTS = 16
AWARD_SCALE = 7.0
AWARD_RAISE = 0.28


def _normalised(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


def _shaded(colour, n):
    lit = max(0.0, sum(a * b for a, b in zip(_normalised(n), _normalised(AWARD_LIGHT))))
    return tuple(min(1.0, c * (0.45 + 0.6 * lit)) for c in colour)


def _coloured_face(o, points, n, colour):
    ni = o.normal(_normalised(n))
    c = _shaded(colour, n)
    o.face([(o.vertex(p, c), o.uv(0, 0), ni) for p in points])


def _lathe(o, profile, colour_at, turn=lambda p: p):
    """Turns a silhouette of (radius, y) points about the y axis. The
    silhouette is walked with the solid on its left, so that each segment's
    outward normal is (dy, -dr). turn maps each point (and normal) after."""
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        nr, ny = y1 - y0, -(r1 - r0)
        for s in range(AWARD_SEGMENTS):
            a0 = 2 * math.pi * s / AWARD_SEGMENTS
            a1 = 2 * math.pi * (s + 1) / AWARD_SEGMENTS
            am = (a0 + a1) / 2
            ring = [(r0, y0, a0), (r1, y1, a0), (r1, y1, a1), (r0, y0, a1)]
            points = []
            for r, y, a in ring:
                p = turn((r * math.cos(a), y, r * math.sin(a)))
                if p not in points:  # a point on the axis closes a triangle
                    points.append(p)
            n = turn((nr * math.cos(am), ny, nr * math.sin(am)))
            _coloured_face(o, points, n, colour_at((y0 + y1) / 2))


def _oriented_box(o, centre, axes, half, colour):
    """A box of half extents half along three orthonormal axes."""
    for k in range(3):
        for side in (-1, 1):
            n = tuple(side * c for c in axes[k])
            u, w = axes[(k + 1) % 3], axes[(k + 2) % 3]
            hu, hw = half[(k + 1) % 3], half[(k + 2) % 3]
            points = []
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                points.append(tuple(centre[i] + n[i] * half[k] + a * hu * u[i] + b * hw * w[i]
                                    for i in range(3)))
            _coloured_face(o, points, n, colour)


def award_cup():
    o = Obj("achievement picture: a gold cup on a stand, with two handles")
    gold = (0.95, 0.74, 0.2)
    _lathe(o, [(0.0, -0.085), (0.045, -0.085), (0.045, -0.072), (0.012, -0.062), (0.012, -0.022),
               (0.022, -0.016), (0.05, 0.0), (0.06, 0.04), (0.062, 0.075), (0.054, 0.075),
               (0.052, 0.042), (0.043, 0.008), (0.0, 0.008)], lambda y: gold)
    x = (1.0, 0.0, 0.0)
    y = (0.0, 1.0, 0.0)
    z = (0.0, 0.0, 1.0)
    for side in (-1, 1):
        _oriented_box(o, (side * 0.082, 0.035, 0.0), (x, y, z), (0.006, 0.024, 0.006), gold)
        for height in (0.012, 0.058):
            _oriented_box(o, (side * 0.07, height, 0.0), (x, y, z), (0.012, 0.005, 0.006), gold)
    return o


def award_star():
    o = Obj("achievement picture: a five-pointed star, a prism facing the camera")
    yellow = (1.0, 0.84, 0.25)
    depth = 0.012
    rim = []
    for k in range(10):
        a = math.pi / 2 + math.pi * k / 5
        r = 0.085 if k % 2 == 0 else 0.036
        rim.append((r * math.cos(a), r * math.sin(a)))
    for z, nz in ((-depth, -1.0), (depth, 1.0)):
        for (x0, y0), (x1, y1) in zip(rim, rim[1:] + rim[:1]):
            _coloured_face(o, [(0.0, 0.0, z * 1.6), (x0, y0, z), (x1, y1, z)], (0.0, 0.0, nz),
                           yellow)
    for (x0, y0), (x1, y1) in zip(rim, rim[1:] + rim[:1]):
        n = (y1 - y0, -(x1 - x0), 0.0)
        # Outward: away from the centre.
        if n[0] * (x0 + x1) + n[1] * (y0 + y1) < 0:
            n = (-n[0], -n[1], 0.0)
        _coloured_face(o, [(x0, y0, -depth), (x1, y1, -depth), (x1, y1, depth), (x0, y0, depth)],
                       n, yellow)
    return o


def award_flame():
    o = Obj("achievement picture: a flame, red at its foot, yellow at its tip")

    def colour(y):
        t = min(1.0, max(0.0, (y + 0.07) / 0.16))
        return (1.0, 0.25 + 0.65 * t, 0.1 + 0.2 * t)

    _lathe(o, [(0.0, -0.075), (0.032, -0.068), (0.05, -0.045), (0.052, -0.015), (0.042, 0.02),
               (0.026, 0.052), (0.011, 0.078), (0.0, 0.095)], colour)
    return o


def award_wheel():
    o = Obj("achievement picture: a spoked wheel facing the camera")
    tyre = (0.2, 0.2, 0.23)
    steel = (0.78, 0.78, 0.84)

    def facing(p):  # the lathe's y axis turned onto the camera's z axis
        return (p[0], p[2], -p[1])

    _lathe(o, [(0.062, -0.014), (0.085, -0.014), (0.085, 0.014), (0.062, 0.014), (0.062, -0.014)],
           lambda y: tyre, facing)
    _lathe(o, [(0.0, -0.02), (0.016, -0.02), (0.016, 0.02), (0.0, 0.02)], lambda y: steel, facing)
    for k in range(6):
        a = math.pi * k / 3
        along = (math.cos(a), math.sin(a), 0.0)
        across = (-math.sin(a), math.cos(a), 0.0)
        centre = (0.039 * along[0], 0.039 * along[1], 0.0)
        _oriented_box(o, centre, (along, across, (0.0, 0.0, 1.0)), (0.024, 0.004, 0.004), steel)
    return o


AWARD_MESHES = {
    "award-cup": award_cup,
    "award-star": award_star,
    "award-flame": award_flame,
    "award-wheel": award_wheel,
}


def main(content):
    os.makedirs(os.path.join(content, "images"), exist_ok=True)
    for name, colour in sorted(MEDALS.items()):
        with open(os.path.join(content, "images", name + ".png"), "wb") as f:
            f.write(png(MEDAL_SIZE, MEDAL_SIZE, texture(MEDAL_SIZE, MEDAL_SIZE, colour)))
    os.makedirs(os.path.join(content, "meshes"), exist_ok=True)
    for name, make in sorted(AWARD_MESHES.items()):
        o = make()
        o.v = [((p[0] * AWARD_SCALE, p[1] * AWARD_SCALE + AWARD_RAISE, p[2] * AWARD_SCALE), c)
               for p, c in o.v]
        text = o.text().replace("generate_assets.py", "award_pictures.py", 1)
        with open(os.path.join(content, "meshes", name + ".obj"), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
