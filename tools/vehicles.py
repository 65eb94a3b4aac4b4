#!/usr/bin/env python3
"""The four vehicles from tools/vehicles.json, for every scene that shows or drives them.

The driving-scene generators build their vehicles from `race_components()`; the garage scene
(scenes/vehicle-selection.json, kept by hand) takes the same looks, names, prices and stats from
`python3 tools/vehicles.py --garage`, which rewrites only those lines of the file in place (its
layout stays as it is). The look a scene draws is the VehicleVisual fields of `visual()`: the
wheels sit where the race's controller holds them at rest, so the garage car and the race car
are one model.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TABLE = os.path.join(HERE, "vehicles.json")
GARAGE = os.path.join(ROOT, "scenes", "vehicle-selection.json")
# Height of the garage turntable's top, metres: a vehicle stands on it with its wheels at rest.
TURNTABLE_TOP = 0.3


def table():
    with open(TABLE) as f:
        vehicles = json.load(f)["vehicles"]
    if len(vehicles) != 4:
        sys.exit("%s: the game has four vehicles, the table %d" % (TABLE, len(vehicles)))
    return vehicles


VEHICLES = table()


def wheel_y(v):
    """Height of the wheel centres at rest in the vehicle's frame."""
    w = v["wheels"]
    return round(w["height"] - w["restLength"], 3)


def visual(v):
    w = v["wheels"]
    return {"style": v["style"], "bodyColor": v["bodyColor"], "accentColor": v["accentColor"],
            "wheelRadius": w["radius"], "track": w["track"], "wheelBase": w["wheelBase"],
            "wheelY": wheel_y(v)}


def race_components(v, buttons):
    """The body, collider, controller and look of a driven vehicle; `buttons` maps the
    controller's button fields to their scene references."""
    w, d, b = v["wheels"], v["drive"], v["body"]
    controller = dict(buttons)
    controller.update({
        "maxSpeed": d["maxSpeed"], "engineTorque": d["engineTorque"],
        "maxSteerAngle": d["maxSteerAngle"], "highSpeedSteerAngle": d["highSpeedSteerAngle"],
        "steerSpeed": d["steerSpeed"], "grip": d["grip"], "rollInfluence": d["rollInfluence"],
        "wheelRadius": w["radius"], "track": w["track"], "wheelBase": w["wheelBase"],
        "wheelHeight": w["height"], "suspensionRestLength": w["restLength"]})
    return [
        {"type": "Rigidbody", "fields": {"mass": b["mass"], "centerOfMass": [0, b["centerOfMassY"], 0],
                                          "angularDrag": 0.1, "isKinematic": True,
                                          "interpolation": "interpolate"}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.35, 0], "size": b["size"], "friction": 0.5}},
        {"type": "VehicleController", "fields": controller},
        {"type": "VehicleVisual", "fields": visual(v)},
    ]


# ---------------------------------------------------------------------------------------------
# The garage scene, rewritten line by line: within each "Showroom" vehicle's block, its position,
# its VehicleVisual fields and its name and tagline texts; the garage's per-vehicle lists.

def compact(value):
    return json.dumps(value, separators=(", ", ": "))


def garage_text(text):
    lines = text.split("\n")
    current = None
    for i, line in enumerate(lines):
        m = re.match(r'\s*"name": "Vehicle([1-4])",?$', line)
        if m:
            current = VEHICLES[int(m.group(1)) - 1]
            texts = []
            continue
        if current is None:
            continue
        indent = line[:len(line) - len(line.lstrip())]
        if re.match(r'\s*"position": \[', line):
            y = round(TURNTABLE_TOP + current["wheels"]["radius"] - wheel_y(current), 2)
            lines[i] = indent + '"position": ' + compact([0, y, 0]) + ","
        elif line.lstrip().startswith('"fields": {"style"'):
            lines[i] = indent + '"fields": ' + compact(visual(current))
        elif '"text": "' in line:
            # The block's first text is the name, its second the tagline.
            texts.append(i)
            key = "name" if len(texts) == 1 else "tagline"
            lines[i] = re.sub(r'"text": "(?:[^"\\]|\\.)*"', lambda _: '"text": ' + json.dumps(current[key]),
                              line)
            if key == "tagline":
                current = None
    lists = {"Price": [v["price"] for v in VEHICLES],
             "Speed": [v["stats"]["speed"] for v in VEHICLES],
             "Acceleration": [v["stats"]["acceleration"] for v in VEHICLES],
             "Handle": [v["stats"]["handling"] for v in VEHICLES],
             "Grip": [v["stats"]["grip"] for v in VEHICLES]}
    for i, line in enumerate(lines):
        m = re.match(r'(\s*)"(Price|Speed|Acceleration|Handle|Grip)": \[[^\]]*\](,?)$', line)
        if m:
            lines[i] = '%s"%s": %s%s' % (m.group(1), m.group(2), compact(lists[m.group(2)]), m.group(3))
    return "\n".join(lines)


def main():
    if sys.argv[1:] != ["--garage"]:
        sys.exit("usage: %s --garage   (writes the table into %s)" % (os.path.basename(sys.argv[0]), GARAGE))
    with open(GARAGE) as f:
        before = f.read()
    after = garage_text(before)
    json.loads(after)
    if after != before:
        with open(GARAGE, "w") as f:
            f.write(after)


if __name__ == "__main__":
    main()
