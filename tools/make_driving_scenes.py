#!/usr/bin/env python3
"""Writes the driving scenes: scenes/carrier-mode.json ("Carrier Mode", every career level but 2
and 8) and scenes/level-8.json ("Level 8", levels 2 and 8), and the result screen they load,
scenes/game-over.json ("Game Over").

Each scene is one shared map (a height field with hills, a meandering river with shallow fords,
rocks, trees and a fence round the edge) and, per level, a start position and a parking spot.
Everything that belongs to one level sits under its parking spot: the camera's viewpoint after
the finish (first child), the marked bay with its finish volume, the checkpoints, route markers
and the route the driving bot follows. The HUD, the pause menu, the exit dialog, the tutorial
overlay and the loading overlay are the same in both scenes.

The terrain is the Terrain component's own seeded noise plus a few flattened places (river bed,
fords, pads); this script computes the same heights to stand things on the ground. The build runs
it (the scenes it writes are build products, not kept in git):
    python3 tools/make_driving_scenes.py [--out DIR]      (DIR defaults to scenes/)
"""

import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vehicles  # noqa: E402
import world_landmarks  # noqa: E402
import world_regions  # noqa: E402
import world_routes  # noqa: E402
from vehicles import VEHICLES  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------------------------
# The height field, exactly as the Terrain component builds it.

M32 = 0xFFFFFFFF


def hash32(x, z, seed):
    h = ((x & M32) * 0x8DA6B343 & M32) ^ ((z & M32) * 0xD8163841 & M32) ^ ((seed & M32) * 0xCB1AB31F & M32)
    h ^= h >> 13
    h = (h * 0x5BD1E995) & M32
    h ^= h >> 15
    return h


def lattice(x, z, seed):
    return float(hash32(x, z, seed) & 0xFFFFFF) / float(0x7FFFFF) - 1.0


def value_noise(x, z, seed):
    fx, fz = math.floor(x), math.floor(z)
    ix, iz = int(fx), int(fz)
    tx, tz = x - fx, z - fz
    tx = tx * tx * (3 - 2 * tx)
    tz = tz * tz * (3 - 2 * tz)
    a, b = lattice(ix, iz, seed), lattice(ix + 1, iz, seed)
    c, d = lattice(ix, iz + 1, seed), lattice(ix + 1, iz + 1, seed)
    top = a + (b - a) * tx
    bottom = c + (d - c) * tx
    return top + (bottom - top) * tz


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


class Terrain:
    """A height grid as the Terrain component holds it: sample (x, z) at origin + (x, 0, z) * cell,
    row by row in the scene's `heights`, triangles split from (x, z+1) to (x+1, z)."""

    def __init__(self, origin, size, cell):
        self.origin = origin
        self.width = self.depth = size
        self.cell = cell
        self.grid = [[0.0] * size for _ in range(size)]

    def sample_position(self, x, z):
        return (self.origin[0] + x * self.cell, self.origin[2] + z * self.cell)

    def samples_near(self, wx, wz, radius):
        """Grid indices (x, z) of the samples within `radius` of a world point, with the distance."""
        c = self.cell
        x0 = max(0, int((wx - radius - self.origin[0]) / c))
        x1 = min(self.width - 1, int((wx + radius - self.origin[0]) / c) + 1)
        z0 = max(0, int((wz - radius - self.origin[2]) / c))
        z1 = min(self.depth - 1, int((wz + radius - self.origin[2]) / c) + 1)
        for z in range(z0, z1 + 1):
            for x in range(x0, x1 + 1):
                px, pz = self.sample_position(x, z)
                d = math.hypot(px - wx, pz - wz)
                if d <= radius:
                    yield x, z, d

    def height(self, wx, wz):
        s = self.grid
        gx = min(max((wx - self.origin[0]) / self.cell, 0.0), self.width - 1.0)
        gz = min(max((wz - self.origin[2]) / self.cell, 0.0), self.depth - 1.0)
        ix, iz = min(int(gx), self.width - 2), min(int(gz), self.depth - 2)
        fx, fz = gx - ix, gz - iz
        h00, h10 = s[iz][ix], s[iz][ix + 1]
        h01, h11 = s[iz + 1][ix], s[iz + 1][ix + 1]
        if fx + fz <= 1:
            return self.origin[1] + h00 + (h10 - h00) * fx + (h01 - h00) * fz
        return self.origin[1] + h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fz)

    def component(self):
        flat = [round(h, 1) for row in self.grid for h in row]
        return {"type": "Terrain", "fields": {
            "width": self.width, "depth": self.depth, "cellSize": self.cell, "heights": flat}}


# ---------------------------------------------------------------------------------------------
# Scene objects.

def r2(v):
    return [round(float(c), 2) for c in v]


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, tag=None,
        active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = r2(position)
    if rotation is not None and any(abs(c) > 1e-6 for c in rotation):
        o["rotation"] = r2(rotation)
    if scale is not None:
        o["scale"] = r2(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ref(path):
    return {"ref": path}


def mesh(shape, color, texture=None, emissive=False, shadows=True, texture_size=None):
    fields = {"shape": shape, "color": color}
    if texture:
        fields["texture"] = texture
    if texture_size:
        fields["textureSize"] = texture_size
    if emissive:
        fields["emissive"] = True
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def trigger(size, center=None):
    fields = {"isTrigger": True, "size": r2(size)}
    if center:
        fields["center"] = r2(center)
    return {"type": "BoxCollider", "fields": fields}


def yaw_towards(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def local(world, parent):
    return [world[0] - parent[0], world[1] - parent[1], world[2] - parent[2]]


def rotate_yaw(v, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c]


# ---------------------------------------------------------------------------------------------
# The HUD: driving controls, timer, nitro, pause and reset, result banners, pause menu, exit
# dialog, tutorial overlay, loading overlay. Canvas units: 1920 x 1080, origin bottom left.

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                      "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                "anchoredPosition": [pos[0], pos[1], 0],
                                                "sizeDelta": list(size)}}


def image(color, raycast=True):
    fields = {"color": color}
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def label(name, text, size=40, color="#ffffff", pos=(0, 0), box=(600, 80), anchor=(0.5, 0.5)):
    return obj(name, components=[rect(anchor, pos, box),
                                 {"type": "Text", "fields": {"text": text, "fontSize": size, "color": color}}])


def action(target, component, operation):
    return {"target": target, "component": component, "operation": operation}


def button(name, text, anchor, pos, size, color, on_click, active=True, text_size=40, leads=False):
    """`leads`: the button that leads on, where keyboard and pad focus starts."""
    fields = {"onClick": on_click}
    if leads:
        fields["defaultButton"] = True
    return obj(name, active=active, components=[
        rect(anchor, pos, size), image(color), {"type": "Button", "fields": fields}],
        children=[label("Label", text, text_size, box=size)])


def hold(name, text, anchor, pos, size, color, keys, active=True, extra=None):
    comps = [rect(anchor, pos, size), image(color), {"type": "HoldButton", "fields": {"keys": keys}}]
    if extra:
        comps.append(extra)
    return obj(name, active=active, components=comps, children=[label("Label", text, 36, box=size)])


HUD = "Race"  # the race controller's object
RACE = lambda op: action(HUD, "HudCameraScript", op)
TUTORIAL = lambda op: action("Tutorial", "Tutorial", op)

# The keys in use, filled in by ControlHint from the bindings of the Controls page.
KEY_HINT = ("Gas: {throttle}    Brake and reverse: {brake}    Steer: {steer-left} / {steer-right}    "
            "Nitro: {nitro}    Pause: {pause-game}    Reset: {reset-car}    Back: Esc")


def hint(name, desktop, touch, size=40, color="#ffffff", pos=(0, 0), box=(600, 80)):
    """A label naming the controls: the keys on a desktop, the on-screen controls on a phone."""
    o = label(name, touch, size, color, pos, box)
    o["components"].append({"type": "ControlHint", "fields": {"desktop": desktop, "touch": touch}})
    return o


