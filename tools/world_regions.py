"""The regions of a driving map: what each part of the valley is (farmland, orchard, lake shore,
quarry, streams, ridge, cliffs, gully, forest, canyon, marsh, mountain), how its ground is
shaped and painted, and what grows or lies on it.

A region is owned by the nearest of a few seeds: every level's start and goal carry the kind
its mission names, and some stretches of a route carry the kind the route runs through (the
canyon, the marsh). Beyond `REACH` metres of every seed the ground is plain meadow.

The paint goes to the ground as a GroundPaint component: one palette letter per terrain sample
(the region's grass) and one wear digit per sample (the worn dirt of the tracks, yards and pads).
"""

import math
import random

import make_driving_scenes as d

# Region kinds: grass tint, and a second tint some kinds mix in (fields, scree, snow, pools).
KINDS = {
    "meadow": ("#7d9a52", None),
    "farm": ("#a6a752", "#7f9a45"),
    "orchard": ("#6f9c4a", None),
    "lake": ("#6c9a5a", None),
    "quarry": ("#a39f94", "#c2bcae"),
    "stream": ("#6e9f58", None),
    "ridge": ("#9a9a5c", None),
    "cliff": ("#948a78", None),
    "gully": ("#c2a76a", "#b08d55"),
    "forest": ("#3f6a34", "#4d7a3a"),
    "canyon": ("#b57a52", "#9c6444"),
    "marsh": ("#5e6b3a", "#6f7a44"),
    "mountain": ("#8c8c80", "#e8ecef"),
    "pass": ("#86905c", None),
}
ORDER = list(KINDS)
REACH = 190.0

# Per scene: the kind at each level's start and goal, the stretches of routes that set a kind
# (level, from, to as fractions of the route), and the shaped features of the ground:
# ("mound", level, height, radius) raises the ground round a level's goal; ("lake", level,
# radius) sinks a lake beside a level's goal. A map without levels (free roam) names its
# regions by "areas" (x, z, kind) and places its features at points: ("mound", (x, z), height,
# radius), ("lake", (x, z), radius).
WORLD = {
    "Carrier Mode": {
        "ends": {1: ("farm", "farm"), 3: ("stream", "lake"), 4: ("farm", "orchard"),
                 5: ("meadow", "quarry"), 6: ("ridge", "stream"), 7: ("ridge", "farm"),
                 9: ("meadow", "cliff"), 10: ("gully", "gully"), 11: ("stream", "forest"),
                 12: ("meadow", "ridge"), 13: ("lake", "canyon"), 14: ("marsh", "marsh"),
                 15: ("forest", "mountain")},
        "stretches": [(13, 0.62, 0.95, "canyon"), (14, 0.8, 1.0, "marsh"), (15, 0.75, 1.0, "mountain"),
                      (11, 0.55, 0.9, "forest"), (4, 0.6, 1.0, "orchard"), (10, 0.3, 0.55, "gully")],
        "features": [("mound", 15, 15.0, 150.0), ("mound", 5, 9.0, 120.0), ("mound", 12, 6.0, 90.0),
                     ("mound", 9, 7.0, 90.0), ("lake", 3, 34.0)],
    },
    "Level 8": {
        "ends": {2: ("meadow", "farm"), 8: ("pass", "forest")},
        "stretches": [(8, 0.6, 1.0, "forest"), (8, 0.2, 0.45, "pass")],
        "features": [("mound", 8, 5.0, 80.0)],
    },
    "Free Mode": {
        "ends": {}, "stretches": [],
        "areas": [(-200, -250, "farm"), (-320, -120, "orchard"), (-330, 280, "lake"), (-170, 220, "forest"),
                  (-340, -360, "mountain"), (260, -300, "marsh"), (300, 60, "canyon"), (260, 320, "quarry"),
                  (180, -110, "gully"), (-110, -60, "meadow"), (170, 160, "ridge")],
        "features": [("mound", (-340, -360), 16.0, 140.0), ("lake", (-340, 300), 34.0),
                     ("mound", (270, 330), 8.0, 100.0), ("mound", (170, 170), 6.0, 90.0)],
    },
}


def world(spec):
    return WORLD.get(spec["name"], {"ends": {}, "stretches": [], "features": []})


