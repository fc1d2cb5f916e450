#!/usr/bin/env python3
"""Works out the game's fixed layouts from its rules, independently of the C++ code: the
expected tables of WraithLevelTest.cpp and WraithDrawingTest.cpp were printed by this script.

    python3 wraith_reference.py level [sector]   the obstacles, flags, crates and enemies
    python3 wraith_reference.py horizon          the mountain profile and a few ridge points
    python3 wraith_reference.py cracks           the screen cracks

Arithmetic is in doubles; the test compares with a tolerance that covers the single-precision
rounding of the game."""
import math
import sys

MASK = 0xFFFFFFFF
START = (0.0, -18.0)


class Xorshift:
    def __init__(self, seed):
        self.x = (seed & MASK) or 1

    def draw(self):
        x = self.x
        x ^= (x << 13) & MASK
        x ^= x >> 17
        x ^= (x << 5) & MASK
        self.x = x
        return (x & 0xFFFF) / 65536.0


def dist2(ax, az, bx, bz):
    return (ax - bx) ** 2 + (az - bz) ** 2


def level(n):
    rng = Xorshift(n * 24263 + 40503)
    obstacles, flags, crates, enemies = [], [], [], []
    for _ in range(n * 2 + 14):
        if len(obstacles) >= 34:
            break
        x = rng.draw() * 52 - 26
        z = rng.draw() * 52 - 26
        if dist2(x, z, *START) < 64:
            continue
        angle = rng.draw() * 6.283
        size = rng.draw() * 1.2 + 1.1
        obstacles.append((x, z, angle, size))

    def place(bound):
        for _ in range(24):
            x = rng.draw() * 54 - 27
            z = rng.draw() * 54 - 27
            if dist2(x, z, *START) > bound and all(
                    dist2(x, z, ox, oz) >= (size + 1.8) ** 2 for ox, oz, _, size in obstacles):
                return x, z
        return x, z

    for _ in range(n // 2 + 4):
        flags.append(place(64))
    for _ in range(2):
        crates.append(place(36))
    for _ in range(min(n + 1, 6)):
        x, z = place(324)
        heading = rng.draw() * 6.283
        fire = 40 + int(rng.draw() * 60)
        enemies.append((x, z, heading, fire))
    return obstacles, flags, crates, enemies


def print_level(n):
    obstacles, flags, crates, enemies = level(n)
    print("seed", (n * 24263 + 40503) & MASK)
    for o in obstacles:
        print("obstacle x %.5f z %.5f angle %.5f size %.5f" % o)
    for f in flags:
        print("flag x %.5f z %.5f" % f)
    for c in crates:
        print("crate x %.5f z %.5f" % c)
    for e in enemies:
        print("enemy x %.5f z %.5f heading %.5f fireTimer %d" % e)


def mountain_profile():
    rng = Xorshift(6531)
    profile = []
    for i in range(56):
        r = rng.draw()
        profile.append(16 + r * 26 if i % 2 == 0 else 2 + r * 6)
    return profile


def print_horizon():
    profile = mountain_profile()
    for i, h in enumerate(profile):
        print("profile %d %.5f" % (i, h))
    for heading in (0.0, 1.0, -2.5):
        for x in (-2, 127, 256):
            a = (math.atan2(x - 128, 150) + heading) / 6.2831855
            p = (a - math.floor(a)) * 56
            i = int(p) % 56
            t = p - math.floor(p)
            height = profile[i] + t * (profile[(i + 1) % 56] - profile[i])
            print("ridge heading %.2f x %d y %.5f" % (heading, x, 108 - height))


def print_cracks():
    rng = Xorshift(50604)
    for line in range(9):
        a = rng.draw() * 6.283
        x, y = 128.0, 108.0
        points = [(x, y)]
        for _ in range(4 + int(rng.draw() * 4)):
            a += rng.draw() - 0.5
            length = rng.draw() * 18 + 8
            x, y = x + math.cos(a) * length, y + math.sin(a) * length
            points.append((x, y))
        print("crack %d: " % line + " ".join("(%.4f, %.4f)" % p for p in points))


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else "level"
    if what == "level":
        print_level(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    elif what == "horizon":
        print_horizon()
    elif what == "cracks":
        print_cracks()
    else:
        sys.exit("usage: wraith_reference.py level [sector] | horizon | cracks")