def loading_overlay():
    pictures = [obj("Picture%d" % (i + 1), components=[rect(pos=(-100 + 100 * i, 0), size=(50, 50)),
                                                        image("#e8b35a")]) for i in range(3)]
    return obj("Loading", active=False, components=[
        rect(stretch=True), image("#2b2118"),
        {"type": "LoadingManager", "fields": {
            "loadingImages": [ref("Canvas/Loading/Busy/Picture%d" % (i + 1)) for i in range(3)],
            "loadingBar": ref("Canvas/Loading/LoadingBar"),
            "loadingText": ref("Canvas/Loading/LoadingText"),
            "loadingCaption": ref("Canvas/Loading/Title")}}],
        children=[
            label("Title", "Loading", 96, "#e8b35a", pos=(0, 160), box=(1200, 140)),
            obj("LoadingBar", components=[rect(pos=(0, -60), size=(1000, 40)), {"type": "Slider", "fields": {
                "interactable": False, "value": 0, "backgroundColor": "#4a3b2c", "fillColor": "#e8b35a"}}]),
            label("LoadingText", "0 %", 44, pos=(0, -130), box=(400, 70)),
            obj("Busy", components=[rect(pos=(0, -240), size=(300, 60))], children=pictures)])


def indicator(name, desktop, touch, pos, operation, size=(480, 170)):
    """A pointer at one control during the lesson; tapping it (or its control's key, or Enter)
    closes the step."""
    return obj(name, active=False, components=[
        rect((0.5, 0.5), pos, size), image("#f2d23ce0"),
        {"type": "Button", "fields": {"onClick": [TUTORIAL(operation)], "defaultButton": True}}],
        children=[hint("Label", desktop, touch, 30, "#1a1408", box=(size[0] - 20, size[1] - 10))])


def hud_canvas():
    controls = obj("Controls", components=[rect(stretch=True)], children=[
        hold("Left", "<", (0, 0), (170, 270), (210, 210), "#ffffff60", ["steer-left"], active=False),
        hold("Right", ">", (0, 0), (420, 270), (210, 210), "#ffffff60", ["steer-right"], active=False),
        hold("Brake", "BRAKE", (1, 0), (-430, 250), (230, 180), "#e0404090", ["brake"], active=False),
        hold("Race", "GAS", (1, 0), (-170, 290), (230, 270), "#40c04090", ["throttle"], active=False),
        hold("Nitro", "NITRO", (1, 0), (-170, 570), (190, 150), "#3c8cff90", ["nitro"], extra={
            "type": "HoldButtonActions", "fields": {
                "onPress": [RACE("NosDown")], "onRelease": [RACE("NosUp")]}}),
        obj("NitroBar", active=False, components=[rect((0, 1), (260, -150), (380, 40)), image("#00000080")],
            children=[obj("Fill", components=[rect(stretch=True), {"type": "Image", "fields": {
                "color": "#3c8cff", "fillAmount": 0, "raycastTarget": False}}]),
                label("Caption", "NITRO", 28, box=(380, 40))]),
        button("Reset", "RESET", (1, 1), (-260, -155), (170, 110), "#00000090", [RACE("ResetCar")],
               active=False, text_size=28),
        button("PauseBtn", "II", (1, 1), (-90, -155), (110, 110), "#00000090", [RACE("PauseBtnFun")],
               active=False),
    ])
    timer = obj("Timer", components=[rect((0.5, 1), (0, -160), (360, 100)), image("#00000090", raycast=False)],
                children=[obj("Value", components=[rect(stretch=True), {"type": "Text", "fields": {
                    "text": "", "fontSize": 64, "color": "#ffffff"}}])])
    completed = obj("Completed", components=[rect(pos=(0, 1400), size=(1100, 380)), image("#1f5a2ae8")],
                    children=[label("Title", "LEVEL COMPLETE", 80, "#f2d23c", pos=(0, 50), box=(1100, 140)),
                              label("Sub", "You made it to the parking spot", 40, pos=(0, -70), box=(1000, 80))])
    failed = obj("Failed", components=[rect(pos=(0, -1400), size=(1100, 380)), image("#6a1e16e8")],
                 children=[label("Title", "LEVEL FAILED", 80, "#ffd0c0", pos=(0, 50), box=(1000, 140)),
                           label("Sub", "Your vehicle is lost", 40, pos=(0, -70), box=(1000, 80))])
    pause = obj("PauseMenu", active=False, components=[rect(stretch=True), image("#000000b0")], children=[
        # Clear of the touch controls in the corners, of the lesson's title and bubbles and of the
        # clock's box above, which stay on screen (dimmed) behind a pause.
        label("Title", "PAUSED", 72, "#e8b35a", pos=(0, 250), box=(1000, 140)),
        button("Resume", "RESUME", (0.5, 0.5), (0, -20), (520, 100), "#40a040", [RACE("ResumeFun")],
               leads=True),
        button("Restart", "RESTART", (0.5, 0.5), (0, -130), (520, 100), "#c08020", [RACE("RestartFun")]),
        button("MainMenu", "MAIN MENU", (0.5, 0.5), (0, -240), (520, 100), "#804030", [RACE("MainMenuFun")]),
        hint("Keys", KEY_HINT, "", 28, "#d9cbb4", pos=(0, -385), box=(820, 140)),
    ])
    exit_dialog = obj("ExitDialoge", active=False, components=[rect(stretch=True), image("#000000b0")], children=[
        obj("Panel", components=[rect(size=(1000, 520)), image("#2b2118f0")], children=[
            label("Question", "Leave the race?", 72, "#e8b35a", pos=(0, 120), box=(900, 120)),
            label("Note", "Your progress in this level is lost.", 36, pos=(0, 20), box=(900, 60)),
            button("Yes", "YES", (0.5, 0.5), (-200, -130), (300, 120), "#804030", [RACE("ExitYes")]),
            button("No", "NO", (0.5, 0.5), (200, -130), (300, 120), "#40a040", [RACE("ExitNO")],
                   leads=True),
        ])])
    lesson = obj("TutorialObj", components=[rect(stretch=True)], children=[
        # On the left between the steering and clock bubbles: clear of the guide's distance under
        # the arrow and of the pause menu, which can open over the lesson.
        label("Welcome", "Learn the controls", 40, "#f2d23c", pos=(-560, 105), box=(500, 80)),
        # Each bubble sits beside the control it points at, never over it nor over the title.
        indicator("RaceIndicator", "Hold {throttle} to drive, {brake} to stop. Enter: next",
                  "Hold GAS to drive, BRAKE to stop. Tap here", (467, -85), "hideRaceIndicator",
                  size=(410, 210)),
        indicator("RightIndicator", "Steer with {steer-left} and {steer-right}. Enter: next",
                  "Steer with < and >. Tap here", (-560, -60), "hideRightIndicator"),
        indicator("NitroIndicator", "{nitro} fires the NITRO. Enter: next",
                  "NITRO boosts you. Tap here", (655, 200), "hideNitroIndicator"),
        indicator("PauseIndicator", "{pause-game} pauses the race. Enter: next",
                  "Pause the race here. Tap here", (620, 195), "hidePauseIndicator"),
        indicator("ResetIndicator", "Stuck? {reset-car} puts you back. Enter: next",
                  "Stuck? RESET puts you back. Tap here", (600, 195), "hideResetIndicator"),
        indicator("TimerIndicator", "Reach the parking spot in time. Enter: next",
                  "Reach the parking spot in time. Tap here", (-475, 272), "timmerIndicator"),
        indicator("NitroBarIndicator", "Collect nitro to fill this bar. Enter: next",
                  "Collect nitro to fill this bar. Tap here", (-620, 260), "nitrobarIndicator"),
    ])
    return obj("Canvas", components=[{"type": "Canvas"}], children=[
        timer, controls, completed, failed,
        obj("TutorialBG", active=False, components=[rect(stretch=True), image("#00000070")]),
        lesson, pause, exit_dialog, loading_overlay()])


