"""Scene parts for the hurdles and moving props of the driving scenes, shared by the scene
generators (tools/make_driving_scenes.py and the test scene's generator).

What every player vehicle carries:
    hardle_controller(vehicle_name)   the HardleController component, wired to the templates,
                                      the vehicle's own splash and the race controller
    splash(vehicle_name)              the vehicle's child "ParticleWater" (inactive)
    templates()                       the inactive root "HurdleTemplates" with the boulder and the
                                      heap of stones every drop copies (once per scene)

What a level places (positions are in the frame of the object they are put under; yaw in
degrees about y):
    marked_stretch(name, at, yaw, drop)       a "Path" volume across the road; `drop` is the drop
                                              point (its first child), relative to the volume, best
                                              some 25-40 m ahead and 6-10 m up
    fox(at, yaw)                              the level's one fox, waiting, facing where it runs
    fox_release(at, yaw)                      the "Hidden" volume that sends the fox off
    animal_destination(at, yaw)               the solid the fox disappears into
    animal(name, kind, at, yaw)               a deer or a sheep ("Animal")
    deep_water(name, at, size, yaw)           a "Water" volume (fails the level) with dark water
    shallow_water(name, at, size, yaw)        a "WaterEnter" volume (splash) with light water
    gate(name, at, yaw, parent_path)          a gate on its spinning mount
    spinning_prop(name, at, axes, speed)      a prop turning about local axes (ObjectRotation)
    turning_prop(name, at)                    a prop turning about the vertical (Rotate)
    slammed_body(name, at)                    a crate slammed to the ground on its first frame
Each returns one scene object (a dict) in the generators' format.

For the driving bot (so that the bot can still prove a level): it steers round a boulder, a heap
or a crate lying on its line through a point some 3-4 m to one side, so leave that much free
ground beside each drop point on at least one side, outside "Water" and "Fail" volumes; it waits
for kinematic bodies on its line (standing animals, a gate leaf hanging low) until they move
away, so keep animals a few metres off the route and put gates only where the route runs
straight through them.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_driving_scenes import mesh as _mesh, obj as _obj, ref as _ref, trigger as _trigger  # noqa: E402

TEMPLATES = "HurdleTemplates"
BOULDER = TEMPLATES + "/Boulder"
STONES = TEMPLATES + "/Stones"


def _look(kind):
    return {"type": "PropVisual", "fields": {"kind": kind}}


# ---------------------------------------------------------------------------------------------
# On the player vehicles.

def templates():
    """The boulder (deadly for 3 s after its drop) and the heap of stones (deadly while it lies
    there), inactive: only their copies take part in the race."""
    boulder = _obj("Boulder", tag="Stone", components=[
        {"type": "Rigidbody", "fields": {"mass": 900, "angularDrag": 2.0, "drag": 0.1}},
        {"type": "SphereCollider", "fields": {"radius": 0.85, "friction": 0.9}},
        _look("boulder")])
    stones = _obj("Stones", tag="Stone", components=[
        {"type": "Rigidbody", "fields": {"mass": 600, "angularDrag": 4.0, "drag": 0.2}},
        {"type": "BoxCollider", "fields": {"size": [2.2, 0.7, 2.0], "friction": 1.0}},
        _look("stones")])
    return _obj(TEMPLATES, active=False, children=[boulder, stones])


def splash():
    return _obj("ParticleWater", [0, -0.2, 0], active=False, components=[
        {"type": "ParticleEmitter", "fields": {"kind": "splash", "rate": 70, "size": 1.3, "playing": True}}])


def hardle_controller(vehicle_name, hud="Race"):
    return {"type": "HardleController", "fields": {
        "pather": _ref(BOULDER), "stones": _ref(STONES),
        "ParticleWater": _ref(vehicle_name + "/ParticleWater"), "hudCanvas": _ref(hud)}}


# The volumes the driving bot never swerves into.
BOT_KEEP_OUT = ["Water", "Fail"]


def add_to_vehicle(v, hud="Race"):
    """Gives a player vehicle (a generator's vehicle dict) its hurdle handler and splash, and
    keeps its driving bot's detours out of deep water and failure volumes."""
    v["components"].append(hardle_controller(v["name"], hud))
    v.setdefault("children", []).append(splash())
    for c in v["components"]:
        if c["type"] == "DrivingBot":
            c.setdefault("fields", {})["keepOut"] = BOT_KEEP_OUT


# ---------------------------------------------------------------------------------------------
# In the levels.

def marked_stretch(name, at, yaw, drop, size=(14, 5, 4)):
    return _obj(name, at, [0, yaw, 0], tag="Path", components=[_trigger(size)],
                children=[_obj("DropPoint", drop)])


def fox(at, yaw, name="Fox"):
    """Waiting until its release: kinematic, not walking; upright whatever it bumps into."""
    return _obj(name, at, [0, yaw, 0], tag="Fox", components=[
        {"type": "Rigidbody", "fields": {"mass": 8, "isKinematic": True, "interpolation": "interpolate",
                                         "constraints": 112}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.3, 0], "size": [0.5, 0.6, 1.1]}},
        {"type": "Animation", "fields": {"clips": ["run", "death"]}},
        {"type": "TranslateAnimal", "enabled": False},
        _look("fox")])