def level_routes(spec):
    """Each level's route as (x, z) points, before the fords are expanded (their ends are
    enough to place the seeds and features)."""
    out = {}
    for n, level in spec.get("levels", {}).items():
        out[n] = [p for p in level["route"] if not (p and p[0] in ("ford", "bridge"))]
    return out


class Shaper:
    """The ground's features for a scene: applied to the natural height of every sample before
    the river, the roads and the pads are cut."""

    def __init__(self, spec):
        routes = level_routes(spec)
        self.items = []
        self.lakes = []
        for f in world(spec)["features"]:
            if f[0] == "mound":
                x, z = f[1] if isinstance(f[1], tuple) else routes[f[1]][-1]
                self.items.append(("mound", x, z, f[2], f[3]))
            elif f[0] == "lake":
                centre = f[1] if isinstance(f[1], tuple) else lake_site(spec, routes, f[1], f[2])
                self.lakes.append((centre[0], centre[1], f[2]))
                self.items.append(("lake", centre[0], centre[1], f[2], f[2] + 30.0))

    def height(self, x, z, h):
        for kind, cx, cz, a, b in self.items:
            dist = math.hypot(x - cx, z - cz)
            if kind == "mound" and dist < b:
                h += a * d.smoothstep(1.0 - dist / b)
            elif kind == "lake" and dist < b:
                # A bowl under the water, its banks blending into the ground around.
                floor = -4.5 + 3.0 * (dist / a) ** 2 if dist < a else -1.5
                k = d.smoothstep((dist - a * 0.6) / (b - a * 0.6))
                h = min(h, floor + (h - floor) * k)
        return h


def lake_site(spec, routes, level, radius):
    """A centre beside the level's goal, as far from every route and the river as can be."""
    gx, gz = routes[level][-1]
    half = spec["half"]
    best, best_clear = None, -1e9
    for ring in (radius + 20, radius + 35, radius + 50):
        for k in range(24):
            a = math.radians(k * 15)
            c = (gx + ring * math.sin(a), gz + ring * math.cos(a))
            if max(abs(c[0]), abs(c[1])) > half - radius - 10:
                continue
            clear = min(d.polyline_distance(c, r) for r in routes.values())
            clear = min(clear, d.polyline_distance(c, spec["river"]) - 30)
            if clear > best_clear:
                best, best_clear = c, clear
    return best


def seeds(spec, routes):
    """(x, z, kind, bonus) for every seed; the bonus (metres) lets starts and goals win over
    the stretches near them."""
    w = world(spec)
    out = [(x, z, kind, 40.0) for x, z, kind in w.get("areas", [])]
    for n, (start, goal) in w["ends"].items():
        if n not in routes:
            continue
        out.append((*routes[n][0], start, 40.0))
        out.append((*routes[n][-1], goal, 60.0))
    for n, t0, t1, kind in w["stretches"]:
        full = spec["levels"][n]["route"]
        steps = max(2, int(d.polyline_length(full) * (t1 - t0) / 30))
        for i in range(steps + 1):
            out.append((*d.polyline_point(full, t0 + (t1 - t0) * i / steps), kind, 0.0))
    return out


def region_grid(m, spec, routes):
    """The kind index of every terrain sample, found on every second sample and shared by its
    neighbours; a little noise frays the borders."""
    t = m.terrain
    found = seeds(spec, routes)
    n = t.width
    grid = [[0] * n for _ in range(n)]
    meadow = ORDER.index("meadow")
    for iz in range(0, n, 2):
        for ix in range(0, n, 2):
            x, z = t.sample_position(ix, iz)
            wobble = 25.0 * d.value_noise(x * 0.02, z * 0.02, 977)
            best, kind = REACH, meadow
            for sx, sz, k, bonus in found:
                dist = math.hypot(x - sx, z - sz) - bonus + wobble
                if dist < best:
                    best, kind = dist, ORDER.index(k)
            for jz in range(iz, min(n, iz + 2)):
                for jx in range(ix, min(n, ix + 2)):
                    grid[jz][jx] = kind
    return grid