def tutorial_object():
    c = "Canvas/Controls/"
    l = "Canvas/TutorialObj/"
    return obj("Tutorial", components=[
        {"type": "AudioSource", "fields": {"clip": "click", "playOnAwake": False, "volume": 0.9}},
        {"type": "Tutorial", "fields": {
            "_tutorialBG": ref("Canvas/TutorialBG"), "TutorialObj": ref("Canvas/TutorialObj"),
            "_nitro": ref(c + "Nitro"), "_nitroIndicator": ref(l + "NitroIndicator"),
            "_left": ref(c + "Left"), "_right": ref(c + "Right"),
            "_rightButtonIndicator": ref(l + "RightIndicator"),
            "_race": ref(c + "Race"), "_raceButtonIndicator": ref(l + "RaceIndicator"),
            "_brake": ref(c + "Brake"), "_pauseBtn": ref(c + "PauseBtn"),
            "_pauseBtnIndicator": ref(l + "PauseIndicator"), "_reset": ref(c + "Reset"),
            "_resetIndicator": ref(l + "ResetIndicator"), "_nitrobar": ref(c + "NitroBar"),
            "_nitrobarIndicator": ref(l + "NitroBarIndicator"), "_timmer": ref("Canvas/Timer"),
            "_timmerIndicator": ref(l + "TimerIndicator"), "_audioSource": ref("Tutorial")}},
        {"type": "TutorialKeys", "fields": {
            "steps": [ref(l + name) for name, _ in LESSON_KEYS],
            "actions": [actions for _, actions in LESSON_KEYS]}}])


# The lesson's steps and the controls that close them from a keyboard or pad, in step order.
LESSON_KEYS = [("RaceIndicator", "throttle brake"), ("RightIndicator", "steer-left steer-right"),
               ("NitroIndicator", "nitro"), ("PauseIndicator", "pause-game"),
               ("ResetIndicator", "reset-car"), ("TimerIndicator", ""), ("NitroBarIndicator", "")]


def race_keys():
    """Pause, reset and the pause on focus loss from the keyboard and pad."""
    return obj("RaceKeys", components=[{"type": "RaceKeys"}])


def ad_front():
    return obj("AdFront", components=[{"type": "AdsLoader"}, {"type": "OnRewardedComplete"},
                                      {"type": "AdIds"}, {"type": "GoogleMobileAdsDemoScript"}])


# ---------------------------------------------------------------------------------------------
# The vehicles, from the one table of tools/vehicles.json (the garage shows the same four):
# inactive and kinematic until the race releases the chosen one.

def vehicle(index, position, yaw, second_package):
    c = "Canvas/Controls/"
    buttons = {"throttleButton": ref(c + "Race"), "brakeButton": ref(c + "Brake"),
               "leftButton": ref(c + "Left"), "rightButton": ref(c + "Right")}
    return obj("Vehicle%d" % (index + 1), position, [0, yaw, 0], active=False, components=[
        *vehicles.race_components(VEHICLES[index], buttons),
        {"type": "VehiclePhysics"},
        {"type": "RayCastController", "fields": {"hudCanvas": ref(HUD)}},
        {"type": "DrivingBot", "enabled": False, "fields": world_routes.bot_pace(index, VEHICLES[index])},
    ], children=[
        # The pivot the second package's camera follows (and the stunt camera circles).
        obj("CameraPivot", [0, 0.8, 0]),
    ])


def add_player_assists(v, index):
    """The nitro, the tyre grip assist and the stunt sequence on a player vehicle, with the
    exhaust flame that shows while boosting."""
    spec = VEHICLES[index]
    v["components"] += [
        {"type": "VehicleNitro", "fields": {
            "value": 6, "maxVelocity": spec["drive"]["maxSpeed"] + 6, "AfterBurner": ref("%s/AfterBurner" % v["name"]),
            "minFOV": 60, "MaxFOV": 72}},
        {"type": "HandleTyreGrip", "fields": {"tireGrip": spec["drive"]["grip"] * 10, "downforce": 100}},
        {"type": "RigidbodyPause", "fields": {
            "car1com": ref("%s/CameraPivot" % v["name"]), "startingdistance": 7, "enddistance": 14}},
    ]
    back = -spec["body"]["size"][2] / 2 - 0.3
    v["children"].append(obj("AfterBurner", [0, 0.2, back], active=False, components=[
        {"type": "ParticleEmitter", "fields": {"kind": "nitro", "rate": 60, "playing": True}}]))


# ---------------------------------------------------------------------------------------------
# A map: terrain, river with fords, scattered rocks and trees, the fence, and the levels on it.

def polyline_point(points, t):
    """The point at length fraction t along a polyline of (x, z) points."""
    lengths = [math.dist(points[i], points[i + 1]) for i in range(len(points) - 1)]
    goal = t * sum(lengths)
    for i, l in enumerate(lengths):
        if goal <= l or i == len(lengths) - 1:
            f = goal / l if l else 0
            return (points[i][0] + (points[i + 1][0] - points[i][0]) * f,
                    points[i][1] + (points[i + 1][1] - points[i][1]) * f)
        goal -= l


def polyline_length(points):
    return sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))


def resample(points, step):
    n = max(1, int(round(polyline_length(points) / step)))
    return [polyline_point(points, i / n) for i in range(n + 1)]


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    l2 = ax * ax + az * az
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / l2))
    return math.hypot(p[0] - a[0] - ax * t, p[1] - a[1] - az * t)


def polyline_distance(p, points):
    return min(segment_distance(p, points[i], points[i + 1]) for i in range(len(points) - 1))


def river_x(river, z):
    for i in range(len(river) - 1):
        (x0, z0), (x1, z1) = river[i], river[i + 1]
        if z0 <= z <= z1:
            return x0 + (x1 - x0) * (z - z0) / (z1 - z0)
    raise ValueError("z %.1f is off the river" % z)


