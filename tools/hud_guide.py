"""The driving scenes' guidance and feedback, added to a scene the generators have built.

`install(objects, free_roam)` adds to a driving scene's objects: the route guide (the arrow held
in front of the main camera, its distance label at the top of the view, the marker that sits on
the screen's edge while the target is off screen), the short race note ("Checkpoint", "Nitro"),
the race feedback on every vehicle, and the sound cues beside the scene's sound carrier.
`cues_object()` gives a scene without a sound carrier (the result screen) its click sounds.
"""

import make_driving_scenes as d

GUIDE_COLOR = "#f2d23c"


def find(objects, name):
    return next(o for o in objects if o["name"] == name)


def cues_object(name="Cues"):
    return d.obj(name, components=[
        {"type": "AudioSource", "fields": {"clip": "click", "playOnAwake": False, "volume": 0.9}},
        {"type": "SoundCues"}])


def guide_arrow():
    """A flat arrow 4 m ahead of the camera near the top of its view; the guide turns it."""
    return d.obj("GuideArrow", [0, 1.05, 4.2], scale=[0.75, 0.75, 0.75], active=False, children=[
        d.obj("Head", [0, 0, 0.35], [90, 0, 0], [0.62, 0.7, 0.12],
              components=[d.mesh("cone", GUIDE_COLOR, emissive=True, shadows=False)]),
        d.obj("Shaft", [0, 0, -0.2], scale=[0.22, 0.08, 0.55],
              components=[d.mesh("box", GUIDE_COLOR, emissive=True, shadows=False)])])


def guide_widgets():
    distance = d.obj("GuideDistance", active=False, components=[
        d.rect((0.5, 1), (0, -425), (240, 60)), d.image("#00000080", raycast=False)], children=[
        d.obj("Value", components=[d.rect(stretch=True), {"type": "Text", "fields": {
            "text": "", "fontSize": 40, "color": GUIDE_COLOR}}])])
    marker = d.obj("GuideMarker", active=False, components=[
        d.rect((0.5, 0.5), (0, 0), (170, 130)), d.image("#000000a0", raycast=False)], children=[
        d.obj("Value", components=[d.rect(stretch=True), {"type": "Text", "fields": {
            "text": "", "fontSize": 40, "color": GUIDE_COLOR}}])])
    note = d.obj("Note", active=False, components=[
        d.rect((0.5, 0.5), (0, 60), (480, 80)), d.image("#1f3a5ad0", raycast=False)], children=[
        d.obj("Value", components=[d.rect(stretch=True), {"type": "Text", "fields": {
            "text": "", "fontSize": 52, "color": "#ffffff"}}])])
    return [distance, marker, note]


def install(objects, free_roam):
    canvas = find(objects, "Canvas")
    # Below the pause menu, exit dialog and loading overlay, above the driving view.
    at = next(i for i, c in enumerate(canvas["children"]) if c["name"] == "TutorialBG")
    canvas["children"][at:at] = guide_widgets()
    find(objects, "Main Camera").setdefault("children", []).append(guide_arrow())
    find(objects, "Sound").setdefault("children", []).append(cues_object())
    for o in objects:
        if o["name"].startswith("Vehicle") and any(c["type"] == "VehicleController" for c in o["components"]):
            o["components"].append({"type": "RaceFeedback", "fields": {"note": d.ref("Canvas/Note")}})
    guide = {"arrow": d.ref("Main Camera/GuideArrow"), "distanceText": d.ref("Canvas/GuideDistance"),
             "edgeMarker": d.ref("Canvas/GuideMarker"), "camera": d.ref("Main Camera")}
    if free_roam:
        guide["freeRoam"] = True
    objects.insert(objects.index(canvas), d.obj("RouteGuide", components=[{"type": "RouteGuide", "fields": guide}]))