def paint(m, spec, routes, pads):
    """The GroundPaint component: region tints (with fields, scree and snow mixed in) and the
    worn tracks of every route, its start and its goal."""
    t = m.terrain
    kinds = m.region_kinds
    palette = []
    letter = {}
    for name in ORDER:
        main, second = KINDS[name]
        letter[(name, 0)] = chr(ord("a") + len(palette))
        palette.append(main)
        if second:
            letter[(name, 1)] = chr(ord("a") + len(palette))
            palette.append(second)
    # Snow from seven metres below the top of the tallest rise.
    mounds = sorted((a, cx, cz) for kind, cx, cz, a, _ in m.shaper.items if kind == "mound")
    snow = m.ground(mounds[-1][1], mounds[-1][2]) - 7.0 - t.origin[1] if mounds else 1e9
    regions = []
    for iz in range(t.depth):
        for ix in range(t.width):
            name = ORDER[kinds[iz][ix]]
            x, z = t.sample_position(ix, iz)
            alt = 0
            if KINDS[name][1]:
                if name == "farm":  # fields in strips 36 m wide
                    alt = int(math.floor((x * 0.8 + z * 0.6) / 36.0)) % 2
                elif name == "mountain":  # snow on the top ten metres, frayed
                    alt = 1 if t.grid[iz][ix] + 3.0 * d.value_noise(x * 0.08, z * 0.08, 433) > snow else 0
                else:
                    alt = 1 if d.value_noise(x * 0.05, z * 0.05, 431) > 0.25 else 0
            regions.append(letter[(name, alt)])
    wear = [[0] * t.width for _ in range(t.depth)]

    def stamp(x, z, inner, outer):
        for ix, iz, dist in t.samples_near(x, z, outer):
            v = 9 if dist <= inner else int(round(9 * (outer - dist) / (outer - inner)))
            if v > wear[iz][ix]:
                wear[iz][ix] = v

    for route in routes:
        for x, z in d.resample(route, 2.0):
            stamp(x, z, 2.2, 5.0)
    for x, z in pads:
        stamp(x, z, 7.0, 11.0)
    text = "".join(str(v) for row in wear for v in row)
    return {"type": "GroundPaint", "fields": {"palette": palette, "regions": "".join(regions), "wear": text}}


def kind_at(m, spec, routes, x, z):
    t = m.terrain
    ix = min(max(int(round((x - t.origin[0]) / t.cell)), 0), t.width - 1)
    iz = min(max(int(round((z - t.origin[2]) / t.cell)), 0), t.depth - 1)
    return ORDER[m.region_kinds[iz][ix]]


def lakes(m):
    """The lakes' water (deep: a failure volume under it) and the trees' keep-out circles."""
    out = []
    for i, (x, z, r) in enumerate(m.shaper.lakes):
        out.append(d.obj("Lake%d" % i, [x, d.Map.WATER, z], scale=[2 * r + 24, 1, 2 * r + 24],
                         components=[d.mesh("plane", "#1d4560d8", "water", shadows=False, texture_size=5)]))
        out.append(d.obj("LakeDeep%d" % i, [x, -3.0, z], tag="Fail", components=[d.trigger([1.5 * r, 2.0, 1.5 * r])]))
    return out


def wet(m, p, margin):
    """Whether a point lies in or within `margin` metres of a lake or the river."""
    if d.polyline_distance(p, m.river) < 20 + margin:
        return True
    return any(math.hypot(p[0] - x, p[1] - z) < r + 18 + margin for x, z, r in m.shaper.lakes)