def fractal(x, z, seed, frequency, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    fx, fz = x * frequency, z * frequency
    for o in range(octaves):
        total += amp * value_noise(fx, fz, seed + o * 7919)
        norm += amp
        fx *= 2
        fz *= 2
        amp *= 0.5
    return total / norm


class Map:
    WATER = -0.4      # water surface
    BED = -3.6        # deep river bed: a vehicle down there is lost
    FORD = -0.75      # a ford's floor: shallow water over firm ground
    FAIL_TOP = -1.3   # top of the failure volumes in the river
    FAIL_HALF_WIDTH = 16.0
    VALLEY = 48.0     # from the river's line to where its banks meet the hills
    FORD_HALF = 14.0  # half the length of a ford's flat floor, across the river
    FORD_WIDTH = 11.0  # half its width, along the river
    RAMP = 0.12       # grade of the ramps that lead down to a ford
    DECK = 0.9        # a bridge deck's top: clear of the water, level with its abutments
    DECK_HALF = 3.5   # half a deck's width, inside its rails
    ABUTMENT = 4.0    # how far a deck rests on the bank at each end

    def __init__(self, spec):
        self.spec = spec
        half = spec["half"]
        cell = 4.0
        n = int(2 * half / cell) + 1
        self.terrain = Terrain((-half, 0.0, -half), n, cell)
        self.river = spec["river"]
        self.fords = [self.crossing_at(z) for z in spec["fords"]]
        self.bridges = [self.crossing_at(z) for z in spec.get("bridges", [])]
        g = self.terrain.grid
        self.shaper = world_regions.Shaper(spec)
        for iz in range(n):
            for ix in range(n):
                x, z = self.terrain.sample_position(ix, iz)
                h = spec["base"] + spec["amplitude"] * fractal(x, z, spec["seed"], spec["frequency"])
                h += 1.2 * fractal(x, z, spec["seed"] + 101, 0.04, 2)  # small bumps
                h = self.shaper.height(x, z, h)
                g[iz][ix] = self.valley(h, polyline_distance((x, z), self.river))

    def crossing_at(self, z):
        """Where the river's line meets the line z, and the river's heading there."""
        x = river_x(self.river, z)
        reach = [r for r in zip(self.river, self.river[1:]) if r[0][1] <= z <= r[1][1]][0]
        return (x, z, yaw_towards(*reach))

    def valley(self, natural, d):
        if d >= self.VALLEY:
            return natural
        bank = smoothstep((d - 8.0) / (self.VALLEY - 8.0))
        return min(natural, self.BED + (natural - self.BED) * bank)

    def cut_fords(self):
        self.ramp_ends = [self.cut_ford(*ford) for ford in self.fords]
        self.decks = [self.cut_bridge(*bridge) for bridge in self.bridges]

    def bank_profile(self, x, z, along, floor, start):
        """Per side of the river: where the bank first reaches `floor` (s_w), and where a ramp
        rising from there at the ramp grade meets the ground (s_end), in metres across."""
        across = math.radians(along + 90)
        ax, az = math.sin(across), math.cos(across)
        profile = {}
        for side in (-1, 1):
            line = lambda s: self.ground(x + side * s * ax, z + side * s * az)
            s_w = next((s for s in range(int(start), 100) if line(s) >= floor), 100)
            s_end = next((s for s in range(s_w + 2, 110)
                          if line(s) <= floor + (s - s_w) * self.RAMP), 110)
            profile[side] = (float(s_w), float(s_end))
        return profile

    def crossing_samples(self, x, z, along):
        """The terrain samples round a river crossing at (x, z): each with its distance across
        the river from the crossing's line (s), along the river from it (w), and its bank's side."""
        across = math.radians(along + 90)
        ax, az = math.sin(across), math.cos(across)
        rx, rz = math.sin(math.radians(along)), math.cos(math.radians(along))
        for ix, iz, _ in list(self.terrain.samples_near(x, z, 130)):
            px, pz = self.terrain.sample_position(ix, iz)
            signed = (px - x) * ax + (pz - z) * az
            yield ix, iz, abs(signed), abs((px - x) * rx + (pz - z) * rz), 1 if signed >= 0 else -1

    def cut_bridge(self, x, z, along):
        """The banks at a bridge: each abutment levelled at the deck's height where the bank
        reaches it, then a ramp no steeper than a ford's up to the ground. The river between
        stays deep. Returns the deck's reach across the river on each side, in metres."""
        profile = self.bank_profile(x, z, along, self.DECK, 8)
        g = self.terrain.grid
        for ix, iz, s, w, side in self.crossing_samples(x, z, along):
            s_w, s_end = profile[side]
            # Level a cell beyond the deck's end, so the deck meets level ground whatever the
            # grid interpolates; the ramp starts there and meets the ground further out.
            flat = s_w + self.ABUTMENT + 4.0
            ramp_end = s_end + flat - s_w
            if s < s_w - self.ABUTMENT or s > ramp_end + 6:
                continue
            h = g[iz][ix]
            target = self.DECK if s <= flat else min(h, self.DECK + (s - flat) * self.RAMP)
            k = (1.0 - smoothstep((w - 8.0) / 8.0)) * (1.0 - smoothstep((s - ramp_end) / 6.0))
            g[iz][ix] = h + (target - h) * k
        return {side: s_w + self.ABUTMENT for side, (s_w, _) in profile.items()}

    def bridge_points(self, i, eastwards):
        """Route points over bridge i: straight along its deck from beyond the top of one ramp to
        beyond the other, west to east or east to west."""
        x, z, along = self.bridges[i]
        profile = self.bank_profile(x, z, along, self.DECK, 8)
        d = rotate_yaw([0, 0, 1], along + 90)
        ends = []
        for side in (-1, 1):
            for reach in (profile[side][1] + 30, profile[side][1] + 8):
                ends.append((x + side * d[0] * reach, z + side * d[2] * reach))
        ends = ends[:2] + ends[2:][::-1]
        if (ends[-1][0] < ends[0][0]) == eastwards:
            ends.reverse()
        return ends

    def on_deck(self, x, z):
        """Whether (x, z) lies on a bridge's deck."""
        for (bx, bz, along), reach in zip(self.bridges, getattr(self, "decks", [])):
            v = rotate_yaw([x - bx, 0, z - bz], -(along + 90))
            if abs(v[0]) <= self.DECK_HALF and -reach[-1] <= v[2] <= reach[1]:
                return True
        return False

    def surface(self, x, z):
        """The height a wheel rolls on at (x, z): a bridge's deck, or the ground."""
        return max(self.ground(x, z), self.DECK) if self.on_deck(x, z) else self.ground(x, z)

    def ramp_profile(self, x, z, along):
        """Where the ford's floor meets the bank on each side of the river (s_w), and where the
        ramp up from there meets the ground for good (s_end), in metres across the river."""
        return self.bank_profile(x, z, along, self.FORD, self.FORD_HALF)

    def cut_ford(self, x, z, along):
        """A shallow, firm crossing with ramps down to it from both banks: the ground across the
        river is the ford's floor out to where the banks rise above it, then no steeper than a
        ramp until the ramp meets the ground."""
        profile = self.ramp_profile(x, z, along)
        g = self.terrain.grid
        for ix, iz, s, w, side in self.crossing_samples(x, z, along):
            s_w, s_end = profile[side]
            if s > s_end + 6:
                continue
            h = g[iz][ix]
            target = self.FORD if s <= s_w else min(h, self.FORD + (s - s_w) * self.RAMP)
            k = (1.0 - smoothstep((w - self.FORD_WIDTH) / 8.0)) * (1.0 - smoothstep((s - s_end) / 6.0))
            g[iz][ix] = h + (target - h) * k
        return {side: s_end for side, (_, s_end) in profile.items()}

    def ford_points(self, i, eastwards):
        """Route points either side of ford i, at the tops of its ramps, crossing west to east
        or east to west."""
        x, z, along = self.fords[i]
        profile = self.ramp_profile(x, z, along)
        d = rotate_yaw([0, 0, 1], along + 90)
        a = (x - d[0] * (profile[-1][1] + 8), z - d[2] * (profile[-1][1] + 8))
        b = (x + d[0] * (profile[1][1] + 8), z + d[2] * (profile[1][1] + 8))
        if (b[0] < a[0]) == eastwards:
            a, b = b, a
        return [a, b]

    def ground(self, x, z):
        return self.terrain.height(x, z)

    def smooth_road(self, route, half_width=7.0):
        """Evens out the ground along a route, so the way reads as a track and drives as one."""
        g = self.terrain.grid
        for _ in range(2):
            touched = {}
            for p in resample(route, 3.0):
                for ix, iz, _ in self.terrain.samples_near(p[0], p[1], half_width):
                    if (ix, iz) in touched:
                        continue
                    px, pz = self.terrain.sample_position(ix, iz)
                    d = polyline_distance((px, pz), route)
                    if d > half_width:
                        continue
                    around = [g[z][x] for z in range(max(0, iz - 2), min(self.terrain.depth, iz + 3))
                              for x in range(max(0, ix - 2), min(self.terrain.width, ix + 3))]
                    k = 1.0 - smoothstep((d - 3.0) / (half_width - 3.0))
                    touched[(ix, iz)] = g[iz][ix] + (sum(around) / len(around) - g[iz][ix]) * k
            for (ix, iz), h in touched.items():
                g[iz][ix] = h

    def pad(self, x, z, flat=10.0, blend=7.0):
        """Flattens a pad for a start or a parking spot at its own height."""
        h = self.ground(x, z)
        g = self.terrain.grid
        for ix, iz, d in self.terrain.samples_near(x, z, flat + blend):
            k = 1.0 - smoothstep((d - flat) / blend)
            g[iz][ix] += (h - g[iz][ix]) * k
        return h

    def crosses_river(self, a, b):
        """Where segment a-b crosses the river's line, or None."""
        for i in range(len(self.river) - 1):
            p, q = self.river[i], self.river[i + 1]
            d = (b[0] - a[0]) * (q[1] - p[1]) - (b[1] - a[1]) * (q[0] - p[0])
            if abs(d) < 1e-9:
                continue
            t = ((p[0] - a[0]) * (q[1] - p[1]) - (p[1] - a[1]) * (q[0] - p[0])) / d
            u = ((p[0] - a[0]) * (b[1] - a[1]) - (p[1] - a[1]) * (b[0] - a[0])) / d
            if 0 <= t <= 1 and 0 <= u <= 1:
                return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        return None


# ---------------------------------------------------------------------------------------------
# One level: its start position and its parking spot with everything that belongs to it.

WAYPOINT_STEP = 20.0
MARKER_STEP = 70.0


def check_route(m, level, route):
    for a, b in zip(route, route[1:]):
        hit = m.crosses_river(a, b)
        if hit and min(math.dist(hit, f[:2]) for f in m.fords + m.bridges) > 12:
            sys.exit("level %d: the route crosses the river at (%.0f, %.0f), away from a ford or a bridge"
                     % (level, *hit))
    for p in resample(route, 5.0):
        near_ford = min(math.dist(p, f[:2]) for f in m.fords + m.bridges) < 60
        if not near_ford and polyline_distance(p, m.river) < 22:
            sys.exit("level %d: the route runs along the river at (%.0f, %.0f)" % (level, *p))
        if max(abs(p[0]), abs(p[1])) > m.spec["half"] - 20:
            sys.exit("level %d: the route leaves the map at (%.0f, %.0f)" % (level, *p))


def heading_at(points, t):
    a = polyline_point(points, max(0.0, t - 0.01))
    b = polyline_point(points, min(1.0, t + 0.01))
    return yaw_towards(a, b)


def post(name, at, color, height=3.0):
    return obj(name, at, scale=[0.25, height, 0.25], components=[mesh("cylinder", color, emissive=True)])


# Where a level's nitro pick-ups lie, as fractions of its route.
NITRO_AT = [0.2, 0.62]


def build_level(m, level, spec):
    route = spec["route"]
    check_route(m, level, route)
    start, end = route[0], route[-1]
    start_y = m.ground(*start)
    end_y = m.ground(*end)
    length = polyline_length(route)
    approach = yaw_towards(route[-2], end)
    spot = [end[0], end_y, end[1]]

    start_obj = obj("S%d" % level, [start[0], start_y + 1.0, start[1]], [0, yaw_towards(start, route[1]), 0])

    # The camera flies there keeping the rotation it arrives with (the chase view's, some 16
    # degrees down, looking along the approach), so it stands on that line through the spot:
    # the spot and the car parked on it come to the middle of the picture.
    view = [spot[0], spot[1] + 6.5, spot[2]]
    back = rotate_yaw([0, 0, -22.0], approach)
    view = [view[0] + back[0], view[1], view[2] + back[2]]
    children = [obj("CameraView", local(view, spot))]

    bay = obj("Bay", [0, 0, 0], [0, approach, 0], children=[
        obj("Floor", [0, 0.06, 0], scale=[9, 1, 11],
            components=[mesh("plane", "#f2d23c", emissive=True, shadows=False)]),
        post("FlagLeft", [-5.2, 2.5, 5.0], "#f2d23c", 5.0),
        post("FlagRight", [5.2, 2.5, 5.0], "#f2d23c", 5.0),
        obj("PennantLeft", [-5.2, 5.2, 5.0], scale=[0.9, 0.9, 0.9], components=[mesh("cone", "#e04030", emissive=True)]),
        obj("PennantRight", [5.2, 5.2, 5.0], scale=[0.9, 0.9, 0.9], components=[mesh("cone", "#e04030", emissive=True)]),
        obj("Glow", [0, 0.5, 0], scale=[1.2, 1.2, 1.2], components=[
            {"type": "ParticleEmitter", "fields": {"kind": "dust", "rate": 6, "color": "#f2d23c"}}]),
    ])
    children.append(bay)
    children.append(obj("Finish", [0, 1.5, 0], [0, approach, 0], tag="Finish",
                        components=[trigger([8, 4, 10])]))

    for i, f in enumerate(spec.get("checkpoints", [])):
        x, z = polyline_point(route, f)
        children.append(obj("CheckPoint%d" % (i + 1), local([x, m.surface(x, z) + 1.5, z], spot), [0, heading_at(route, f), 0],
                            tag="CheckPoint", components=[trigger([14, 5, 4])], children=[
                                post("PostLeft", [-7, 0.5, 0], "#3c8cff"), post("PostRight", [7, 0.5, 0], "#3c8cff"),
                                obj("Banner", [0, 2.2, 0], scale=[14, 0.4, 0.2],
                                    components=[mesh("box", "#3c8cff", emissive=True)])]))

    # Nitro pick-ups on the track; the hurdles, jumps and props of the chapter plan.
    for i, f in enumerate(spec.get("nitro", NITRO_AT)):
        x, z = polyline_point(route, f)
        children.append(obj("Nitro%d" % (i + 1), local([x, m.surface(x, z) + 1.2, z], spot), tag="nitro",
                            components=[trigger([5, 3, 5])], children=[
                                obj("Can", scale=[0.9, 1.4, 0.9], components=[mesh("cylinder", "#3c8cff", emissive=True)])]))
    children += world_routes.hurdles(m, level, spec, spot)

    markers = []
    n = max(1, int(length / MARKER_STEP))
    for i in range(1, n):
        t = i / n
        x, z = polyline_point(route, t)
        if m.on_deck(x, z):
            continue  # beside a deck is the river; its rails mark the way
        side = rotate_yaw([5.5, 0, 0], heading_at(route, t))
        mx, mz = x + side[0], z + side[2]
        markers.append(obj("Marker%d" % i, local([mx, m.ground(mx, mz) + 0.6, mz], spot), scale=[0.5, 1.2, 0.5],
                           components=[mesh("cone", "#ff8c20", emissive=True)]))
    children.append(obj("Markers", children=markers))

    waypoints = []
    for i, (x, z) in enumerate(resample(route, WAYPOINT_STEP)[1:]):
        waypoints.append(obj("W%d" % i, local([x, m.surface(x, z) + 0.5, z], spot)))
    children.append(obj("Route", components=[{"type": "LevelRoute"}], children=waypoints))

    children.append(world_landmarks.landmark(m, level, spec["landmark"], spot))
    start_kind = world_regions.world(m.spec)["ends"].get(level, ("meadow",))[0]
    children.append(world_landmarks.start_marks(m, level, route, start_kind, spot))
    parking = obj("P%d" % level, spot, children=children)
    return start_obj, parking, length


def placeholder_level(m, level, at):
    """A level of the career that is played in the other scene: a start and a spot, never shown."""
    x, z = at
    y = m.ground(x, z)
    return (obj("S%d" % level, [x, y + 1.0, z]),
            obj("P%d" % level, [x, y, z], children=[obj("CameraView", [0, 11, -18])]))


# ---------------------------------------------------------------------------------------------
# The shared world of a map.

def world_objects(m, routes, pads, rng):
    spec = m.spec
    half = spec["half"]
    m.region_kinds = world_regions.region_grid(m, spec, world_regions.level_routes(spec))
    ground = obj("Ground", m.terrain.origin, components=[
        m.terrain.component(), {"type": "TerrainCollider", "fields": {"friction": 0.9}},
        mesh("terrain", "#ffffff", "grass", texture_size=6), world_regions.paint(m, spec, routes, pads)])

    # The river: water over the whole course, a failure volume along each reach of deep water
    # (the first one is the scene's "Fail"), lighter water over the fords.
    water, fails = [], []
    reaches = list(zip(m.river, m.river[1:]))
    for i, (a, b) in enumerate(reaches):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        length = math.dist(a, b) + 12
        yaw = yaw_towards(a, b)
        water.append(obj("Water%d" % i, [mid[0], m.WATER, mid[1]], [0, yaw, 0], [52, 1, length],
                         components=[mesh("plane", "#24506ed0", "water", shadows=False, texture_size=5)]))
        centre_y = (m.BED - 1.0 + m.FAIL_TOP) / 2
        fails.append(obj("Fail" if i == 0 else "Fail%d" % i, [mid[0], centre_y, mid[1]], [0, yaw, 0], tag="Fail",
                         components=[trigger([2 * m.FAIL_HALF_WIDTH, m.FAIL_TOP - (m.BED - 1.0), length])]))
    for i, (x, z, along) in enumerate(m.fords):
        water.append(obj("Ford%d" % i, [x, m.WATER + 0.03, z], [0, along, 0],
                         [2 * m.FORD_HALF + 6, 1, 2 * m.FORD_WIDTH],
                         components=[mesh("plane", "#7fb4d0b0", "water", shadows=False, texture_size=3)]))
        for j, (u, v) in enumerate([(-1, -1), (-1, 1), (1, -1), (1, 1)]):
            off = rotate_yaw([u * (m.FORD_HALF + 8), 0, v * (m.FORD_WIDTH + 1)], along)
            px, pz = x + off[0], z + off[2]
            water.append(post("FordMarker%d_%d" % (i, j), [px, max(m.ground(px, pz), m.WATER) + 1.0, pz],
                              "#ffffff", 2.0))
    river = obj("River", children=fails + water + [bridge(m, i) for i in range(len(m.bridges))])

    # A fence round the edge keeps vehicles on the map: tall walls that are not drawn, and a
    # rail that follows the ground.
    fence = []
    edge = half - 3
    for i, (pos, size) in enumerate([((0, -edge), (2 * half, 80, 1)), ((0, edge), (2 * half, 80, 1)),
                                     ((-edge, 0), (1, 80, 2 * half)), ((edge, 0), (1, 80, 2 * half))]):
        fence.append(obj("Wall%d" % i, [pos[0], 0, pos[1]],
                         components=[{"type": "BoxCollider", "fields": {"size": list(size)}}]))
    step = 24.0  # long rails: the border is far from every route, and each rail is a draw
    k = int(2 * edge / step)
    for side in range(4):
        for j in range(k):
            u = -edge + (j + 0.5) * step
            x, z = [(u, -edge), (u, edge), (-edge, u), (edge, u)][side]
            yaw = 90 if side < 2 else 0
            fence.append(obj("Rail%d_%d" % (side, j), [x, m.ground(x, z) + 0.9, z], [0, yaw, 0], [0.25, 1.1, step],
                             components=[mesh("box", "#6b4a2b", "wood", texture_size=3)]))

    def clear(p, gap):
        if max(abs(p[0]), abs(p[1])) > half - 12:
            return False
        if world_regions.wet(m, p, 0):
            return False
        if any(polyline_distance(p, r) < gap for r in routes):
            return False
        return all(math.dist(p, q) > 20 for q in pads)

    rocks, trees = [], []
    while len(rocks) < spec["rocks"]:
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        if not clear(p, 12):
            continue
        s = rng.uniform(2.0, 5.5)
        rocks.append(obj("Rock%d" % len(rocks), [p[0], m.ground(*p) + 0.2 * s, p[1]], [0, rng.uniform(0, 360), 0],
                         [s, s * rng.uniform(0.55, 0.8), s * rng.uniform(0.8, 1.2)],
                         components=[{"type": "SphereCollider", "fields": {"radius": 0.45}},
                                     mesh("rock", "#8a8478", "rock")]))
    # Trees stand in groves, so the open ground between them reads as the way through.
    groves = []
    while len(groves) < spec["groves"]:
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        if clear(p, 25):
            groves.append(p)
    while len(trees) < spec["trees"]:
        g = rng.choice(groves)
        p = (g[0] + rng.gauss(0, 22), g[1] + rng.gauss(0, 22))
        if not clear(p, 10):
            continue
        h = rng.uniform(7, 13)
        trees.append(obj("Tree%d" % len(trees), [p[0], m.ground(*p) - 0.2, p[1]], scale=[h * 0.42, h, h * 0.42],
                         components=[{"type": "CapsuleCollider", "fields": {"center": [0, 0.5, 0], "radius": 0.08,
                                                                             "height": 1}},
                                     mesh("tree", rng.choice(["#2f5a2a", "#3a6b2e", "#2b4f2f"]))]))
    return [ground, river, *world_regions.lakes(m), obj("Fence", children=fence), obj("Rocks", children=rocks),
            obj("Trees", children=trees), *world_regions.vegetation(m, spec, routes, pads, rng)]


def bridge(m, i):
    """A plank deck across the river on piles, resting on both abutments, with railed sides a
    vehicle cannot leave by. Its local z runs across the river."""
    x, z, along = m.bridges[i]
    reach = m.decks[i]
    length = reach[-1] + reach[1]
    d = rotate_yaw([0, 0, 1], along + 90)
    mid = (reach[1] - reach[-1]) / 2
    centre = [x + d[0] * mid, m.DECK, z + d[2] * mid]
    wood = lambda name, at, size, color="#7a5a34": obj(name, at, scale=size, components=[
        {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "friction": 0.9}},
        mesh("box", color, "wood", texture_size=2)])
    # The deck's top is level with the abutments it rests on; the rails are solid down to it,
    # so no wheel slips under them.
    parts = [wood("Deck", [0, -0.2, 0], [2 * m.DECK_HALF, 0.4, length])]
    for side, name in ((-1, "RailLeft"), (1, "RailRight")):
        parts.append(wood(name, [side * (m.DECK_HALF + 0.15), 0.45, 0], [0.25, 0.9, length], "#6b4a2b"))
        n = int(length / 4)
        for j in range(n + 1):
            u = -length / 2 + j * length / n
            parts.append(obj("Post%s%d" % (name[4:], j), [side * (m.DECK_HALF + 0.15), 0.6, u], scale=[0.35, 1.2, 0.35],
                             components=[mesh("box", "#5a3c22", "wood")]))
            if 0 < j < n and j % 2 == 0:
                parts.append(obj("Pile%s%d" % (name[4:], j), [side * (m.DECK_HALF - 0.4), (m.BED - m.DECK) / 2, u],
                                 scale=[0.5, m.DECK - m.BED, 0.5], components=[mesh("cylinder", "#4a3420", "wood")]))
    return obj("Bridge%d" % i, centre, [0, along + 90, 0], children=parts)


