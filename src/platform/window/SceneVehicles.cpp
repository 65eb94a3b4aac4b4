// The world renderer's vehicles: each VehicleVisual's body and lamps built once per shape, its
// wheels posed by its controller (or spun by its own motion), and a soft patch under it where
// there are no shadow maps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/physics/Terrain.h"
#include "platform/window/SceneHelpers.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/VehicleModel.h"
#include "platform/window/VehicleWheels.h"

namespace mudlark::platform::window {

using namespace scene;

// The key is the style and five measures printed to three decimals, so wheel radii of 0.35 and
// 0.3502 both print as 0.350 and share one entry. Any further measure that alters the model must
// join the key, or its shapes would get each other's meshes. Entries sit behind a unique_ptr, so
// the mesh pointers that addVehicle puts into items stay put when other shapes are added.
SceneRenderer::VehicleCache& SceneRenderer::vehicleCache(const VehicleShape& v) {
    char key[160];
    std::snprintf(key, sizeof key, "%d/%.3f/%.3f/%.3f/%.3f/%.3f", int(v.style),
                  double(v.wheelRadius), double(v.wheelWidth), double(v.track), double(v.wheelBase),
                  double(v.wheelY));
    auto& slot = vehicles_[key];
    if (!slot) {
        VehicleModel model = buildVehicleModel(v);
        slot = std::make_unique<VehicleCache>();
        slot->body = GpuMesh::upload(gl, model.body);
        slot->lamps = GpuMesh::upload(gl, model.lamps);
        slot->coarseBody = GpuMesh::upload(gl, buildVehicleModel(v, true).body);
        slot->wheelCentres = model.wheelCentres;
        slot->wheelRadius = model.wheelRadius;
        slot->wheelWidth = model.wheelWidth;
        const Vec3 lo = model.body.boundsMin(), hi = model.body.boundsMax();
        // Half the bounds' diagonal plus a margin, since addVehicle centres this sphere on the
        // object's origin and not on the box. A 4 x 1.5 x 2 body gives 2.36 + 0.5 = 2.86.
        slot->extent = std::max((hi - lo).length() * 0.5f + 0.5f, 1.f);
    }
    return *slot;
}

void SceneRenderer::addVehicle(GameObject& object, VehicleVisual& v, const Mat4& model,
                               Vec3 cameraPos, const Frustum& frustum, float drawDistance,
                               float dt) {
    (void)dt;
    // With a controller the wheels' measures are the controller's, so body and wheels agree.
    const std::optional<ControllerWheels> wheels = controllerWheels(object);
    VehicleShape shape = shapeOf(v);
    if (wheels) {
        shape.wheelRadius = wheels->radius;
        shape.wheelWidth = wheels->width;
        shape.track = wheels->track;
        shape.wheelBase = wheels->wheelBase;
        shape.wheelY = wheels->restY;
    }
    // Looked up only now, because the controller's measures are part of the key.
    VehicleCache& vc = vehicleCache(shape);
    const Vec3 pos = column(model, 3);
    VehicleMotion& motion = motion_[&v];
    // The map is keyed by address, which a new visual can take over from a destroyed one. If the
    // stored handle isn't this visual, motion restarts from the present position, so the first
    // frame's travel is 0.
    if (motion.visual.get() != &v) {
        motion = VehicleMotion{};
        motion.visual = &v;
        motion.lastPosition = pos;
    }
    motion.seen = true;
    const Vec3 forward = model.transformVector(Vec3::forward()).normalized();
    // Worked out before culling, so an unseen vehicle's wheels keep turning and its last position
    // stays current. Sideways sliding adds nothing and reversing turns the wheels back.
    const float travelled = dot(pos - motion.lastPosition, forward);
    motion.lastPosition = pos;
    // Distance over radius is an angle in radians: 0.35 rolled on a 0.35 wheel is 1, or 57.3
    // degrees.
    motion.spin =
        std::fmod(motion.spin + travelled / std::max(0.05f, vc.wheelRadius[1]) * Rad2Deg, 360.f);

    const float d = distance(pos, cameraPos);
    if (d - vc.extent > drawDistance || !frustum.intersectsSphere(pos, vc.extent)) {
        ++stats_.culled;
        return;
    }
    stats_.vehicles.push_back({object.path(), shape, v.bodyColor, v.accentColor});
    const Vec3 s = object.transform().lossyScale();
    Item body;
    body.mesh = &vc.body;
    body.model = model;
    body.scale = s;
    body.color = v.bodyColor;
    body.accent = v.accentColor;
    body.texture = SurfaceTexture::Paint;
    body.texScale = 0.5f;
    body.gloss = 0.55f;
    body.centre = pos;
    body.radius = vc.extent;
    body.distance = d;
    body.shadowMesh = &vc.coarseBody;
    // Compares size with distance by multiplying, so a camera exactly at the vehicle (d = 0) needs
    // no division and gets the full mesh.
    const bool coarse = vc.extent < d * CoarseAngularSize;
    if (coarse)
        body.mesh = body.shadowMesh;
    opaque_.push_back(body);
    // Copied from the body to share its placement and bounds; white leaves the lamps' own colours
    // untinted.
    Item lamps = body;
    lamps.mesh = &vc.lamps;
    lamps.color = {1, 1, 1, 1};
    lamps.texture = SurfaceTexture::None;
    lamps.gloss = 0;
    lamps.emissive = v.lamps;
    lamps.castShadow = false;
    lamps.shadowMesh = nullptr;
    opaque_.push_back(lamps);

    for (size_t i = 0; i < 4; ++i) {
        Item w;
        w.mesh = coarse ? &coarseWheel_ : &wheel_;
        w.shadowMesh = &coarseWheel_;
        w.color = RimColor;
        w.accent = RimColor;
        w.texture = SurfaceTexture::None;
        w.gloss = 0.15f;
        const float r = vc.wheelRadius[i];
        // The shared wheel mesh is stretched to width by diameter, with its axle along x: radius
        // 0.35 and width 0.2 give 0.2 x 0.7 x 0.7.
        const Vec3 size{vc.wheelWidth, r * 2, r * 2};
        if (wheels) {
            w.model = model * Mat4::trs(wheels->position[i], wheels->rotation[i], size);
        } else {
            const float spin = motion.spin * vc.wheelRadius[1] / std::max(0.05f, r);
            w.model =
                model * Mat4::trs(vc.wheelCentres[i], Quat::angleAxis(spin, Vec3::right()), size);
        }
        w.scale = {size.x * s.x, size.y * s.y, size.z * s.z};
        w.centre = column(w.model, 3);
        w.radius = r * std::max(s.x, std::max(s.y, s.z)) * 1.1f;
        w.distance = d;
        opaque_.push_back(w);
    }
    if (quality_.shadowMapSize == 0) {
        // A soft dark patch on the ground under the body.
        float lowest = 1e9f;
        // Finds the lowest tyre bottom in the vehicle's own space: a centre at 0.4 with radius
        // 0.35 gives 0.05.
        for (size_t i = 0; i < 4; ++i)
            lowest = std::min(lowest, (wheels ? wheels->position[i].y : vc.wheelCentres[i].y) -
                                          vc.wheelRadius[i]);
        const Vec3 up = model.transformVector(Vec3::up()).normalized();
        // Forward is flattened so the patch lies level even when the body pitches.
        const Quat yaw = Quat::lookRotation(Vec3{forward.x, 0, forward.z}, Vec3::up());
        const Vec3 ground = model.transformPoint({0, lowest, 0});
        Blob b;
        b.model = Mat4::trs(ground + Vec3{0, 0.04f, 0}, yaw,
                            {(shape.track + 1.5f) * s.x, 1, (shape.wheelBase + 3.f) * s.z});
        // Tilted more than about 72 degrees, or overturned, the vehicle gets no patch.
        if (up.y > 0.3f)
            blobs_.push_back(b);
    }
}

}  // namespace mudlark::platform::window
