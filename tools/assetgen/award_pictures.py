"""The award pictures: the three medal plates of the mission menu (bronze,
silver, gold) and the four achievement pictures of the award
screen (trophy, star, flame, wheel), drawn pixel by pixel; the output is
committed under content/images. Run from the repository root:
python3 tools/assetgen/award_pictures.py [content]."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate_assets import png, texture  # noqa: E402

MEDAL_SIZE = 32
PICTURE_SIZE = 48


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


def trophy(x, y):
    """A gold cup on a stand."""
    cx = x - 23.5
    if 6 <= y <= 24 and abs(cx) <= 14 - (y - 6) * 0.45:
        return (240, 190, 40, 255)
    if 8 <= y <= 16 and 14 <= abs(cx) <= 18:
        return (200, 150, 30, 255)
    if 25 <= y <= 34 and abs(cx) <= 3:
        return (200, 150, 30, 255)
    if 35 <= y <= 40 and abs(cx) <= 11:
        return (120, 80, 30, 255)
    return (0, 0, 0, 0)


def star(x, y):
    """A five-pointed star."""
    dx, dy = x - 23.5, y - 24.5
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + math.pi / 2
    spike = 0.5 + 0.5 * math.cos(5 * a)
    if r <= 9 + 13 * spike:
        return (250, 220, 70, 255)
    return (0, 0, 0, 0)


def flame(x, y):
    """A flame: red outside, yellow inside."""
    dx, dy = (x - 23.5) / 14.0, (y - 30.0) / 18.0
    if dy < -0.95:
        return (0, 0, 0, 0)
    if dy < 0:
        dx /= 1.0 + dy  # narrowing upwards
    d = dx * dx + dy * dy
    if d > 1.0:
        return (0, 0, 0, 0)
    return (250, 70, 30, 255) if d > 0.35 else (255, 210, 60, 255)


def wheel(x, y):
    """A spoked wheel."""
    dx, dy = x - 23.5, y - 23.5
    r = math.hypot(dx, dy)
    if 17 <= r <= 22:
        return (40, 40, 45, 255)
    if r <= 4:
        return (180, 180, 190, 255)
    if r < 17 and (abs(dx) <= 1.2 or abs(dy) <= 1.2 or abs(abs(dx) - abs(dy)) <= 1.5):
        return (180, 180, 190, 255)
    return (0, 0, 0, 0)


MEDALS = {
    "medal-bronze": medal((120, 70, 30), (205, 127, 50)),
    "medal-silver": medal((120, 120, 130), (200, 200, 210)),
    "medal-gold": medal((150, 110, 20), (245, 200, 60)),
}

PICTURES = {
    "award-trophy": trophy,
    "award-star": star,
    "award-flame": flame,
    "award-wheel": wheel,
}


def main(content):
    os.makedirs(os.path.join(content, "images"), exist_ok=True)
    for table, size in ((MEDALS, MEDAL_SIZE), (PICTURES, PICTURE_SIZE)):
        for name, colour in sorted(table.items()):
            with open(os.path.join(content, "images", name + ".png"), "wb") as f:
                f.write(png(size, size, texture(size, size, colour)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