def environment():
    return obj("Environment", components=[{"type": "Environment", "fields": {
        "fogStart": 140, "fogEnd": 650, "clouds": 0.4}}],
        children=[obj("Sun", rotation=[46, 38, 0], components=[{"type": "Light", "fields": {
            "color": "#fff4e0", "intensity": 1.1, "ambient": "#6b7788"}}])])


# ---------------------------------------------------------------------------------------------
# A whole driving scene.

def hud_guide():
    import hud_guide as guide  # imported late: it builds on this module's helpers
    return guide


def build_scene(spec):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import hurdle_parts  # imported here: it builds on this module's helpers

    m = Map(spec)
    levels = spec["levels"]
    count = spec["levelCount"]
    for n in sorted(levels):
        levels[n]["route"] = expand_route(m, levels[n]["route"])
        m.smooth_road(levels[n]["route"])
    m.cut_fords()
    for n in sorted(levels):
        m.pad(*levels[n]["route"][0])
        m.pad(*levels[n]["route"][-1])
    world_landmarks.place_all(m, levels)
    world_routes.prepare(m, levels)

    spawns, spots, lengths = [], [], {}
    for n in range(1, count + 1):
        if n in levels:
            s, p, length = build_level(m, n, levels[n])
            lengths[n] = length
        else:
            s, p = placeholder_level(m, n, spec["placeholder"])
        spawns.append(s)
        spots.append(p)

    # No level may start inside another level's volumes.
    for n in levels:
        start = levels[n]["route"][0]
        for k in levels:
            if k != n and math.dist(start, levels[k]["route"][-1]) < 25:
                sys.exit("level %d starts on the parking spot of level %d" % (n, k))

    rng = random.Random(spec["seed"])
    routes = [levels[n]["route"] for n in levels]
    pads = [levels[n]["route"][0] for n in levels] + [levels[n]["route"][-1] for n in levels] + \
        [levels[n]["landmark"][:2] for n in levels]
    world = world_objects(m, routes, pads, rng)

    first = levels[min(levels)]["route"]
    first_spawn = spawns[min(levels) - 1]
    second = spec["secondPackage"]
    cars = [vehicle(i, first_spawn["position"], first_spawn.get("rotation", [0, 0, 0])[1], second)
            for i in range(4)]
    for i, car in enumerate(cars):
        add_player_assists(car, i)
        hurdle_parts.add_to_vehicle(car, HUD)

    camera_components = [{"type": "Camera", "fields": {"fieldOfView": 60, "far": 900}}]
    if second:
        camera_components.append({"type": "CameraController", "fields": {"distance": 7.5, "height": 2.8}})
    else:
        camera_components += [{"type": "FollowCamera", "fields": {"distance": 7.0, "height": 2.8}},
                              {"type": "PlayerCameraTarget"}]
    cam_pos = [first_spawn["position"][0], first_spawn["position"][1] + 3, first_spawn["position"][2] - 7]
    camera = obj("Main Camera", cam_pos, tag="MainCamera", components=camera_components, children=[
        obj("Confetti", [0, -1.5, 9], active=False, components=[
            {"type": "ParticleEmitter", "fields": {"kind": "celebration", "playing": True}}])])
    others = []
    if not second:
        others.append(obj("SmoothFollow", cam_pos, active=False, components=[
            {"type": "Camera", "fields": {"fieldOfView": 60, "far": 900, "depth": 1}},
            {"type": "CameraController", "fields": {"distance": 8.0, "height": 3.0}}]))
    else:
        others.append(obj("VehicleManager", components=[{"type": "VehicleManager", "fields": {
            "vehicles": [ref("Vehicle%d" % (i + 1)) for i in range(4)], "indexPreference": "Vehicle"}}]))

    race = obj(HUD, components=[{"type": "HudCameraScript", "fields": {
        "FreeModeSpawn": ref("FreeModeSpawn"),
        **({} if second else {"RccCam": ref("Main Camera")}),
        "SmoothFollow": ref("Main Camera" if second else "SmoothFollow"),
        "RespawnPos": ref("RespawnPos"),
        "timeText": ref("Canvas/Timer/Value"),
        "pauseMenu": ref("Canvas/PauseMenu"),
        "ExitDialoge": ref("Canvas/ExitDialoge"),
        "Cars": [ref("Vehicle%d" % (i + 1)) for i in range(4)],
        "Controls": ref("Canvas/Controls"),
        "gameCompleted": ref("Canvas/Completed"),
        "GameFail": ref("Canvas/Failed"),
        "mytime": 200,
        "earning": 150,
        "EndGameParticle": ref("Main Camera/Confetti"),
        "parkingPoint": ref("Parking"),
        "spawnPoint": ref("Spawns"),
        "Loading": ref("Canvas/Loading"),
        "musicSource": ref("Music"),
        "soundSource": ref("Sound"),
        "NosBar": ref("Canvas/Controls/NitroBar/Fill"),
        "NosBtn": ref("Canvas/Controls/Nitro"),
        "NosParticle": ref("NosParticle")}}])

    objects = [
        ad_front(), environment(), race, tutorial_object(), race_keys(),
        obj("Music", components=[{"type": "AudioSource", "fields": {"clip": "music", "loop": True, "volume": 0.5}}]),
        obj("Sound", components=[{"type": "AudioSource", "fields": {"clip": "engine", "loop": True, "volume": 0.4}}]),
        camera, *others,
        obj("NosParticle", active=False, components=[{"type": "ParticleEmitter", "fields": {
            "kind": "nitro", "loop": False, "duration": 1.0}}]),
        obj("RespawnPos", first_spawn["position"], first_spawn.get("rotation")),
        obj("FreeModeSpawn", first_spawn["position"], first_spawn.get("rotation")),
        *world,
        obj("Spawns", children=spawns),
        obj("Parking", children=spots),
        *cars,
        hurdle_parts.templates(),
        hud_canvas(),
    ]
    hud_guide().install(objects, free_roam=False)
    return {"name": spec["name"], "objects": objects}, lengths, m


