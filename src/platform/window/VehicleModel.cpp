/*
 * Builds the body and lamp meshes of a vehicle out of simple shapes, from a handful of measures.
 * buildVehicleModel clamps the measures, places the four wheels and hands one style function a
 * Builder, whose boxes, tubes and spare wheel go into the body mesh while the lamp discs go into a
 * mesh of their own. Every part passes through appendRotated, which turns it, moves it and
 * renumbers its indices. The style functions read wheel centres and radii from the model, so these
 * must be final before a style runs.
 */
#include "platform/window/VehicleModel.h"

#include <algorithm>
#include <cmath>

namespace mudlark::platform::window {

// Normals are turned but not moved, and nothing is scaled here, so a part must already have its
// final size. `into` and `part` must be different meshes: pushing into the vector being walked
// would invalidate the loop.
void appendRotated(MeshData& into, const MeshData& part, const Quat& rotation, Vec3 offset) {
    // Taken before any vertex is added: the part's indices count from its own first vertex. With
    // 100 vertices already in `into`, the part's index 3 becomes 103.
    const uint32_t base = uint32_t(into.vertices.size());
    for (Vertex v : part.vertices) {
        const Vec3 p = rotation * Vec3{v.px, v.py, v.pz} + offset;
        const Vec3 n = rotation * Vec3{v.nx, v.ny, v.nz};
        v.px = p.x, v.py = p.y, v.pz = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        into.vertices.push_back(v);
    }
    for (uint32_t i : part.indices)
        into.indices.push_back(i + base);
}

namespace {

// The alpha picks where the colour comes from: 255 is the body paint, 128 (128/255, about 0.5) the
// accent, and 0 keeps the colour given here. A new material with its own colour therefore needs
// alpha 0.
constexpr VertexColor Paint{255, 255, 255, 255};
constexpr VertexColor Accent{255, 255, 255, 128};
constexpr VertexColor Glass{34, 48, 62, 0};
constexpr VertexColor Black{30, 30, 32, 0};
constexpr VertexColor Metal{118, 118, 124, 0};
constexpr VertexColor Chrome{196, 198, 204, 0};
constexpr VertexColor Seat{52, 46, 40, 0};
constexpr VertexColor Lamp{255, 246, 214, 0};
constexpr VertexColor TailLamp{230, 40, 30, 0};

// Holds a reference to the mesh it fills, so that mesh must outlive the builder. Parts are simply
// added and may overlap; nothing joins or cuts them.
struct Builder {
    MeshData& mesh;
    bool coarse = false;  // fewer steps through every rounding, for far views and shadows

