"""The landmarks of the career: the building or structure each mission names at its goal (the
barn, the mill, ...), a sign and a prop of its region at every start, and the places beside the
goals where they stand.

Every part is one of the renderer's shapes; the solid ones carry a box collider the size of the
shape, so a vehicle bumps into a wall rather than driving through it. A landmark stands on a
flattened pad beside its level's parking bay, facing the bay, clear of every route.
"""

import math

import make_driving_scenes as d

# Level: (object name, what it is built as).
LANDMARKS = {
    1: ("Barn", "barn"), 2: ("Mill", "mill"), 3: ("Boathouse", "boathouse"), 4: ("CiderShed", "shed"),
    5: ("QuarryYard", "quarry"), 6: ("RangerHut", "hut"), 7: ("ValleyFarm", "farm"),
    8: ("LoggingCamp", "logs"), 9: ("Lookout", "lookout"), 10: ("Depot", "depot"), 11: ("Lodge", "lodge"),
    12: ("RadioMast", "mast"), 13: ("Mine", "mine"), 14: ("PumpingStation", "pump"),
    15: ("SummitHut", "summit"),
}
RADIUS = 9.0  # a landmark's footprint, metres from its centre
WOOD, RED, STONE, ROOF = "#7a5532", "#9c2f22", "#8e887c", "#3d3a36"