def expand_route(m, route):
    out = []
    for p in route:
        if isinstance(p, tuple) and p and p[0] == "ford":
            out += m.ford_points(p[1], p[2] == "east")
        elif isinstance(p, tuple) and p and p[0] == "bridge":
            out += m.bridge_points(p[1], p[2] == "east")
        else:
            out.append(tuple(p))
    return out


# ---------------------------------------------------------------------------------------------
# The two maps. Routes are (x, z) points from the start to the parking spot; ("ford", i, "east")
# crosses ford i towards +x, ("ford", i, "west") towards -x. Checkpoints sit at fractions of
# the route, after the hard parts.

def F(i, direction):
    return ("ford", i, direction)


def B(i, direction):
    return ("bridge", i, direction)


CARRIER_MODE = {
    "name": "Carrier Mode", "levelCount": 15, "secondPackage": False,
    "half": 512, "seed": 7, "amplitude": 13.0, "frequency": 0.0032, "base": 10.0,
    "grass": "#6f8a48", "rocks": 30, "trees": 60, "groves": 10,
    "river": [(-40, -530), (-10, -380), (30, -250), (50, -120), (20, 0), (-30, 120), (-50, 250),
              (-20, 380), (10, 530)],
    "fords": [-300, -60, 180, 420],
    "bridges": [-160],
    "placeholder": (-470, -470),
    "levels": {
        1: {"route": [(-300, -430), (-290, -330), (-330, -230), (-290, -130), (-340, -40), (-300, 60),
                      (-360, 150)], "checkpoints": [0.5]},
        3: {"route": [(-450, -200), (-420, -100), (-450, 0), (-400, 100), (-440, 200), (-380, 300),
                      (-420, 400), (-360, 460)], "checkpoints": [0.5]},
        4: {"route": [(-160, -470), (-220, -380), (-160, -290), (-230, -200), (-170, -110), (-240, -20),
                      (-180, 70), (-250, 160), (-190, 250)], "checkpoints": [0.5]},
        5: {"route": [(-250, -250), (-150, -280), F(0, "east"), (120, -330), (220, -280), (300, -180),
                      (380, -100), (430, -10), (360, 60)], "checkpoints": [0.35, 0.7]},
        6: {"route": [(470, -330), (420, -440), (300, -440), (180, -420), (110, -360), F(0, "west"), (-90, -330),
                      (-190, -400), (-270, -470)], "checkpoints": [0.55, 0.8]},
        7: {"route": [(340, 100), (250, -10), (150, -40), F(1, "west"), (-80, -70), (-150, -20), (-120, 80),
                      (-180, 170), (-110, 260)], "checkpoints": [0.4, 0.75]},
        9: {"route": [(200, 20), (150, 100), (250, 160), (330, 250), (260, 340), (130, 400), F(3, "west"),
                      (-140, 440), (-250, 400), (-330, 470)], "checkpoints": [0.5, 0.75]},
        10: {"route": [(400, 250), (420, 120), (340, 20), (200, -60), F(1, "west"), (-110, -120),
                       (-120, -230), (-60, -390), (-100, -455)], "checkpoints": [0.45, 0.75]},
        11: {"route": [(-380, -300), (-260, -330), (-130, -300), F(0, "east"), (130, -260), (165, -210),
                       B(0, "west"), (-75, -90), (-100, -20), (-200, 60)], "checkpoints": [0.35, 0.7]},
        12: {"route": [(300, -300), (400, -200), (450, -50), (380, 100), (250, 200), (120, 180),
                       F(2, "west"), (-160, 190), (-250, 260)], "checkpoints": [0.5, 0.8]},
        13: {"route": [(-260, 430), (-150, 470), F(3, "east"), (120, 430), (230, 460), (350, 400),
                       (440, 300), (450, 180), (430, 80)], "checkpoints": [0.35, 0.7]},
        14: {"route": [(450, -450), (250, -480), F(0, "west"), (-100, -280), (-80, -160),
                       (-100, -40), (-130, 110), F(2, "east"), (80, 220), (200, 300), (300, 380),
                       (390, 420)], "checkpoints": [0.3, 0.55, 0.8]},
        15: {"route": [(-260, -160), (-160, -110), (-90, -90), F(1, "east"), (200, 60), (150, 150),
                       F(2, "west"), (-230, 220), (-300, 280)], "checkpoints": [0.3, 0.55, 0.8]},
    },
}

