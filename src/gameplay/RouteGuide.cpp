#include "gameplay/RouteGuide.h"

#include <algorithm>
#include <cmath>

#include "gameplay/HudCameraScript.h"
#include "gameplay/SceneHelpers.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace mudlark {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// Degrees the arrow's ground plane is tipped towards the view: it rides above the eye line, so
// flat it would be seen edge-on.
constexpr float ArrowTilt = -55;
// Where a marker on the left or right edge may sit, as shares of the half height above the
// centre.
constexpr float SideBandLow = 0.45f, SideBandHigh = 0.8f;

float horizontalDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

std::string RouteGuide::metres(float d) {
    return std::to_string(int(std::lround(std::max(0.f, d)))) + " m";
}

std::optional<Vec2> RouteGuide::edgePlace(Vec3 local, float fieldOfView, Vec2 canvas,
                                          float margin) {
    const float tanY = std::tan(fieldOfView * 0.5f * platform::Deg2Rad);
    const float tanX = tanY * canvas.x / std::max(1.f, canvas.y);
    if (local.z > 0 && std::fabs(local.x) <= local.z * tanX && std::fabs(local.y) <= local.z * tanY)
        return std::nullopt;
    // The direction on the view plane; behind the camera only its side counts, so the marker
    // sits half way up the left or right edge.
    Vec2 d{local.x / tanX, local.y / tanY};
    if (local.z <= 0)
        d = {local.x >= 0 ? 1.f : -1.f, 0.f};
    const float reach = std::max(std::fabs(d.x), std::fabs(d.y));
    if (reach < 1e-6f)
        return Vec2{0, -(canvas.y * 0.5f - margin)};
    const Vec2 half{canvas.x * 0.5f - margin, canvas.y * 0.5f - margin};
    Vec2 at{d.x / reach * half.x, d.y / reach * half.y};
    // On a side edge the marker rides in the band above the driving controls (which sit low
    // and at mid height on the right).
    if (std::fabs(at.x) >= half.x - 0.5f)
        at.y = std::clamp(at.y, SideBandLow * half.y, SideBandHigh * half.y);
    return at;
}

bool RouteGuide::raceOver() const {
    HudCameraScript* hud = HudCameraScript::instance.get();
    return !hud || hud->raceEnded() || hud->gameOver || VehiclePhysics::isOver;
}

GameObject* RouteGuide::careerTarget() const {
    HudCameraScript* hud = HudCameraScript::instance.get();
    const int level = hud ? hud->levelPrefs : 0;
    if (!hud || level < 1 || size_t(level) > hud->parkingPoints.size())
        return nullptr;
    GameObject* spot = hud->parkingPoints[size_t(level - 1)].get();
    if (!spot)
        return nullptr;
    // A used checkpoint is deactivated: the next is the first checkpoint after the last used one
    // (the first of all while none is used), else the finish.
    GameObject* finish = nullptr;
    GameObject* next = nullptr;
    bool open = true;  // the next checkpoint met is the one to drive to
    for (auto& child : spot->children()) {
        if (child->compareTag(VehiclePhysics::CheckPointTag)) {
            if (!child->activeSelf())
                next = nullptr, open = true;
            else if (open)
                next = child.get(), open = false;
        } else if (!finish && child->compareTag(VehiclePhysics::FinishTag)) {
            finish = child.get();
        }
    }
    return next ? next : finish;
}

GameObject* RouteGuide::freeRoamTarget(GameObject& vehicle) {
    const Vec3 at = vehicle.transform().position();
    auto seen = [this](const GameObject* o) {
        return std::any_of(visited_.begin(), visited_.end(),
                           [o](const auto& v) { return v.get() == o; });
    };
    // A target collected since the last frame (a pick-up hides itself) counts as visited.
    if (GameObject* last = target.get(); last && !last->activeInHierarchy() && !seen(last))
        visited_.emplace_back(last);
    if (!placesFound_) {
        placesFound_ = true;
        for (const char* tag : {StuntTag, NitroTag})
            engine().forEachObject([&](GameObject& o) {
                if (o.compareTag(tag))
                    places_.emplace_back(&o);
            });
    }
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (const auto& place : places_) {
        GameObject* o = place.get();
        if (!o || !o->activeInHierarchy() || seen(o))
            continue;
        const float d = horizontalDistance(at, o->transform().position());
        if (d < reachedRadius) {
            visited_.emplace_back(o);
            continue;
        }
        if (!best || d < bestDistance)
            best = o, bestDistance = d;
    }
    return best;
}