def part(name, shape, at, size, color, texture=None, yaw=0.0, tilt=(0.0, 0.0), solid=True):
    """One shape of a landmark, `size` metres, centred at `at` in the landmark's frame."""
    comps = [d.mesh(shape, color, texture, texture_size=2 if texture in ("wood", "paint") else 3)]
    if solid:
        comps.insert(0, {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    return d.obj(name, at, [tilt[0], yaw, tilt[1]], size, components=comps)


def roof(w, length, y, color=ROOF, pitch=28.0):
    """A pitched roof over a building `w` wide and `length` long whose walls end at height y."""
    half = w / 2 / math.cos(math.radians(pitch))
    rise = math.tan(math.radians(pitch)) * w / 4
    return [part("RoofLeft", "box", [-w / 4, y + rise, 0], [half + 0.4, 0.3, length + 0.8], color,
                 tilt=(0, pitch)),
            part("RoofRight", "box", [w / 4, y + rise, 0], [half + 0.4, 0.3, length + 0.8], color,
                 tilt=(0, -pitch))]


def house(w, h, length, wall, roof_color=ROOF, texture="wood"):
    # The walls reach 2 m into the ground so a building on a slope never floats.
    return [part("Walls", "box", [0, h / 2 - 1, 0], [w, h + 2, length], wall, texture)] + \
        roof(w, length, h, roof_color)


def build(kind):
    if kind == "barn":
        return house(10, 6, 14, RED) + [part("Door", "box", [0, 2, -7.05], [4, 4, 0.2], "#e8e0d0", solid=False),
                                        part("Hay", "cylinder", [7, 0.8, -3], [1.8, 1.6, 1.8], "#d8b860", yaw=0)]
    if kind == "mill":
        return [part("Tower", "cylinder", [0, 5, 0], [6, 12, 6], STONE, "rock"),
                part("Cap", "cone", [0, 12.5, 0], [6.6, 3, 6.6], ROOF),
                part("SailA", "box", [0, 10, -3.4], [1.2, 14, 0.2], "#e8e0d0", solid=False),
                part("SailB", "box", [0, 10, -3.4], [14, 1.2, 0.2], "#e8e0d0", solid=False)]
    if kind == "boathouse":
        return house(8, 4.5, 10, "#5a7a8a") + [part("Jetty", "box", [0, 0.3, -9], [3, 0.3, 8], WOOD, "wood"),
                                               part("Boat", "box", [2.5, 0.4, -9], [1.4, 0.6, 4], "#e0e0d0")]
    if kind == "shed":
        return house(6, 3.5, 8, WOOD, "#6a3a2a") + [
            part("Barrel%d" % i, "cylinder", [4.2, 0.6, -2 + 1.4 * i], [1.1, 1.3, 1.1], "#6b4a2b", "wood")
            for i in range(3)]
    if kind == "quarry":
        return [part("Crusher", "box", [0, 4, 0], [5, 10, 5], "#c9a032", "paint"),
                part("Conveyor", "box", [0, 6, -7], [1.4, 0.6, 12], "#555555", tilt=(-28, 0)),
                part("Heap", "cone", [-6, 2, 3], [8, 5, 8], "#b0aa9c", "rock"),
                part("Office", "box", [6, 1.3, 3], [4, 2.8, 3], "#d8d0c0", "paint")]
    if kind == "hut":
        return house(6, 3.5, 6, "#6a4a2a", "#3e6a3a") + [
            part("FlagPole", "cylinder", [4.5, 3.5, 0], [0.2, 7, 0.2], "#dddddd"),
            part("Flag", "box", [5.3, 6.4, 0], [1.6, 1, 0.1], "#2f7a3a", solid=False)]
    if kind == "farm":
        return house(9, 5, 9, "#e8e2d2", "#9c3a2a", "paint") + [
            part("Silo", "cylinder", [8, 5, 2], [3.4, 10, 3.4], "#b8b8b0", "paint"),
            part("SiloCap", "sphere", [8, 10, 2], [3.4, 2, 3.4], "#8a8a84")]
    if kind == "logs":
        return house(7, 3.5, 8, WOOD) + [
            part("Log%d" % i, "cylinder", [6.5, 0.5 + 0.9 * (i // 3), -2 + 1.0 * (i % 3)], [0.9, 7, 0.9],
                 "#8a6a44", "wood", tilt=(0, 90)) for i in range(6)]
    if kind == "lookout":
        legs = [part("Leg%d" % i, "box", [sx * 2, 4, sz * 2], [0.4, 9, 0.4], WOOD, "wood")
                for i, (sx, sz) in enumerate([(-1, -1), (-1, 1), (1, -1), (1, 1)])]
        return legs + [part("Deck", "box", [0, 8, 0], [5.5, 0.4, 5.5], WOOD, "wood"),
                       part("Top", "cone", [0, 10.2, 0], [6.5, 2.4, 6.5], ROOF)]
    if kind == "depot":
        return [part("Shed", "box", [0, 2.5, 0], [14, 7, 10], "#7a8a94", "paint"),
                part("Roof", "box", [0, 6.1, 0], [15, 0.4, 11], "#4a5258"),
                part("Tank", "cylinder", [-9.5, 2, 0], [3, 4.5, 3], "#c05a20", "paint", tilt=(0, 90)),
                part("Door", "box", [0, 2, -5.05], [6, 4, 0.2], "#3a3a3a", solid=False)]
    if kind == "lodge":
        return house(12, 7, 10, "#6b4a2b", "#2e3a2a") + [
            part("Chimney", "box", [3, 8.5, 2], [1.2, 4, 1.2], STONE, "rock"),
            part("Porch", "box", [0, 0.3, -6.5], [8, 0.6, 3], WOOD, "wood")]
    if kind == "mast":
        segs = [part("Mast%d" % i, "cylinder", [0, 3 + 6 * i, 0], [0.8, 6, 0.8],
                     "#d03a2a" if i % 2 == 0 else "#eeeeee", "paint") for i in range(5)]
        return segs + [part("Lamp", "sphere", [0, 30.5, 0], [1.2, 1.2, 1.2], "#ff4030", solid=False),
                       part("Hut", "box", [4, 1.2, 0], [3.5, 3.4, 3], "#c8c0b0", "paint")]
    if kind == "mine":
        return [part("Hill", "rock", [0, 3, 3], [16, 12, 12], "#8a5a40", "rock"),
                part("Mouth", "box", [0, 2, -3.2], [4.2, 4.4, 0.4], "#141210", solid=False),
                part("FrameLeft", "box", [-2.3, 2, -3.5], [0.5, 4.8, 0.5], WOOD, "wood"),
                part("FrameRight", "box", [2.3, 2, -3.5], [0.5, 4.8, 0.5], WOOD, "wood"),
                part("Lintel", "box", [0, 4.5, -3.5], [5.2, 0.5, 0.6], WOOD, "wood"),
                part("Cart", "box", [3.5, 0.7, -6], [1.4, 1.2, 2.2], "#5a5a5a")]
    if kind == "pump":
        return house(8, 5, 8, "#9a4a38", ROOF, "rock") + [
            part("Stack", "cylinder", [3, 8, 2], [1.2, 10, 1.2], "#7a3a2a", "rock"),
            part("Pipe", "cylinder", [-6, 0.6, 0], [1.1, 8, 1.1], "#404a50", tilt=(90, 0))]
    if kind == "summit":
        return house(5, 3, 6, STONE, "#5a2a22", "rock") + [
            part("Cairn", "cone", [5, 1.5, 2], [2.5, 3, 2.5], "#9a9488", "rock"),
            part("FlagPole", "cylinder", [5, 4.5, 2], [0.15, 4, 0.15], "#dddddd"),
            part("Flag", "box", [5.7, 6.1, 2], [1.4, 0.9, 0.1], "#d03a2a", solid=False)]
    raise ValueError(kind)


def site(m, routes, route, taken):
    """Where the landmark of the level with this route stands: beside or beyond its bay, clear
    of every route, the water and the other landmarks. (x, z, yaw facing the bay)."""
    end = route[-1]
    approach = d.yaw_towards(route[-2], end)
    ring = [[r * math.sin(math.radians(a)), 0, r * math.cos(math.radians(a))]
            for r in (22, 28, 34) for a in range(0, 360, 30)]
    for off in [[15, 0, 16], [-15, 0, 16], [0, 0, 24], [19, 0, 0], [-19, 0, 0], [15, 0, -12], [-15, 0, -12]] + ring:
        v = d.rotate_yaw(off, approach)
        p = (end[0] + v[0], end[1] + v[2])
        if any(d.polyline_distance(p, r) < RADIUS + 5 for r in routes):
            continue
        if d.world_regions.wet(m, p, 0) or any(math.dist(p, q) < 2 * RADIUS + 4 for q in taken):
            continue
        if max(abs(p[0]), abs(p[1])) > m.spec["half"] - 20:
            continue
        return (p[0], p[1], d.yaw_towards(p, end))
    raise SystemExit("no room for a landmark beside the goal at (%.0f, %.0f)" % end)


def place_all(m, levels):
    """Finds every level's landmark site and flattens a pad there. Run after the roads and the
    bays are cut, before anything is stood on the ground."""
    routes = [levels[n]["route"] for n in levels]
    taken = [levels[n]["route"][-1] for n in levels]
    for n in sorted(levels):
        s = site(m, routes, levels[n]["route"], taken)
        levels[n]["landmark"] = s
        taken.append(s[:2])
        m.pad(s[0], s[1], flat=RADIUS, blend=6.0)


def landmark(m, level, at, spot):
    """The level's landmark as a child of its parking spot at `spot`."""
    name, kind = LANDMARKS[level]
    x, z, yaw = at
    y = m.ground(x, z)
    return d.obj(name, d.local([x, y, z], spot), [0, yaw, 0], children=build(kind))


# What stands at a start, by the region it is in: a prop and a sign with the level's number.
START_PROPS = {
    "farm": [("HayA", "cylinder", [0, 0.8, 0], [1.8, 1.6, 1.8], "#d8b860"),
             ("HayB", "cylinder", [2.2, 0.8, 0.6], [1.8, 1.6, 1.8], "#d0ac58")],
    "stream": [("Plank", "box", [0, 0.3, 0], [1.6, 0.3, 5], WOOD)],
    "ridge": [("Cairn", "cone", [0, 1.2, 0], [2, 2.4, 2], "#9a9488")],
    "meadow": [("Table", "box", [0, 0.8, 0], [2.2, 0.15, 1], WOOD), ("Bench", "box", [0, 0.4, 1], [2.2, 0.12, 0.4], WOOD)],
    "gully": [("Wreck", "box", [0, 0.7, 0], [1.8, 1.2, 3.8], "#8a4a2a"), ("Tyre", "cylinder", [2, 0.3, 1], [0.8, 0.4, 0.8], "#222222")],
    "lake": [("Boat", "box", [0, 0.4, 0], [1.4, 0.6, 4], "#e0e0d0"), ("Oar", "box", [1.2, 0.3, 0], [0.1, 0.1, 2.4], WOOD)],
    "marsh": [("Duckboard", "box", [0, 0.15, 0], [1.2, 0.2, 6], WOOD), ("Post", "cylinder", [0.8, 0.8, 3], [0.3, 1.6, 0.3], WOOD)],
    "forest": [("LogA", "cylinder", [0, 0.45, 0], [0.9, 5, 0.9], "#8a6a44"), ("LogB", "cylinder", [0, 1.25, 0], [0.8, 5, 0.8], "#7a5a3a")],
    "pass": [("Cairn", "cone", [0, 1.4, 0], [2.2, 2.8, 2.2], "#8a8478")],
}
SIGN_COLORS = ["#c0392b", "#d35400", "#f39c12", "#27ae60", "#16a085", "#2980b9", "#8e44ad", "#2c3e50",
               "#7f8c8d", "#e84393", "#00b894", "#6c5ce7", "#fdcb6e", "#e17055", "#0984e3"]


def start_marks(m, level, route, kind, spot):
    """A signpost with the level's colour and a prop of the start's region, to the left of the
    start, facing the way out."""
    start = route[0]
    heading = d.yaw_towards(start, route[1])
    v = d.rotate_yaw([-8, 0, 3], heading)
    x, z = start[0] + v[0], start[1] + v[2]
    y = m.ground(x, z)
    parts = [part("Post", "box", [0, 1.4, 0], [0.25, 2.8, 0.25], WOOD, "wood"),
             part("Board", "box", [0, 2.5, 0], [2.2, 1.0, 0.15], SIGN_COLORS[level - 1], solid=False)]
    for name, shape, at, size, color in START_PROPS.get(kind, START_PROPS["meadow"]):
        tilt = (0, 90) if name.startswith("Log") else (0, 0)
        parts.append(part(name, shape, [at[0] - 4, at[1], at[2]], size, color, tilt=tilt))
    return d.obj("StartMarks", d.local([x, y, z], spot), [0, heading, 0], children=parts)
