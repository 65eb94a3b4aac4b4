#!/usr/bin/env python3
"""Writes the free-roam scene scenes/free-mode.json ("Free Mode").

One open map on the driving scenes' terrain, river, fords, rocks, groves and fence, with a few
nitro pick-ups and stunt jumps to play with; no levels, no clock. The player's vehicle (one of
the four, as chosen in the garage) starts on a flat pad; the HUD has the driving controls, the
nitro (always charged in free mode), reset and pause; the pause menu resumes, restarts or
leaves for the main menu through the free-mode controller.

The build runs it:  python3 tools/make_free_mode_scene.py [--out DIR]   (DIR defaults to scenes/)
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_driving_scenes as d  # noqa: E402

FREE = "FreeMode"  # the free-mode controller's object

SPEC = {
    "name": "Free Mode", "half": 448, "seed": 53, "amplitude": 12.0, "frequency": 0.0035, "base": 9.0,
    "grass": "#728c4a", "rocks": 35, "trees": 100, "groves": 12,
    "river": [(60, -470), (20, -300), (70, -150), (30, 0), (80, 150), (40, 300), (70, 470)],
    "fords": [-220, 80, 360],
}
SPAWN = (-120.0, -60.0)
SPAWN_YAW = 90.0
# Open stretches for the nitro pick-ups and the stunt jumps, (x, z), spread over the regions
# (see world_regions: the farm, orchard, lake, forest and mountain west of the river; the marsh,
# gully, ridge, canyon and quarry east of it) for the player to find.
PICKUPS = [(-90, -60), (-40, -40), (-160, 40), (-200, -150), (160, 60), (200, -120),
           (-330, -330), (-280, 200), (250, 300), (260, -260), (320, 40)]
JUMPS = [((-60, 60), 0.0), ((-250, -40), 90.0), ((220, 180), 30.0), ((-200, -250), 180.0),
         ((300, -200), 0.0), ((250, 260), 60.0)]
# Tracks between them, one network either side of the river (no fords on the way).
TRACKS = [[SPAWN, (-200, -150), (-200, -240), (-320, -320)], [SPAWN, (-160, 40), (-170, 200), (-280, 200)],
          [(-250, -40), (-300, -120), (-200, -150)], [(160, 60), (220, 170), (250, 290)],
          [(160, 60), (200, -120), (300, -200), (260, -260)], [(160, 60), (300, 60), (320, 40)]]


def find(o, path):
    for name in path.split("/"):
        o = next(c for c in o["children"] if c["name"] == name)
    return o


def bind(canvas, path, operation):
    button = find(canvas, path)
    for c in button["components"]:
        if c["type"] == "Button":
            c["fields"]["onClick"] = [d.action(FREE, "FreeModeScript", operation)]


def pickup(i, m, at):
    x, z = at
    return d.obj("Nitro%d" % (i + 1), [x, m.ground(x, z) + 1.2, z], tag="nitro", components=[
        d.trigger([3, 3, 3])], children=[
        d.obj("Can", scale=[0.9, 1.4, 0.9], components=[d.mesh("cylinder", "#3c8cff", emissive=True)])])


def jump(i, m, at, yaw):
    x, z = at
    y = m.ground(x, z)
    return d.obj("Jump%d" % (i + 1), [x, y, z], [0, yaw, 0], children=[
        d.obj("Ramp", [0, 0.9, 0], [-12, 0, 0], [8, 0.6, 10], components=[
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "friction": 0.9}},
            d.mesh("box", "#8a6a3a", "wood", texture_size=2)]),
        d.obj("Stunt", [0, 3.5, 8], tag="stunt", components=[d.trigger([8, 5, 4])])])


def free_vehicle(i, m):
    y = m.ground(*SPAWN) + 1.0
    v = d.vehicle(i, [SPAWN[0], y, SPAWN[1]], SPAWN_YAW, False)
    d.add_player_assists(v, i)
    return v


def build():
    m = d.Map(SPEC)
    for track in TRACKS:
        m.smooth_road(track)
    m.cut_fords()
    m.pad(*SPAWN)
    rng = random.Random(SPEC["seed"])
    keep_clear = PICKUPS + [j[0] for j in JUMPS]
    world = d.world_objects(m, TRACKS, [SPAWN] + keep_clear, rng)

    spawn_pos = [SPAWN[0], m.ground(*SPAWN) + 1.0, SPAWN[1]]
    cars = [free_vehicle(i, m) for i in range(4)]
    cam_pos = [spawn_pos[0] - 7, spawn_pos[1] + 3, spawn_pos[2]]

    canvas = d.hud_canvas()
    bind(canvas, "Controls/PauseBtn", "pauseFunction")
    bind(canvas, "PauseMenu/Resume", "resumeFunction")
    bind(canvas, "PauseMenu/Restart", "RestartFun")
    bind(canvas, "PauseMenu/MainMenu", "MainMenuFun")
    # No clock in free mode: the timer and its lesson step say so.
    timer_hint = find(canvas, "TutorialObj/TimerIndicator/Label")["components"]
    timer_hint[1]["fields"]["text"] = timer_hint[2]["fields"]["touch"] = "No clock here: roam freely. Tap here"
    timer_hint[2]["fields"]["desktop"] = "No clock here: roam freely. Enter: next"
    find(canvas, "Completed")["active"] = False
    find(canvas, "Failed")["active"] = False
    canvas["children"] = [c for c in canvas["children"] if c["name"] != "ExitDialoge"]

    vehicles = [d.ref("Vehicle%d" % (i + 1)) for i in range(4)]
    free = d.obj(FREE, components=[{"type": "FreeModeScript", "fields": {
        "pauseMenu": d.ref("Canvas/PauseMenu"), "Truck": d.ref("Vehicle1"),
        "Truck1": vehicles[0], "Truck2": vehicles[1], "Truck3": vehicles[2], "Truck4": vehicles[3],
        "Loading": d.ref("Canvas/Loading")}}])
    race = d.obj(d.HUD, components=[{"type": "HudCameraScript", "fields": {
        "FreeModeSpawn": d.ref("FreeModeSpawn"), "RccCam": d.ref("Main Camera"),
        "SmoothFollow": d.ref("SmoothFollow"), "RespawnPos": d.ref("FreeModeSpawn"),
        "timeText": d.ref("Canvas/Timer/Value"), "pauseMenu": d.ref("Canvas/PauseMenu"),
        "Cars": vehicles, "Controls": d.ref("Canvas/Controls"),
        "gameCompleted": d.ref("Canvas/Completed"), "GameFail": d.ref("Canvas/Failed"),
        "Loading": d.ref("Canvas/Loading"), "musicSource": d.ref("Music"), "soundSource": d.ref("Sound"),
        "NosBar": d.ref("Canvas/Controls/NitroBar/Fill"), "NosBtn": d.ref("Canvas/Controls/Nitro"),
        "NosParticle": d.ref("NosParticle")}}])
    camera = d.obj("Main Camera", cam_pos, tag="MainCamera", components=[
        {"type": "Camera", "fields": {"fieldOfView": 60, "far": 900}},
        {"type": "FollowCamera", "fields": {"distance": 7.0, "height": 2.8}},
        {"type": "PlayerCameraTarget"}])
    smooth = d.obj("SmoothFollow", cam_pos, active=False, components=[
        {"type": "Camera", "fields": {"fieldOfView": 60, "far": 900, "depth": 1}},
        {"type": "CameraController", "fields": {"distance": 8.0, "height": 3.0}}])
    objects = [
        d.ad_front(), d.environment(), free, race, d.tutorial_object(), d.race_keys(),
        d.obj("Music", components=[{"type": "AudioSource", "fields": {"clip": "music", "loop": True, "volume": 0.5}}]),
        d.obj("Sound", components=[{"type": "AudioSource", "fields": {"clip": "engine", "loop": True, "volume": 0.4}}]),
        camera, smooth,
        d.obj("NosParticle", active=False, components=[{"type": "ParticleEmitter", "fields": {
            "kind": "nitro", "loop": False, "duration": 1.0}}]),
        d.obj("FreeModeSpawn", spawn_pos, [0, SPAWN_YAW, 0]),
        *world,
        d.obj("Pickups", children=[pickup(i, m, p) for i, p in enumerate(PICKUPS)]),
        d.obj("Jumps", children=[jump(i, m, p, yaw) for i, (p, yaw) in enumerate(JUMPS)]),
        *cars,
        canvas,
    ]
    d.hud_guide().install(objects, free_roam=True)
    return {"name": SPEC["name"], "objects": objects}


def main():
    d.write_scene(os.path.join(d.out_dir(), "free-mode.json"), build())


if __name__ == "__main__":
    main()