void RouteGuide::onUpdate() {
    if (freeRoam) {
        if (auto key = platform::keyFromName(hideKey); key && engine().input().keyDown(*key))
            shown = !shown;
    }
    HudCameraScript* hud = HudCameraScript::instance.get();
    GameObject* vehicle = hud ? hud->playerCar() : nullptr;
    GameObject* next = nullptr;
    if (vehicle && !raceOver())
        next = freeRoam ? freeRoamTarget(*vehicle) : careerTarget();
    target = next;
    distance = next && vehicle ? horizontalDistance(vehicle->transform().position(),
                                                    next->transform().position())
                               : 0.f;
    draw(vehicle);
}

void RouteGuide::draw(GameObject* vehicle) {
    GameObject* t = target.get();
    const bool visible = shown && t && vehicle;
    auto show = [](const platform::Ref<GameObject>& o, bool on) {
        if (GameObject* g = o.get(); g && g->activeSelf() != on)
            g->setActive(on);
    };
    show(arrow, visible);
    show(distanceText, visible);
    GameObject* marker = edgeMarker.get();
    GameObject* cam = camera.get();
    if (!visible) {
        show(edgeMarker, false);
        return;
    }
    const Vec3 from = vehicle->transform().position(), to = t->transform().position();
    if (GameObject* a = arrow.get()) {
        // Turned in the ground plane, then that plane tipped towards the view about the
        // camera's level right axis: away reads as up the screen, towards the player as down.
        const float yaw = std::atan2(to.x - from.x, to.z - from.z) * platform::Rad2Deg;
        Vec3 right = cam ? cam->transform().right() : Vec3{1, 0, 0};
        right.y = 0;
        right = right.sqrLength() > 1e-6f ? right.normalized() : Vec3{1, 0, 0};
        a->transform().setRotation(platform::Quat::angleAxis(ArrowTilt, right) *
                                   platform::Quat::angleAxis(yaw, Vec3::up()));
    }
    setLabel(distanceText.get(), metres(distance));

    auto* lens = cam ? cam->getComponent<platform::Camera>() : nullptr;
    auto* ui = engine().service<platform::UiSystem>();
    std::optional<Vec2> place;
    if (marker && lens && ui) {
        const Vec3 local =
            cam->transform().rotation().inverse() * (to - cam->transform().position());
        place = edgePlace(local, lens->fieldOfView, ui->screen().canvasSize, edgeMargin);
    }
    show(edgeMarker, place.has_value());
    if (!place)
        return;
    if (auto* rt = marker->getComponent<platform::RectTransform>())
        rt->anchoredPosition = {place->x, place->y, 0};
    const Vec2 half = ui->screen().canvasSize * 0.5f - Vec2{edgeMargin, edgeMargin};
    const bool side = std::fabs(place->x) >= half.x - 0.5f;
    const std::string glyph =
        side ? (place->x < 0 ? "\u2190" : "\u2192") : (place->y > 0 ? "\u2191" : "\u2193");
    setLabel(marker, glyph + "\n" + metres(distance));
}

void RouteGuide::visit(platform::Visitor& v) {
    v.field("target", target);
    v.field("distance", distance);
    v.field("arrow", arrow);
    v.field("distanceText", distanceText);
    v.field("edgeMarker", edgeMarker);
    v.field("camera", camera);
    v.field("freeRoam", freeRoam);
    v.field("shown", shown);
    v.field("hideKey", hideKey);
    v.field("reachedRadius", reachedRadius);
    v.field("edgeMargin", edgeMargin);
    v.operation("toggle", [this] { shown = !shown; });
}

}  // namespace mudlark