def fox_release(at, yaw, size=(14, 5, 4), name="FoxRelease"):
    return _obj(name, at, [0, yaw, 0], tag="Hidden", components=[_trigger(size)])


def animal_destination(at, yaw=0, name="FoxDen"):
    """A bush the fox runs into and vanishes; solid, so the fox's walk bumps it."""
    return _obj(name, at, [0, yaw, 0], tag="Animal Destination", components=[
        {"type": "BoxCollider", "fields": {"center": [0, 0.8, 0], "size": [3, 1.6, 1.5]}}],
        children=[_obj("Bush", [0, 0.7, 0], scale=[3, 1.4, 1.5], components=[_mesh("sphere", "#3f6b2a")])])


ANIMAL_SIZES = {"deer": [0.6, 1.5, 1.6], "sheep": [0.7, 0.9, 1.2]}


def animal(name, kind, at, yaw):
    size = ANIMAL_SIZES[kind]
    return _obj(name, at, [0, yaw, 0], tag="Animal", components=[
        {"type": "Rigidbody", "fields": {"mass": 60 if kind == "deer" else 45, "isKinematic": True,
                                         "interpolation": "interpolate"}},
        {"type": "BoxCollider", "fields": {"center": [0, size[1] / 2, 0], "size": size}},
        {"type": "Animation", "fields": {"clips": ["death"]}},
        _look(kind)])


def _water_surface(size, color):
    return _obj("Surface", [0, -size[1] / 2 + 0.6, 0], scale=[size[0], 1, size[2]],
                components=[_mesh("plane", color, texture="water")])


def deep_water(name, at, size, yaw=0):
    """Looks deep: dark and wide."""
    return _obj(name, at, [0, yaw, 0], tag="Water", components=[_trigger(size)],
                children=[_water_surface(size, "#1d3f5c")])


def shallow_water(name, at, size, yaw=0):
    """Looks shallow: light; the vehicle splashes while inside."""
    return _obj(name, at, [0, yaw, 0], tag="WaterEnter", components=[_trigger(size)],
                children=[_water_surface(size, "#7fc4d8")])


def gate(name, at, yaw=0, parent_path=""):
    """A gate leaf hanging 3.6 m up between two posts, and the hub it hangs from. The leaf swings
    about its x axis between hanging down (the road is blocked below 1.4 m) and 60 degrees up
    (clear); the hub spins about the road's direction every frame. The leaf hangs beside the hub
    rather than under it in the tree, so the hub's spin never tilts it. Solid: a vehicle under
    the swing is pushed about. `parent_path` is the scene path of the object the gate is put
    under ("" at the scene's root), for the hub's reference to its leaf."""
    path = (parent_path + "/" if parent_path else "") + name
    leaf = _obj("Leaf", [0, 3.6, 0], components=[
        {"type": "Rigidbody", "fields": {"isKinematic": True}},
        {"type": "BoxCollider", "fields": {"center": [0, -1.1, 0], "size": [4, 2.2, 0.2]}},
        _look("gate")])
    mount = _obj("Mount", [0, 3.6, -0.2], components=[
        {"type": "XAxisMovingObject", "fields": {"Gate": _ref(path + "/Leaf")}}, _look("mount")])
    post = lambda side, x: _obj(side, [x, 2.0, 0], scale=[0.3, 4.0, 0.3], components=[  # noqa: E731
        _mesh("box", "#6b4a2b", texture="wood"), {"type": "BoxCollider"}])
    return _obj(name, at, [0, yaw, 0], children=[
        post("PostLeft", -2.6), post("PostRight", 2.6),
        _obj("Beam", [0, 4.1, 0], scale=[5.5, 0.3, 0.3], components=[_mesh("box", "#6b4a2b", texture="wood")]),
        mount, leaf])


def spinning_prop(name, at, axes=("y",), speed=60):
    fields = {"speed": speed}
    for a in axes:
        fields[a] = True
    return _obj(name, at, components=[{"type": "ObjectRotation", "fields": fields}], children=[
        _obj("Blades", scale=[3.2, 0.25, 0.5], components=[_mesh("box", "#d8d0c0", texture="paint")]),
        _obj("Hub", scale=[0.6, 0.6, 0.6], components=[_mesh("sphere", "#c03a2a")])])


def turning_prop(name, at, tilt=(0, 0, 0)):
    return _obj(name, at, list(tilt), components=[{"type": "Rotate"}], children=[
        _obj("Sign", [0, 0, 0], scale=[1.8, 1.2, 0.12], components=[_mesh("box", "#f2d23c", emissive=True)]),
        _obj("Arrow", [0, 0, -0.1], scale=[0.6, 0.6, 0.6], rotation=[0, 0, -90],
             components=[_mesh("cone", "#202020")])])


def slammed_body(name, at):
    return _obj(name, at, components=[
        {"type": "Rigidbody", "fields": {"mass": 80}},
        {"type": "BoxCollider", "fields": {"size": [1.2, 1.2, 1.2]}},
        _mesh("box", "#9a6a3a", texture="wood"),
        {"type": "Destroy"}], scale=[1, 1, 1])
