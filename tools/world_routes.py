"""What lies along each career route, by the chapter plan: the first chapter is hurdle-free; the
second adds the marked stretches where a boulder and then stones fall, and water (a light,
shallow ford that splashes beside dark, deep water that ends the run); the third adds narrow
ledges where the vehicle cannot turn, real jumps with a stunt volume just past the lip, the fox
with its release volume and den, animals by the road, and the spinning props; the fourth
combines them on long routes.

Positions along a route are fractions of its length. A drop lands beside the road some 40 m
ahead of its marked stretch, so it is seen falling in time to react; a heap of stones lands on
the verge. The driving bot keeps to the middle of the road.
"""

import math

import make_driving_scenes as d


def _parts():
    # Imported on first use: hurdle_parts takes this module's helpers from make_driving_scenes,
    # which imports this module before it has defined them.
    import hurdle_parts
    return hurdle_parts

# Per level: marked stretches, jumps (with "gully" a dip behind the lip), the fox, animals,
# no-turn ledges (from, to), spinning props.
PLAN = {
    5: {"drops": [0.5, 0.72]},
    6: {"drops": [0.3]},
    7: {"drops": [0.45]},
    8: {"drops": [0.3, 0.85]},
    9: {"ledges": [(0.3, 0.5)], "animals": [("sheep", 0.2), ("deer", 0.7)], "jumps": [0.82]},
    10: {"jumps": [(0.42, "gully")], "drops": [0.7], "animals": [("deer", 0.25)], "props": [0.55]},
    11: {"fox": 0.62, "animals": [("deer", 0.35)], "drops": [0.2], "props": [0.8]},
    12: {"jumps": [0.35, 0.6], "animals": [("sheep", 0.15)], "props": [0.8]},
    13: {"ledges": [(0.66, 0.8)], "drops": [0.3, 0.88], "jumps": [0.5], "animals": [("deer", 0.15)]},
    14: {"fox": 0.3, "jumps": [(0.78, "dyke")], "drops": [0.5], "animals": [("sheep", 0.62)], "props": [0.9]},
    15: {"fox": 0.22, "jumps": [0.45], "drops": [0.6, 0.8], "ledges": [(0.3, 0.38)],
         "animals": [("deer", 0.12)], "props": [0.52]},
}


def heading(route, f):
    return d.heading_at(route, f)


def straight_near(route, f, span=35.0, limit=6.0, avoid=(), gap=0.0):
    """The fraction nearest f where the route runs straight for `span` metres either side, at
    least `gap` metres from every point of `avoid`."""
    length = d.polyline_length(route)
    step = 5.0 / length
    for k in range(0, 80):
        for g in (f + k * step, f - k * step):
            if not (span / length < g < 1 - span / length):
                continue
            p = d.polyline_point(route, g)
            if any(math.dist(p, q) < gap + span for q in avoid):
                continue
            a = heading(route, g - span / length)
            b = heading(route, g + span / length)
            c = heading(route, g)
            turn = max(abs((a - c + 180) % 360 - 180), abs((b - c + 180) % 360 - 180))
            if turn < limit:
                return g
    return f


def frame(m, route, f, side=0.0, ahead=0.0):
    """The world point `ahead` metres along and `side` metres right of the route at f, on the
    ground, and the route's heading there."""
    x, z = d.polyline_point(route, f)
    yaw = heading(route, f)
    v = d.rotate_yaw([side, 0, ahead], yaw)
    px, pz = x + v[0], z + v[2]
    return [px, m.ground(px, pz), pz], yaw