    void box(Vec3 centre, Vec3 size, float radius, VertexColor c, Quat rot = Quat::identity()) {
        appendRotated(mesh, shapes::roundedBox(size, radius, c, coarse ? 1 : 2), rot, centre);
    }
    // A tube from a to b.
    void tube(Vec3 a, Vec3 b, float radius, VertexColor c) {
        // The cylinder is scaled to the tube's thickness and length while still upright, then
        // turned, then centred on the midpoint of a and b. Scaling after the turn would stretch it
        // along the wrong axes.
        const Vec3 d = b - a;
        const float len = d.length();
        // A tube with no length has no direction, and the division by `len` below would fail, so
        // nothing is added.
        if (len < 1e-4f)
            return;
        MeshData cyl;
        cyl.append(shapes::cylinder(coarse ? 5 : 10, c), {}, {radius * 2, len, radius * 2});
        // Turn the cylinder's y axis onto the tube's direction.
        const Vec3 y = d / len;
        // The cross product's length is the sine of the angle between up and the tube, the dot
        // product its cosine. A tube along +x gives axis (0, 0, -1), s = 1 and atan2(1, 0), which
        // is 90 degrees.
        const Vec3 axis = cross(Vec3::up(), y);
        const float s = axis.length();
        Quat q = Quat::identity();
        // For a vertical tube the cross product vanishes and gives no axis. One pointing up needs
        // no turn; one pointing down is turned half round about x.
        if (s > 1e-5f)
            q = Quat::angleAxis(std::atan2(s, dot(Vec3::up(), y)) * Rad2Deg, axis);
        else if (y.y < 0)
            q = Quat::angleAxis(180, Vec3::right());
        appendRotated(mesh, cyl, q, (a + b) * 0.5f);
    }
    // A round lamp facing along z (+1 forward, -1 back).
    void lamp(MeshData& into, Vec3 centre, float radius, float facing, VertexColor c) {
        // Lamps go into the mesh passed in, not the builder's own, so that they can be drawn
        // glowing apart from the body. Turning the flat cylinder by +90 or -90 degrees about x
        // points its axis along +z or -z.
        MeshData disc;
        disc.append(shapes::cylinder(14, c), {}, {radius * 2, 0.05f, radius * 2});
        appendRotated(into, disc, Quat::angleAxis(facing * 90.f, Vec3::right()), centre);
    }
    // The wheel shape has its axle along x, as its width is scaled there. The quarter turn about y
    // points the axle along z, so the wheel lies flat against the tail.
    void spareWheel(Vec3 centre, float radius, float width) {
        MeshData w;
        w.append(shapes::wheel(coarse ? CoarseLugs : 18), {}, {width, radius * 2, radius * 2});
        appendRotated(mesh, w, Quat::angleAxis(90, Vec3::up()), centre);
    }
};

// Puts an arch over each wheel from its own centre and radius, so wheels of different sizes get
// arches that fit. `lift` is the gap between the tyre's top and the middle of the arch: with
// radius 0.42 and lift 0.1 the flat piece sits 0.52 above the wheel centre.
void fenders(Builder& b, const VehicleModel& m, float width, float lift) {
    for (int i = 0; i < 4; ++i) {
        const Vec3 c = m.wheelCentres[size_t(i)];
        const float r = m.wheelRadius[size_t(i)];
        const float sx = c.x < 0 ? -1.f : 1.f;
        // A flared arch: a flat top and two sloping ends.
        b.box({c.x + sx * 0.02f, c.y + r + lift, c.z}, {width, 0.08f, r * 1.25f}, 0.03f, Accent);
        // The sign of `e` sets both the place and the tilt, so each end slopes down away from the
        // wheel's middle. With radius 0.42 the end pieces are centred 0.378 before and behind it.
        for (int e = -1; e <= 1; e += 2)
            b.box({c.x + sx * 0.02f, c.y + r * 0.72f + lift, c.z + float(e) * r * 0.9f},
                  {width, 0.08f, r * 0.7f}, 0.03f, Accent,
                  Quat::angleAxis(float(e) * 42.f, Vec3::right()));
    }
}

void jeep(Builder& b, VehicleModel& m, const VehicleShape& v) {
    const float L = v.wheelBase, T = v.track, W = v.wheelWidth, y0 = v.wheelY;
    // The body is narrower than the track to leave room for the tyres. With the default shape it
    // is 1.7 - 0.288 = 1.412 wide, runs from -0.18 to 0.44 in height and is 3.9 long. Most of what
    // follows is placed from these values, so changing one moves the trim with it.
    const float bodyW = T - W * 0.9f, bottom = y0 + 0.12f, height = 0.62f, top = bottom + height;
    const float length = L + 1.3f;
    b.box({0, y0 + 0.02f, 0}, {bodyW - 0.2f, 0.18f, L + 0.8f}, 0.04f, Black);
    b.box({0, bottom + height * 0.5f, 0}, {bodyW, height, length}, 0.09f, Paint);
    b.box({0, top + 0.04f, L * 0.5f - 0.05f}, {bodyW - 0.35f, 0.1f, 1.1f}, 0.05f, Paint);
    fenders(b, m, W + 0.16f, 0.1f);
    // Windscreen: a frame with glass, leaning back.
    const Quat lean = Quat::angleAxis(-18.f, Vec3::right());
    const Vec3 ws{0, top + 0.26f, L * 0.12f};
    b.box(ws, {bodyW - 0.06f, 0.5f, 0.06f}, 0.02f, Accent, lean);
    // The glass is smaller than the frame but thicker, 0.07 against 0.06, so it shows through on
    // both faces instead of vanishing inside the frame. Both use the same lean and must keep doing
    // so.
    b.box(ws + Vec3{0, 0.01f, -0.005f}, {bodyW - 0.18f, 0.4f, 0.07f}, 0.01f, Glass, lean);
    // Seats.
    for (int s = -1; s <= 1; s += 2) {
        // The cushion, then the backrest 0.25 behind it. With a body 1.412 wide the two seats are
        // centred about 0.31 either side of the middle.
        b.box({float(s) * bodyW * 0.22f, top + 0.08f, -L * 0.08f}, {bodyW * 0.32f, 0.16f, 0.5f},
              0.05f, Seat);
        b.box({float(s) * bodyW * 0.22f, top + 0.34f, -L * 0.08f - 0.25f},
              {bodyW * 0.32f, 0.5f, 0.12f}, 0.05f, Seat);
    }
    // Roll bar behind the seats, braced to the back.
    const float rx = bodyW * 0.5f - 0.07f, rz = -L * 0.22f, rtop = top + 0.78f;
    // Two uprights and a crossbar first, then a brace on each side down to the tail and another
    // forward towards the windscreen. The shared corner points close the joints, so move them
    // through rx, rz and rtop.
    b.tube({-rx, top, rz}, {-rx, rtop, rz}, 0.045f, Accent);
    b.tube({rx, top, rz}, {rx, rtop, rz}, 0.045f, Accent);
    b.tube({-rx, rtop, rz}, {rx, rtop, rz}, 0.045f, Accent);
    b.tube({-rx, rtop, rz}, {-rx, top, -length * 0.5f + 0.15f}, 0.04f, Accent);
    b.tube({rx, rtop, rz}, {rx, top, -length * 0.5f + 0.15f}, 0.04f, Accent);
    b.tube({-rx, rtop - 0.02f, rz}, {-rx + 0.02f, top + 0.55f, L * 0.12f + 0.12f}, 0.035f, Accent);
    b.tube({rx, rtop - 0.02f, rz}, {rx - 0.02f, top + 0.55f, L * 0.12f + 0.12f}, 0.035f, Accent);
    // Bumpers, grille, spare wheel.
    b.box({0, bottom + 0.08f, length * 0.5f + 0.08f}, {bodyW + 0.25f, 0.16f, 0.18f}, 0.05f, Accent);
    b.box({0, bottom + 0.08f, -length * 0.5f - 0.08f}, {bodyW + 0.15f, 0.16f, 0.18f}, 0.05f,
          Accent);
    b.box({0, bottom + height * 0.6f, length * 0.5f + 0.01f}, {bodyW * 0.42f, height * 0.5f, 0.04f},
          0.01f, Black);
    // Half the wheel's width plus 0.05 keeps the spare just clear of the tail, however wide the
    // tyre is.
    b.spareWheel({0, bottom + height * 0.55f, -length * 0.5f - v.wheelWidth * 0.5f - 0.05f},
                 m.wheelRadius[0] * 0.92f, v.wheelWidth);
    for (int s = -1; s <= 1; s += 2) {
        // The lamp spacing clears the parts between them: at the default width the headlamps'
        // inner edges are about 0.36 from the middle and the grille ends at about 0.30.
        b.lamp(m.lamps, {float(s) * bodyW * 0.33f, bottom + height * 0.62f, length * 0.5f + 0.02f},
               0.11f, 1, Lamp);
        b.lamp(m.lamps, {float(s) * bodyW * 0.4f, bottom + height * 0.7f, -length * 0.5f - 0.01f},
               0.06f, -1, TailLamp);
    }
}

void pickup(Builder& b, VehicleModel& m, const VehicleShape& v) {
    const float L = v.wheelBase, T = v.track, W = v.wheelWidth, y0 = v.wheelY;
    const float bodyW = T - W * 0.75f, bottom = y0 + 0.1f, height = 0.6f, top = bottom + height;
    const float length = L + 1.6f;
    b.box({0, y0, 0}, {bodyW - 0.2f, 0.18f, L + 1.f}, 0.04f, Black);
    b.box({0, bottom + height * 0.5f, 0}, {bodyW, height, length}, 0.1f, Paint);
    fenders(b, m, W + 0.14f, 0.08f);
    // Cabin with a band of glass all round.
    const float cabZ = L * 0.08f, cabLen = 1.55f, cabH = 0.66f;
    b.box({0, top + cabH * 0.5f - 0.02f, cabZ}, {bodyW - 0.06f, cabH, cabLen}, 0.14f, Paint);
    // 0.03 wider than the cabin, so the side windows stand 0.015 out of the paint on each side.
    b.box({0, top + cabH * 0.52f, cabZ + 0.03f}, {bodyW - 0.03f, cabH * 0.5f, cabLen - 0.12f}, 0.1f,
          Glass);
    // Load bed: dark floor and painted walls.
    const float bedFront = cabZ - cabLen * 0.5f - 0.05f, bedBack = -length * 0.5f + 0.06f;
    // The bed fills what the cabin leaves. With the default wheel base it runs from z = -0.617
    // back to -2.04, so it is 1.423 long and centred at -1.3285. A longer cabin shortens it.
    const float bedLen = bedFront - bedBack, bedZ = (bedFront + bedBack) * 0.5f;
    b.box({0, top + 0.005f, bedZ}, {bodyW - 0.16f, 0.02f, bedLen - 0.1f}, 0.005f, Black);
    for (int s = -1; s <= 1; s += 2)
        b.box({float(s) * (bodyW * 0.5f - 0.05f), top + 0.16f, bedZ}, {0.1f, 0.32f, bedLen}, 0.03f,
              Paint);
    b.box({0, top + 0.16f, bedBack}, {bodyW, 0.32f, 0.1f}, 0.03f, Paint);
    // Light bar on the roof, bumpers, grille.
    b.box({0, top + cabH + 0.04f, cabZ + 0.45f}, {bodyW * 0.8f, 0.1f, 0.14f}, 0.03f, Accent);
    // Subtracting 1.5 centres the four lamps: at the default width of 1.46 they sit at about
    // -0.39, -0.13, 0.13 and 0.39. Their z puts them just proud of the bar's front face.
    for (int i = 0; i < 4; ++i)
        b.lamp(m.lamps, {(float(i) - 1.5f) * bodyW * 0.18f, top + cabH + 0.04f, cabZ + 0.53f},
               0.045f, 1, Lamp);
    b.box({0, bottom + 0.06f, length * 0.5f + 0.08f}, {bodyW + 0.2f, 0.2f, 0.18f}, 0.06f, Chrome);
    b.box({0, bottom + 0.06f, -length * 0.5f - 0.07f}, {bodyW + 0.1f, 0.16f, 0.14f}, 0.05f, Accent);
    b.box({0, bottom + height * 0.55f, length * 0.5f + 0.01f},
          {bodyW * 0.5f, height * 0.45f, 0.04f}, 0.01f, Black);
    for (int s = -1; s <= 1; s += 2) {
        b.lamp(m.lamps, {float(s) * bodyW * 0.36f, bottom + height * 0.6f, length * 0.5f + 0.02f},
               0.1f, 1, Lamp);
        b.lamp(m.lamps, {float(s) * bodyW * 0.42f, bottom + height * 0.75f, -length * 0.5f - 0.01f},
               0.07f, -1, TailLamp);
    }
}

void buggy(Builder& b, VehicleModel& m, const VehicleShape& v) {
    const float L = v.wheelBase, T = v.track, y0 = v.wheelY;
    // The tub is only half the track wide, which leaves the wheels standing free; the wishbones
    // below bridge the gap.
    const float tubW = T * 0.5f, bottom = y0 - 0.02f, height = 0.34f, top = bottom + height;
    b.box({0, bottom + height * 0.5f, -0.1f}, {tubW, height, L + 0.3f}, 0.1f, Paint);
    // Nose and its skid plate.
    b.box({0, bottom + 0.2f, L * 0.5f + 0.25f}, {tubW * 0.8f, 0.22f, 0.8f}, 0.08f, Paint,
          Quat::angleAxis(-8.f, Vec3::right()));
    b.box({0, bottom + 0.05f, L * 0.5f + 0.55f}, {tubW * 0.7f, 0.06f, 0.5f}, 0.02f, Metal);
    // Seat, engine and exhausts at the back.
    b.box({0, top + 0.1f, -L * 0.05f}, {tubW * 0.6f, 0.2f, 0.55f}, 0.06f, Seat);
    b.box({0, top + 0.4f, -L * 0.05f - 0.3f}, {tubW * 0.6f, 0.55f, 0.12f}, 0.05f, Seat);
    b.box({0, top + 0.12f, -L * 0.45f}, {tubW * 0.75f, 0.36f, 0.6f}, 0.05f, Metal);
    for (int s = -1; s <= 1; s += 2)
        b.tube({float(s) * 0.12f, top + 0.05f, -L * 0.45f},
               {float(s) * 0.16f, top + 0.2f, -L * 0.5f - 0.55f}, 0.05f, Chrome);
    // The cage.
    const float cx = tubW * 0.5f + 0.02f, front = L * 0.18f, back = -L * 0.3f, ctop = top + 1.0f;
    const float dx = cx - 0.05f;
    b.tube({-cx, top - 0.05f, front}, {-dx, ctop, front - 0.35f}, 0.04f, Accent);
    b.tube({cx, top - 0.05f, front}, {dx, ctop, front - 0.35f}, 0.04f, Accent);
    b.tube({-cx, top - 0.05f, back}, {-dx, ctop, back + 0.1f}, 0.04f, Accent);
    b.tube({cx, top - 0.05f, back}, {dx, ctop, back + 0.1f}, 0.04f, Accent);
    b.tube({-dx, ctop, front - 0.35f}, {dx, ctop, front - 0.35f}, 0.04f, Accent);
    b.tube({-dx, ctop, back + 0.1f}, {dx, ctop, back + 0.1f}, 0.04f, Accent);
    b.tube({-dx, ctop, front - 0.35f}, {-dx, ctop, back + 0.1f}, 0.04f, Accent);
    b.tube({dx, ctop, front - 0.35f}, {dx, ctop, back + 0.1f}, 0.04f, Accent);
    b.tube({-cx, top - 0.05f, front}, {-tubW * 0.3f, bottom + 0.25f, L * 0.5f + 0.5f}, 0.035f,
           Accent);
    b.tube({cx, top - 0.05f, front}, {tubW * 0.3f, bottom + 0.25f, L * 0.5f + 0.5f}, 0.035f,
           Accent);
    b.tube({-dx, ctop, back + 0.1f}, {-0.2f, top + 0.2f, -L * 0.5f - 0.2f}, 0.035f, Accent);
    b.tube({dx, ctop, back + 0.1f}, {0.2f, top + 0.2f, -L * 0.5f - 0.2f}, 0.035f, Accent);
    // Wishbones out to the wheels.
    for (int i = 0; i < 4; ++i) {
        const Vec3 c = m.wheelCentres[size_t(i)];
        const float sx = c.x < 0 ? -1.f : 1.f;
        // Two rods spread 0.4 apart on the tub meet at the inner face of the wheel, half a tyre
        // width in from its centre. They use each wheel's own height, so they also reach the
        // raised rear wheels.
        b.tube({sx * tubW * 0.45f, bottom + 0.12f, c.z + 0.2f},
               {c.x - sx * v.wheelWidth * 0.5f, c.y, c.z}, 0.03f, Black);
        b.tube({sx * tubW * 0.45f, bottom + 0.12f, c.z - 0.2f},
               {c.x - sx * v.wheelWidth * 0.5f, c.y, c.z}, 0.03f, Black);
    }
    for (int s = -1; s <= 1; s += 2) {
        b.lamp(m.lamps, {float(s) * 0.22f, ctop + 0.08f, front - 0.33f}, 0.08f, 1, Lamp);
        b.lamp(m.lamps, {float(s) * tubW * 0.3f, top - 0.02f, -L * 0.5f - 0.3f}, 0.05f, -1,
               TailLamp);
    }
}

void monster(Builder& b, VehicleModel& m, const VehicleShape& v) {
    const float L = v.wheelBase, T = v.track, W = v.wheelWidth, y0 = v.wheelY;
    const float R = m.wheelRadius[0];
    // The body's height grows with the wheels: a radius of 0.8 lifts its underside 0.44 above the
    // axles, where 0.42 lifts it 0.231.
    const float bodyW = T - W * 0.55f, bottom = y0 + R * 0.55f, height = 0.62f,
                top = bottom + height;
    const float length = L + 1.2f;
    // Axles, frame and the springs down to the wheels.
    for (int a = -1; a <= 1; a += 2)
        b.tube({-T * 0.5f, y0, float(a) * L * 0.5f}, {T * 0.5f, y0, float(a) * L * 0.5f}, 0.08f,
               Black);
    b.box({0, y0 + 0.25f, 0}, {0.5f, 0.22f, L + 0.4f}, 0.05f, Black);
    for (int i = 0; i < 4; ++i) {
        const Vec3 c = m.wheelCentres[size_t(i)];
        const float sx = c.x < 0 ? -1.f : 1.f;
        // Each wheel gets two struts, which start close together near the axle and spread to 0.3
        // before and behind it under the body.
        b.tube({c.x * 0.55f, c.y + 0.05f, c.z + 0.12f},
               {sx * bodyW * 0.38f, bottom + 0.05f, c.z + 0.3f}, 0.06f, Accent);
        b.tube({c.x * 0.55f, c.y + 0.05f, c.z - 0.12f},
               {sx * bodyW * 0.38f, bottom + 0.05f, c.z - 0.3f}, 0.06f, Accent);
    }
    b.box({0, bottom + height * 0.5f, 0}, {bodyW, height, length}, 0.12f, Paint);
    const float cabLen = L * 0.62f, cabH = 0.6f;
    b.box({0, top + cabH * 0.5f - 0.03f, -L * 0.06f}, {bodyW - 0.08f, cabH, cabLen}, 0.15f, Paint);
    b.box({0, top + cabH * 0.5f, -L * 0.04f}, {bodyW - 0.05f, cabH * 0.48f, cabLen - 0.14f}, 0.1f,
          Glass);
    b.box({0, top + 0.05f, L * 0.42f}, {bodyW - 0.3f, 0.1f, 0.7f}, 0.05f, Accent);
    b.box({0, top + cabH + 0.03f, -L * 0.06f + cabLen * 0.35f}, {bodyW * 0.85f, 0.09f, 0.14f},
          0.03f, Black);
    // Five lamps, so subtracting 2 puts the third in the middle and the outer ones at 0.34 of the
    // body width.
    for (int i = 0; i < 5; ++i)
        b.lamp(m.lamps,
               {(float(i) - 2.f) * bodyW * 0.17f, top + cabH + 0.04f,
                -L * 0.06f + cabLen * 0.35f + 0.08f},
               0.05f, 1, Lamp);
    b.box({0, bottom + 0.02f, length * 0.5f + 0.1f}, {bodyW + 0.1f, 0.18f, 0.2f}, 0.06f, Chrome);
    b.box({0, bottom + 0.02f, -length * 0.5f - 0.1f}, {bodyW + 0.1f, 0.18f, 0.2f}, 0.06f, Chrome);
    for (int s = -1; s <= 1; s += 2) {
        b.lamp(m.lamps, {float(s) * bodyW * 0.34f, bottom + height * 0.62f, length * 0.5f + 0.02f},
               0.1f, 1, Lamp);
        b.lamp(m.lamps, {float(s) * bodyW * 0.4f, bottom + height * 0.7f, -length * 0.5f - 0.01f},
               0.07f, -1, TailLamp);
    }
}

}  // namespace

VehicleShape shapeOf(const VehicleVisual& v) {
    return {v.style, v.wheelRadius, v.wheelWidth, v.track, v.wheelBase, v.wheelY};
}

// Fills in the wheels before the body, because the style functions read them. No road wheels are
// added to the mesh; the model only gives their centres, radii and width.
VehicleModel buildVehicleModel(const VehicleShape& v, bool coarse) {
    VehicleModel m;
    // Lower limits keep zero or negative measures from turning the shapes flat or inside out.
    const float L = std::max(0.5f, v.wheelBase), T = std::max(0.5f, v.track);
    const float R = std::max(0.1f, v.wheelRadius);
    m.wheelWidth = std::max(0.05f, v.wheelWidth);
    // Rear left, front left, rear right, front right.
    m.wheelCentres = {Vec3{-T * 0.5f, v.wheelY, -L * 0.5f}, Vec3{-T * 0.5f, v.wheelY, L * 0.5f},
                      Vec3{T * 0.5f, v.wheelY, -L * 0.5f}, Vec3{T * 0.5f, v.wheelY, L * 0.5f}};
    m.wheelRadius = {R, R, R, R};
    if (v.style == VehicleStyle::Buggy) {
        // The rear radius is 0.2 R larger than the front one, so the rear centres rise by 0.2 R.
        // With R = 0.42 the radii are 0.4704 and 0.3864, the rise is 0.084, and both pairs touch
        // down 0.3864 below wheelY. Change these factors together.
        m.wheelRadius = {R * 1.12f, R * 0.92f, R * 1.12f, R * 0.92f};
        // The big rear tyres stand on the same ground as the front ones.
        m.wheelCentres[0].y = m.wheelCentres[2].y = v.wheelY + R * 0.2f;
        m.wheelCentres[1].y = m.wheelCentres[3].y = v.wheelY;
    }
    // The styles get the clamped measures, so that the body agrees with the wheel centres above.
    // The radius is not copied: they take it from the model, where it can differ between axles.
    VehicleShape dims = v;
    dims.wheelBase = L;
    dims.track = T;
    dims.wheelWidth = m.wheelWidth;
    Builder b{m.body, coarse};
    switch (v.style) {
        case VehicleStyle::Jeep:
            jeep(b, m, dims);
            break;
        case VehicleStyle::Pickup:
            pickup(b, m, dims);
            break;
        case VehicleStyle::Buggy:
            buggy(b, m, dims);
            break;
        case VehicleStyle::Monster:
            monster(b, m, dims);
            break;
    }
    return m;
}

}  // namespace mudlark::platform::window