def vegetation(m, spec, routes, pads, rng):
    """What grows and lies in each region: orchard rows, dense forest, reeds in the marsh, scree
    in the quarry, the canyon's walls of rock, pines and boulders on the mountain. Never on a
    route, a pad or in water."""
    t = m.terrain
    half = spec["half"]
    grid = m.region_kinds

    def clear(p, gap):
        if max(abs(p[0]), abs(p[1])) > half - 14 or wet(m, p, 2):
            return False
        if any(d.polyline_distance(p, r) < gap for r in routes):
            return False
        return all(math.dist(p, q) > 18 for q in pads)

    def kind(p):
        return kind_at(m, spec, routes, *p)

    out = []
    orchard, forest, reeds, rocks, walls = [], [], [], [], []
    # Orchard: round trees in rows 16 m apart, 12 m between trees. The counts below keep the
    # trees and stones of a whole map near four hundred: each is a draw of its own, and a race
    # frame affords about that many.
    for iz in range(0, t.depth, 4):
        for ix in range(0, t.width, 3):
            x, z = t.sample_position(ix, iz)
            if ORDER[grid[iz][ix]] != "orchard" or not clear((x, z), 9):
                continue
            y = m.ground(x, z)
            orchard.append(d.obj("Apple%d" % len(orchard), [x, y + 2.6, z], scale=[3.6, 3.0, 3.6], components=[
                {"type": "SphereCollider", "fields": {"radius": 0.3}},
                d.mesh("sphere", rng.choice(["#4f8a32", "#5c9638", "#6a9e3a"]))]))
    # Forest: pines close together.
    for _ in range(5000):
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        k = kind(p)
        if k not in ("forest", "mountain", "pass") or not clear(p, 8):
            continue
        if k != "forest" and rng.random() < 0.75:
            continue
        h = rng.uniform(8, 15)
        forest.append(d.obj("Pine%d" % len(forest), [p[0], m.ground(*p) - 0.2, p[1]], scale=[h * 0.4, h, h * 0.4],
                            components=[{"type": "CapsuleCollider", "fields": {"center": [0, 0.5, 0], "radius": 0.08,
                                                                                "height": 1}},
                                        d.mesh("tree", rng.choice(["#24472a", "#2c5430", "#1f3f26"]))]))
        if len(forest) >= 150:
            break
    # Marsh: reeds in clumps, no collider (a vehicle drives through them).
    for _ in range(3000):
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        if kind(p) != "marsh" or not clear(p, 6):
            continue
        reeds.append(d.obj("Reeds%d" % len(reeds), [p[0], m.ground(*p) + 0.6, p[1]], scale=[1.6, 1.2, 1.6],
                           components=[d.mesh("cone", "#8a8a4a", shadows=False)]))
        if len(reeds) >= 30:
            break
    # Stones: scree in the quarry, boulders on the cliffs, the mountain and the gully.
    for _ in range(3000):
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        k = kind(p)
        if k not in ("quarry", "cliff", "mountain", "gully", "canyon") or not clear(p, 10):
            continue
        s = rng.uniform(1.5, 4.0)
        rocks.append(d.obj("Stone%d" % len(rocks), [p[0], m.ground(*p) + 0.2 * s, p[1]], [0, rng.uniform(0, 360), 0],
                           [s, s * 0.7, s * 1.1], components=[{"type": "SphereCollider", "fields": {"radius": 0.45}},
                                                              d.mesh("rock", "#9a9286", "rock")]))
        if len(rocks) >= 40:
            break
    # The canyon's walls: tall rocks either side of its stretch, left out where another route
    # passes.
    w = world(spec)
    for n, t0, t1, k in w["stretches"]:
        if k != "canyon":
            continue
        full = spec["levels"][n]["route"]
        steps = int(d.polyline_length(full) * (t1 - t0) / 16)
        for i in range(steps + 1):
            f = t0 + (t1 - t0) * i / steps
            x, z = d.polyline_point(full, f)
            for side in (-1, 1):
                off = d.rotate_yaw([side * rng.uniform(17, 21), 0, 0], d.heading_at(full, f))
                p = (x + off[0], z + off[2])
                if not clear(p, 14):
                    continue
                hgt = rng.uniform(12, 20)
                walls.append(d.obj("Wall%d" % len(walls), [p[0], m.ground(*p) + hgt * 0.3, p[1]],
                                   [0, rng.uniform(0, 360), 0], [rng.uniform(12, 16), hgt, rng.uniform(12, 16)],
                                   components=[{"type": "SphereCollider", "fields": {"radius": 0.45}},
                                               d.mesh("rock", "#a8684a", "rock", texture_size=6)]))
    for name, group in (("Orchard", orchard), ("Forest", forest), ("Reeds", reeds), ("Stones", rocks),
                        ("CanyonWalls", walls)):
        if group:
            out.append(d.obj(name, children=group))
    return out