def dry_frame(m, route, f, side):
    """As frame(), on dry ground: moved along the route, then to the other side, until it is."""
    length = d.polyline_length(route)
    for k in range(40):
        for s in (side, -side):
            g = min(0.98, max(0.02, f + (k // 2) * (8.0 if k % 2 == 0 else -8.0) / length))
            p, yaw = frame(m, route, g, s)
            if not d.world_regions.wet(m, (p[0], p[2]), 2):
                return p, yaw
    return frame(m, route, f, side)


def prepare(m, levels):
    """Shapes the ground the hurdles need (the gullies and dykes behind the jumps) and settles
    where every jump lies. Run after the roads are cut, before the levels are built."""
    for n, spec in levels.items():
        jumps = []
        for j in PLAN.get(n, {}).get("jumps", []):
            f, kind = (j, "ramp") if not isinstance(j, tuple) else j
            # Clear of the fords: a jump lands on firm, level ground.
            f = straight_near(spec["route"], f, avoid=[x[:2] for x in m.fords + m.bridges], gap=60)
            jumps.append((f, kind))
            if kind in ("gully", "dyke"):
                cut_behind_lip(m, spec["route"], f, kind)
        spec["jumps"] = jumps


def cut_behind_lip(m, route, f, kind):
    """A gully: a dry dip 3 m deep across the road just past the ramp's lip. A dyke: a raised
    bank with a ditch of water on its far side."""
    x, z = d.polyline_point(route, f)
    yaw = heading(route, f)
    fwd = d.rotate_yaw([0, 0, 1], yaw)
    g = m.terrain.grid
    for ix, iz, _ in list(m.terrain.samples_near(x, z, 40)):
        px, pz = m.terrain.sample_position(ix, iz)
        along = (px - x) * fwd[0] + (pz - z) * fwd[2]
        across = abs((px - x) * fwd[2] - (pz - z) * fwd[0])
        fade = 1.0 - d.smoothstep((across - 18.0) / 10.0)
        if kind == "gully":
            # Steep under the lip, a long gentle climb out on the far side: a short jump lands
            # in it and drives out.
            if 7.0 < along < 12.0:
                dip = 1.8 * d.smoothstep((along - 7.0) / 5.0)
            elif 12.0 <= along < 30.0:
                dip = 1.8 * d.smoothstep((30.0 - along) / 18.0)
            else:
                dip = 0.0
            g[iz][ix] -= dip * fade
        else:
            bank = 1.6 * max(0.0, 1.0 - abs(along + 2.0) / 6.0)
            g[iz][ix] += bank * fade


def jump(m, route, f, kind, spot, i):
    """A ramp on the road rising 2 m to its lip, with the stunt volume just past the lip."""
    at, yaw = frame(m, route, f)
    # The ramp's low end sinks just under the ground behind it, so no wheel meets a step.
    rear, _ = frame(m, route, f, 0, -5)
    low = min(rear[1], at[1]) - at[1]
    parts = [d.obj("Ramp", [0, low + 0.6, 0], [-12, 0, 0], [7, 0.6, 10], components=[
        {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "friction": 0.9}},
        d.mesh("box", "#8a6a3a", "wood", texture_size=2)]),
        d.post("PostLeft", [-4.2, 1.5, 4.5], "#e04030"), d.post("PostRight", [4.2, 1.5, 4.5], "#e04030")]
    out = [d.obj("Jump%d" % i, d.local(at, spot), [0, yaw, 0], children=parts)]
    lip, _ = frame(m, route, f, 0, 9)
    out.append(d.obj("Stunt" if i == 1 else "Stunt%d" % i, d.local([lip[0], at[1] + 3.5, lip[2]], spot),
                     [0, yaw, 0], tag="stunt", components=[d.trigger([9, 5, 4])]))
    if kind == "dyke":
        h = _parts()
        ditch, _ = frame(m, route, f, 0, 14)
        out.append(h.shallow_water("Ditch", d.local([ditch[0], ditch[1] + 0.9, ditch[2]], spot), [30, 3, 5], yaw))
    return out


def crossings(m, route):
    """The fords a route crosses, as indices into the map's fords."""
    return [i for i, (x, z, _) in enumerate(m.fords) if d.polyline_distance((x, z), route) < 20]


def hurdles(m, level, spec, spot):
    """Every hurdle and prop of a level, as children of its parking spot."""
    h = _parts()
    route = spec["route"]
    plan = PLAN.get(level, {})
    out = []
    if level >= 5:
        for i in crossings(m, route):
            x, z, along = m.fords[i]
            # Surfaces a hair above the river's own, so the two never fight.
            out.append(h.shallow_water("Ford%d" % i, d.local([x, d.Map.WATER + 0.96, z], spot),
                                       [2 * m.FORD_HALF + 10, 3, 2 * m.FORD_WIDTH - 2], along))
            # Deep water just downstream, dark and wide: leaving the ford there ends the run.
            v = d.rotate_yaw([0, 0, m.FORD_WIDTH + 13], along)
            out.append(h.deep_water("Deep%d" % i, d.local([x + v[0], d.Map.WATER + 0.95, z + v[2]], spot),
                                    [24, 3, 20], along))
    fords = [x[:2] for x in m.fords + m.bridges]
    for k, f in enumerate(plan.get("drops", [])):
        f = straight_near(route, f, 30, avoid=fords, gap=80)
        at, yaw = frame(m, route, f)
        # Where the route is 40 m on, beside it (the road may bend in between), on the side
        # where the ground falls away, so what lands rolls off the road rather than onto it.
        # The stretch counts its entries: odd ones drop a boulder, even ones a heap of stones,
        # which lands further out on the verge.
        ahead = min(0.99, f + 40.0 / d.polyline_length(route))
        left, _ = frame(m, route, ahead, -6)
        right, _ = frame(m, route, ahead, 6)
        side = (5.0 if right[1] < left[1] else -5.0) * (1.0 if k % 2 == 0 else 1.5)
        land, _ = frame(m, route, ahead, side)
        drop = d.rotate_yaw([land[0] - at[0], land[1] - at[1] + 9.0, land[2] - at[2]], -yaw)
        out.append(h.marked_stretch("Path%d" % (k + 1), d.local([at[0], at[1] + 1.5, at[2]], spot), yaw, drop))
        for s in (-1, 1):
            p, _ = frame(m, route, f, s * 6.5, -2)
            out.append(d.obj("Warning%d%s" % (k + 1, "LR"[s > 0]), d.local([p[0], p[1] + 1.2, p[2]], spot), [0, yaw, 0],
                             scale=[1.2, 1.2, 0.15], components=[d.mesh("box", "#f2d23c", emissive=True)]))
    for k, (f, kind) in enumerate(spec.get("jumps", [])):
        out += jump(m, route, f, kind, spot, k + 1)
    for k, (f0, f1) in enumerate(plan.get("ledges", [])):
        f0 = straight_near(route, f0, 30, 4, avoid=fords, gap=30)
        a, yaw = frame(m, route, f0)
        b, _ = frame(m, route, f0, 0, 45)
        out.append(d.obj("NosEnter%d" % (k + 1), d.local([a[0], a[1] + 1.5, a[2]], spot), [0, yaw, 0], tag="Nos Enter",
                         components=[d.trigger([14, 5, 2])]))
        out.append(d.obj("NosExit%d" % (k + 1), d.local([b[0], b[1] + 1.5, b[2]], spot), [0, yaw, 0], tag="Nos Exit",
                         components=[d.trigger([20, 6, 3])]))
        # The ledge's edge: white posts on its outer side.
        for j in range(6):
            p, _ = frame(m, route, f0, 5.5, 8 * j)
            out.append(d.post("LedgePost%d_%d" % (k + 1, j), d.local([p[0], p[1] + 0.6, p[2]], spot), "#f0f0f0", 1.2))
    if "fox" in plan:
        f = straight_near(route, plan["fox"], 30, avoid=fords, gap=40)
        at, yaw = frame(m, route, f)
        fox, _ = frame(m, route, f, -14, 30)
        den, _ = frame(m, route, f, 14, 30)
        out.append(h.fox_release(d.local([at[0], at[1] + 1.5, at[2]], spot), yaw))
        out.append(h.fox(d.local([fox[0], fox[1] + 0.05, fox[2]], spot), yaw + 90))
        out.append(h.animal_destination(d.local([den[0], den[1], den[2]], spot), yaw + 90))
    for k, (kind, f) in enumerate(plan.get("animals", [])):
        side = 9.0 if k % 2 == 0 else -9.0
        p, yaw = dry_frame(m, route, f, side)
        out.append(h.animal("%s%d" % (kind.capitalize(), k + 1), kind, d.local([p[0], p[1] + 0.05, p[2]], spot),
                            yaw + 150))
    for k, f in enumerate(plan.get("props", [])):
        p, yaw = dry_frame(m, route, f, -11)
        out.append(h.spinning_prop("Windmill%d" % (k + 1), d.local([p[0], p[1] + 4.5, p[2]], spot), ("z",), 80))
        out.append(d.obj("WindmillPole%d" % (k + 1), d.local([p[0], p[1] + 2.2, p[2]], spot), scale=[0.3, 4.4, 0.3],
                         components=[d.mesh("cylinder", "#6b4a2b", "wood"), {"type": "BoxCollider"}]))
    return out


def bot_pace(index, vehicle_spec):
    """The driving bot at an average player's pace: a share of the vehicle's top speed on the
    straights and less ahead of bends, so each vehicle's time shows what it is."""
    top = vehicle_spec["drive"]["maxSpeed"]
    return {"cruiseSpeed": round(0.3 * top + 1.0, 1), "cornerSpeed": round(0.18 * top + 0.6, 1)}