LEVEL_8 = {
    "name": "Level 8", "levelCount": 8, "secondPackage": True,
    "half": 384, "seed": 31, "amplitude": 15.0, "frequency": 0.004, "base": 7.0,
    "grass": "#7a8a4a", "rocks": 25, "trees": 50, "groves": 8,
    "river": [(120, -400), (80, -250), (110, -100), (60, 40), (90, 180), (40, 300), (70, 400)],
    "fords": [-160, 110],
    "placeholder": (-340, -340),
    "levels": {
        2: {"route": [(-250, -300), (-200, -210), (-240, -120), (-180, -30), (-230, 60), (-170, 150),
                      (-220, 240), (-160, 320)], "checkpoints": [0.5]},
        8: {"route": [(-250, 290), (-80, 180), (-20, 130), F(1, "east"), (200, 70),
                      (250, -50), (200, -140), F(0, "west"), (-40, -200), (-100, -265)],
            "checkpoints": [0.4, 0.75]},
    },
}


# ---------------------------------------------------------------------------------------------
# The result screen, "Game Over": one panel per outcome, the race's earning and time left, the
# buttons on, and the rate-us prompt.

def game_over_scene():
    result = lambda op: [action("Result", "GameOver", op)]
    panel = lambda name, title, sub, color: obj(name, active=False, components=[
        rect((0.5, 1), (0, -250), (1300, 300)), image(color)], children=[
        label("Title", title, 88, "#f2d23c", pos=(0, 40), box=(1200, 160)),
        label("Sub", sub, 40, pos=(0, -80), box=(1200, 70))])
    canvas = obj("Canvas", components=[{"type": "Canvas"}], children=[
        obj("Background", components=[rect(stretch=True), image("#1c1610")]),
        panel("Crash", "CRASHED", "Your vehicle did not make it.", "#6a1e16"),
        panel("TimeUp", "TIME UP", "The clock ran out before you parked.", "#6a4a16"),
        panel("LevelComplete", "LEVEL COMPLETE", "Parked and paid.", "#1f5a2a"),
        obj("Stats", components=[rect(pos=(0, 20), size=(900, 260)), image("#00000060", raycast=False)], children=[
            label("EarningCaption", "Earning", 44, "#d9cbb4", pos=(-200, 60), box=(400, 70)),
            label("Earning", "0 XP", 64, "#f2d23c", pos=(200, 60), box=(400, 90)),
            label("TimeCaption", "Time left", 44, "#d9cbb4", pos=(-200, -60), box=(400, 70)),
            label("Time", " 0 Sec", 64, "#ffffff", pos=(200, -60), box=(400, 90))]),
        button("Restart", "RESTART", (0.5, 0), (-440, 170), (400, 130), "#c08020", result("Restart"), text_size=38),
        button("Home", "MAIN MENU", (0.5, 0), (0, 170), (400, 130), "#804030", result("MainMenu"), text_size=38),
        button("Next", "NEXT", (0.5, 0), (440, 170), (400, 130), "#40a040", result("NextButton"), active=False,
               text_size=38, leads=True),
        obj("RateUs", active=False, components=[rect(stretch=True), image("#000000b0")], children=[
            obj("Panel", components=[rect(size=(1000, 480)), image("#2b2118f0")], children=[
                label("Question", "Enjoying Mudlark?", 72, "#e8b35a", pos=(0, 130), box=(900, 110)),
                label("Ask", "Rate us in the store: it helps a lot.", 32, pos=(0, 30), box=(900, 60)),
                button("Now", "RATE NOW", (0.5, 0.5), (-210, -120), (360, 120), "#40a040", result("RateUsNow")),
                # The prompt comes up by itself: an Enter meant for the screen behind must not rate.
                button("Later", "LATER", (0.5, 0.5), (210, -120), (360, 120), "#6b5a48", result("RateLater"),
                       leads=True)])]),
        loading_overlay()])
    return {"name": "Game Over", "objects": [
        ad_front(),
        obj("Main Camera", [0, 2, -10], tag="MainCamera", components=[
            {"type": "Camera", "fields": {"clearMode": "color", "clearColor": "#1c1610"}}]),
        obj("Result", components=[{"type": "GameOver", "fields": {
            "crash": ref("Canvas/Crash"), "timeUp": ref("Canvas/TimeUp"),
            "levelComplete": ref("Canvas/LevelComplete"), "nextButton": ref("Canvas/Next"),
            "loading": ref("Canvas/Loading"), "RateUs": ref("Canvas/RateUs"),
            "earningTxt": ref("Canvas/Stats/Earning"), "timeTxt": ref("Canvas/Stats/Time"),
            "LevelCompleteThings": ref("LevelCompleteThings")}}]),
        obj("LevelCompleteThings", [0, 0, 0], active=False, components=[
            {"type": "ParticleEmitter", "fields": {"kind": "celebration", "playing": True, "size": 2}}]),
        canvas, hud_guide().cues_object()]}


def out_dir():
    """The folder named by --out, else the repository's scenes/ folder."""
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--out":
        return args[1]
    if args:
        sys.exit("usage: %s [--out DIR]" % os.path.basename(sys.argv[0]))
    return os.path.join(ROOT, "scenes")


def write_scene(path, scene, indent=None):
    """Writes through a temporary file and a rename, so that a build running beside another
    never reads a half-written scene."""
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "w") as out:
        if indent:
            json.dump(scene, out, indent=indent)
        else:
            json.dump(scene, out, separators=(",", ":"))
        out.write("\n")
    os.replace(tmp, path)


def main():
    folder = out_dir()
    write_scene(os.path.join(folder, "game-over.json"), game_over_scene(), indent=1)
    for spec, file in [(CARRIER_MODE, "carrier-mode.json"), (LEVEL_8, "level-8.json")]:
        scene, lengths, _ = build_scene(spec)
        path = os.path.join(folder, file)
        write_scene(path, scene)
        if "-v" in os.environ.get("MUDLARK_GEN_FLAGS", ""):
            for n in sorted(lengths):
                print("%s level %2d: route %4.0f m" % (spec["name"], n, lengths[n]))


if __name__ == "__main__":
    main()
