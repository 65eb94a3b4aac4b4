#!/usr/bin/env python3
"""Writes the test scene scenes/engine-hurdles.json ("Engine Hurdles"): one straight career
level on flat ground that holds one of each hurdle and moving prop, so each can be tried by
script and seen in a window.

Driving north (+z) from the start: two marked stretches (a boulder, then stones, drop ahead of
the vehicle), the fox's release volume with the fox and its den across the road, a deer and a
sheep at the roadside, a shallow ford across the road beside a deep pond, a swinging gate over
the road, a windmill and a turning sign, a crate slammed down, and the finish on the parking bay.
A failure ditch lies beside the first stretch. The driving bot's route runs down the middle of
the road. Played as career level 1 with the chosen vehicle (set "Mode", "Level" 1, "Vehicle").

The build runs it:  python3 tools/make_hurdles_scene.py [--out DIR]   (DIR defaults to scenes/)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hurdle_parts as h  # noqa: E402
import make_driving_scenes as d  # noqa: E402

NAME = "Engine Hurdles"
FINISH_Z = 380
ROUTE_STEP = 20


def level():
    """Everything of level 1, under its parking spot at the end of the road."""
    spot = [0, 0, FINISH_Z]
    here = lambda x, y, z: d.local([x, y, z], spot)  # noqa: E731
    route = [d.obj("W%d" % i, here(0, 0.5, z)) for i, z in enumerate(range(20, FINISH_Z + 1, ROUTE_STEP))]
    return d.obj("P1", spot, children=[
        d.obj("CameraView", [0, 11, -18]),
        d.obj("Bay", children=[d.obj("Floor", [0, 0.06, 0], scale=[9, 1, 11], components=[
            d.mesh("plane", "#f2d23c", emissive=True, shadows=False)])]),
        d.obj("Finish", [0, 1.5, 0], tag="Finish", components=[d.trigger([8, 4, 10])]),
        h.marked_stretch("Path1", here(0, 1.5, 40), 0, [0, 8, 34]),
        h.marked_stretch("Path2", here(0, 1.5, 90), 0, [0, 8, 34]),
        h.fox_release(here(0, 1.5, 150), 0),
        h.fox(here(-14, 0.05, 176), 90),
        h.animal_destination(here(14, 0, 176), 90),
        h.animal("Deer", "deer", here(-7, 0.05, 205), 200),
        h.animal("Sheep", "sheep", here(7, 0.05, 212), 120),
        h.shallow_water("Ford", here(0, 1, 240), [16, 3, 12]),
        h.deep_water("Pond", here(22, 1, 240), [26, 3, 22]),
        h.gate("Gate", here(0, 0, 280), 0, "Parking/P1"),
        h.spinning_prop("Windmill", here(-9, 4, 310), ("z",), 90),
        h.turning_prop("Sign", here(9, 2.2, 318), (12, 0, 8)),
        h.slammed_body("Crate", here(5, 6, 335)),
        d.obj("Route", components=[{"type": "LevelRoute"}], children=route),
    ])


def ground():
    return d.obj("Ground", [-256, 0, -64], components=[
        {"type": "Terrain", "fields": {"width": 129, "depth": 129, "cellSize": 4, "amplitude": 0}},
        {"type": "TerrainCollider", "fields": {"friction": 0.9}},
        d.mesh("terrain", "#72884a", texture="grass", texture_size=6)])


def road():
    length = FINISH_Z + 20
    return d.obj("Road", [0, 0.03, length / 2 - 10], scale=[8, 1, length], components=[
        d.mesh("plane", "#8a7458", texture="ground", shadows=False)])


def build():
    start = [0, 1.0, 0]
    cars = [d.vehicle(i, start, 0, False) for i in range(4)]
    for i, car in enumerate(cars):
        d.add_player_assists(car, i)
        h.add_to_vehicle(car, d.HUD)
    cam_pos = [0, 4, -7]
    race = d.obj(d.HUD, components=[{"type": "HudCameraScript", "fields": {
        "FreeModeSpawn": d.ref("Spawns/S1"), "RccCam": d.ref("Main Camera"),
        "SmoothFollow": d.ref("SmoothFollow"), "RespawnPos": d.ref("RespawnPos"),
        "timeText": d.ref("Canvas/Timer/Value"), "pauseMenu": d.ref("Canvas/PauseMenu"),
        "ExitDialoge": d.ref("Canvas/ExitDialoge"),
        "Cars": [d.ref("Vehicle%d" % (i + 1)) for i in range(4)], "Controls": d.ref("Canvas/Controls"),
        "gameCompleted": d.ref("Canvas/Completed"), "GameFail": d.ref("Canvas/Failed"),
        "mytime": 200, "earning": 150, "EndGameParticle": d.ref("Main Camera/Confetti"),
        "parkingPoint": d.ref("Parking"), "spawnPoint": d.ref("Spawns"), "Loading": d.ref("Canvas/Loading"),
        "musicSource": d.ref("Music"), "soundSource": d.ref("Sound"),
        "NosBar": d.ref("Canvas/Controls/NitroBar/Fill"), "NosBtn": d.ref("Canvas/Controls/Nitro"),
        "NosParticle": d.ref("NosParticle")}}])
    camera = d.obj("Main Camera", cam_pos, tag="MainCamera", components=[
        {"type": "Camera", "fields": {"fieldOfView": 60, "far": 600}},
        {"type": "FollowCamera", "fields": {"distance": 7.0, "height": 2.8}},
        {"type": "PlayerCameraTarget"}], children=[
        d.obj("Confetti", [0, -1.5, 9], active=False, components=[
            {"type": "ParticleEmitter", "fields": {"kind": "celebration", "playing": True}}])])
    smooth = d.obj("SmoothFollow", cam_pos, active=False, components=[
        {"type": "Camera", "fields": {"fieldOfView": 60, "far": 600, "depth": 1}},
        {"type": "CameraController", "fields": {"distance": 8.0, "height": 3.0}}])
    objects = [
        d.ad_front(), d.environment(), race, d.tutorial_object(),
        d.obj("Music", active=False), d.obj("Sound", active=False),
        camera, smooth,
        d.obj("NosParticle", active=False, components=[{"type": "ParticleEmitter", "fields": {
            "kind": "nitro", "loop": False, "duration": 1.0}}]),
        d.obj("RespawnPos", start),
        ground(), road(),
        d.obj("Fail", [-30, 1, 60], tag="Fail", components=[d.trigger([10, 4, 40])], children=[
            d.obj("Ditch", [0, -0.9, 0], scale=[10, 1, 40], components=[d.mesh("plane", "#3b2a1c", shadows=False)])]),
        d.obj("Spawns", children=[d.obj("S1", start)]),
        d.obj("Parking", children=[level()]),
        *cars,
        h.templates(),
        d.hud_canvas(),
    ]
    d.hud_guide().install(objects, free_roam=False)
    return {"name": NAME, "objects": objects}


def main():
    d.write_scene(os.path.join(d.out_dir(), "engine-hurdles.json"), build(), indent=1)


if __name__ == "__main__":
    main()
