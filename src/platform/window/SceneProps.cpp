// The world renderer's level props (PropVisual): each kind is a small set of the built-in
// shapes, placed in the prop's frame. Animals take their pose from an Animation on the same
// object: the legs swing about the hips while running, and the whole animal tips onto its side
// about the edge of its feet as it dies.
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Animation.h"
#include "platform/render/PropVisual.h"
#include "platform/window/SceneHelpers.h"
#include "platform/window/SceneRenderer.h"

namespace mudlark::platform::window {

using namespace scene;

namespace {

// One shape of a prop. A leg hangs from its hip (`pos`) and swings there; every other part is
// centred on `pos`.
struct Part {
    MeshShape shape;
    Vec3 pos;
    // Full extents along the part's own axes, as the built-in shapes are scaled by it. For a leg,
    // y is the length that hangs below the hip.
    Vec3 size;
    Color color;
    // Degrees, turning the part about its own centre. addProp does not read it for legs, whose
    // rotation comes from the swing.
    Vec3 euler{};
    SurfaceTexture texture = SurfaceTexture::None;
    // The numbering must match the order in which legs() creates them, since addProp picks the
    // direction of the swing from it.
    int leg = -1;  // 0 front left, 1 front right, 2 rear left, 3 rear right
    bool emissive = false;
};

// addProp multiplies these by the prop's own colour, so a white prop shows them unchanged.
constexpr Color FoxRed{0.86f, 0.38f, 0.08f, 1}, Cream{0.95f, 0.92f, 0.84f, 1},
    Soot{0.1f, 0.08f, 0.07f, 1}, DeerBrown{0.55f, 0.35f, 0.19f, 1}, Antler{0.78f, 0.7f, 0.55f, 1},
    Wool{0.93f, 0.92f, 0.88f, 1}, Stone{0.52f, 0.49f, 0.45f, 1}, GateRed{0.82f, 0.14f, 0.1f, 1},
    GateWhite{0.94f, 0.94f, 0.92f, 1}, HubYellow{0.96f, 0.78f, 0.1f, 1};

// Adds four legs as long as their hips are high, so an unswung leg ends exactly at y = 0, the
// ground. Even indices go to the left (negative x) and the first two to the front (positive z):
// the fox's leg 0 hangs from (-0.09, 0.34, 0.24) and its leg 3 from (0.09, 0.34, -0.24).
void legs(std::vector<Part>& parts, float hipY, float halfTrack, float halfBase, float width,
          Color color) {
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0 ? -1.f : 1.f) * halfTrack;
        const float z = (i < 2 ? 1.f : -1.f) * halfBase;
        parts.push_back({MeshShape::Box, {x, hipY, z}, {width, hipY, width}, color, {}, {}, i});
    }
}

// The lists are function statics: the first call builds all of them, whichever kind it asks for,
// and the returned reference stays valid from then on. Positions are in the prop's frame. Animals
// have their origin on the ground between their feet, while the boulder, gate and mount are laid
// out about a centre or pivot.
const std::vector<Part>& partsOf(PropKind kind) {
    // Turning a cone 90 degrees about x points its tip along positive z. The muzzle is centred at
    // z = 0.66 and 0.22 long, so its tip reaches 0.66 + 0.11 = 0.77, where the nose sits; move the
    // two together.
    static const std::vector<Part> fox = [] {
        std::vector<Part> p{
            {MeshShape::Sphere, {0, 0.42f, 0}, {0.32f, 0.3f, 0.78f}, FoxRed},
            {MeshShape::Sphere, {0, 0.36f, 0.18f}, {0.24f, 0.2f, 0.42f}, Cream},
            {MeshShape::Sphere, {0, 0.58f, 0.46f}, {0.26f, 0.24f, 0.28f}, FoxRed},
            {MeshShape::Cone, {0, 0.54f, 0.66f}, {0.13f, 0.22f, 0.12f}, Cream, {90, 0, 0}},
            {MeshShape::Sphere, {0, 0.545f, 0.77f}, {0.05f, 0.05f, 0.05f}, Soot},
            {MeshShape::Cone, {-0.08f, 0.74f, 0.43f}, {0.09f, 0.16f, 0.06f}, FoxRed},
            {MeshShape::Cone, {0.08f, 0.74f, 0.43f}, {0.09f, 0.16f, 0.06f}, FoxRed},
            {MeshShape::Sphere, {0, 0.46f, -0.56f}, {0.17f, 0.17f, 0.5f}, FoxRed, {-20, 0, 0}},
            {MeshShape::Sphere, {0, 0.55f, -0.8f}, {0.13f, 0.13f, 0.17f}, Cream, {-20, 0, 0}},
        };
        legs(p, 0.34f, 0.09f, 0.24f, 0.07f, Soot);
        return p;
    }();
    // The antlers and their branches are left and right pairs in which both x and the turn about z
    // change sign. Altering one side alone makes the head lopsided.
    static const std::vector<Part> deer = [] {
        std::vector<Part> p{
            {MeshShape::Sphere, {0, 1.02f, 0}, {0.42f, 0.46f, 1.12f}, DeerBrown},
            {MeshShape::Sphere, {0, 0.94f, 0.05f}, {0.3f, 0.26f, 0.7f}, Cream},
            {MeshShape::Cylinder, {0, 1.35f, 0.5f}, {0.16f, 0.5f, 0.16f}, DeerBrown, {-35, 0, 0}},
            {MeshShape::Sphere, {0, 1.6f, 0.7f}, {0.2f, 0.22f, 0.36f}, DeerBrown, {15, 0, 0}},
            {MeshShape::Sphere, {0, 1.55f, 0.88f}, {0.07f, 0.07f, 0.07f}, Soot},
            {MeshShape::Box, {-0.12f, 1.86f, 0.66f}, {0.04f, 0.36f, 0.04f}, Antler, {-10, 0, 20}},
            {MeshShape::Box, {0.12f, 1.86f, 0.66f}, {0.04f, 0.36f, 0.04f}, Antler, {-10, 0, -20}},
            {MeshShape::Box, {-0.2f, 1.98f, 0.7f}, {0.03f, 0.2f, 0.03f}, Antler, {30, 0, 45}},
            {MeshShape::Box, {0.2f, 1.98f, 0.7f}, {0.03f, 0.2f, 0.03f}, Antler, {30, 0, -45}},
            {MeshShape::Sphere, {0, 1.12f, -0.56f}, {0.14f, 0.16f, 0.12f}, Cream},
        };
        legs(p, 0.82f, 0.13f, 0.38f, 0.08f, DeerBrown);
        return p;
    }();
    static const std::vector<Part> sheep = [] {
        std::vector<Part> p{
            {MeshShape::Sphere, {0, 0.62f, 0}, {0.66f, 0.58f, 0.95f}, Wool},
            {MeshShape::Sphere, {0, 0.82f, 0.24f}, {0.5f, 0.42f, 0.5f}, Wool},
            {MeshShape::Sphere, {0, 0.72f, 0.55f}, {0.24f, 0.27f, 0.32f}, Soot},
            {MeshShape::Box, {-0.15f, 0.8f, 0.52f}, {0.14f, 0.05f, 0.07f}, Soot, {0, 0, 20}},
            {MeshShape::Box, {0.15f, 0.8f, 0.52f}, {0.14f, 0.05f, 0.07f}, Soot, {0, 0, -20}},
        };
        legs(p, 0.38f, 0.16f, 0.27f, 0.08f, Soot);
        return p;
    }();
    static const std::vector<Part> boulder{
        {MeshShape::Rock, {0, 0, 0}, {1.75f, 1.6f, 1.7f}, Stone, {0, 25, 0}, SurfaceTexture::Rock},
    };
    static const std::vector<Part> stones = [] {
        // A heap of head- to knee-sized rocks, the biggest in the middle, filling the heap's
        // 2.2 x 0.7 x 2 m box.
        struct Rock {
            // The size is the rock's width and depth, its height being 0.8 of that, and turn is in
            // degrees about y. Different turns keep the one shared mesh from showing the same face
            // eight times.
            float x, y, z, size, turn;
        };
        const Rock rocks[] = {{0, 0.05f, 0, 0.95f, 30},
                              {-0.65f, -0.1f, 0.35f, 0.7f, 10},
                              {0.6f, -0.1f, 0.45f, 0.65f, 70},
                              {0.15f, -0.1f, -0.6f, 0.7f, 140},
                              {0.8f, -0.15f, -0.4f, 0.5f, 200},
                              {-0.8f, -0.15f, -0.45f, 0.5f, 300},
                              {-0.15f, -0.18f, 0.85f, 0.45f, 100},
                              {-0.35f, 0.3f, -0.1f, 0.45f, 250}};
        std::vector<Part> p;
        for (const Rock& r : rocks)
            p.push_back({MeshShape::Rock,
                         {r.x, r.y, r.z},
                         {r.size, r.size * 0.8f, r.size},
                         Stone,
                         {0, r.turn, 0},
                         SurfaceTexture::Rock});
        return p;
    }();
    // The origin is the pivot and the leaf hangs below it, from y = 0 down to -2.2, so turning the
    // object about x swings the leaf from its top edge.
    static const std::vector<Part> gate = [] {
        // A leaf of painted bars hanging from its pivot: stiles, rails, slats and a brace.
        std::vector<Part> p{
            {MeshShape::Box, {-1.95f, -1.1f, 0}, {0.12f, 2.2f, 0.12f}, GateRed},
            {MeshShape::Box, {1.95f, -1.1f, 0}, {0.12f, 2.2f, 0.12f}, GateRed},
            {MeshShape::Box, {0, -0.08f, 0}, {4.0f, 0.16f, 0.14f}, GateRed},
            {MeshShape::Box, {0, -2.12f, 0}, {4.0f, 0.16f, 0.14f}, GateRed},
            {MeshShape::Box, {0, -1.1f, 0.02f}, {4.3f, 0.1f, 0.1f}, GateWhite, {0, 0, 27}},
        };
        // Seven slats from x = -1.5 to 1.5, half a metre apart. The even ones are white, so the
        // first and last stand out against the red stiles.
        for (int i = 0; i < 7; ++i)
            p.push_back({MeshShape::Box,
                         {-1.5f + 0.5f * float(i), -1.1f, 0},
                         {0.1f, 2.0f, 0.08f},
                         i % 2 == 0 ? GateWhite : GateRed});
        return p;
    }();
    // The drum is turned so its axis runs along z, and at 0.3 deep its rear face is at z = -0.15.
    // The cross bars are 0.04 thick and centred on -0.17, so they start right at that face instead
    // of sinking into it.
    static const std::vector<Part> mount{
        {MeshShape::Cylinder,
         {0, 0, 0},
         {0.8f, 0.3f, 0.8f},
         HubYellow,
         {90, 0, 0},
         SurfaceTexture::Paint},
        {MeshShape::Box, {0, 0, -0.17f}, {0.8f, 0.16f, 0.04f}, Soot},
        {MeshShape::Box, {0, 0, -0.17f}, {0.16f, 0.8f, 0.04f}, Soot},
        {MeshShape::Cylinder, {0, 0, 0}, {0.22f, 0.5f, 0.22f}, Soot, {90, 0, 0}},
    };
    switch (kind) {
        case PropKind::Fox:
            return fox;
        case PropKind::Deer:
            return deer;
        case PropKind::Sheep:
            return sheep;
        case PropKind::Boulder:
            return boulder;
        case PropKind::Stones:
            return stones;
        case PropKind::Gate:
            return gate;
        case PropKind::Mount:
            return mount;
    }
    // Reached when the kind holds a value that no case names; a boulder is drawn instead of
    // leaving the function without a result.
    return boulder;
}

// Radius of a sphere about the object's origin that holds the whole prop, metres.
float extentOf(PropKind kind) {
    // addProp culls the whole prop by this one sphere, so a part that reaches beyond it can vanish
    // while still in view. Check the radius when moving or enlarging parts in partsOf.
    switch (kind) {
        case PropKind::Deer:
            return 2.2f;
        case PropKind::Gate:
            return 2.6f;
        case PropKind::Stones:
            return 1.6f;
        default:
            return 1.2f;
    }
}

bool isAnimal(PropKind kind) {
    return kind == PropKind::Fox || kind == PropKind::Deer || kind == PropKind::Sheep;
}

Color tinted(Color a, Color tint) {
    return {a.r * tint.r, a.g * tint.g, a.b * tint.b, a.a * tint.a};
}

}  // namespace

// Culls the prop as a whole, then queues one Item for each part, with its own matrix and bounding
// sphere. The parts go to the opaque list, so this has to run before draw sorts that list.
void SceneRenderer::addProp(GameObject& object, const PropVisual& prop, const Mat4& model,
                            Vec3 cameraPos, const Frustum& frustum, float drawDistance) {
    const Vec3 s = object.transform().lossyScale();
    // The largest axis, taken without its sign, keeps the sphere big enough under uneven or
    // mirrored scaling.
    const float scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    const Vec3 centre = column(model, 3);
    const float extent = extentOf(prop.kind) * scale;
    const float d = distance(centre, cameraPos);
    // The prop goes when its nearest point is past the draw distance, when it looks too small, or
    // when it is out of view. A fox of extent 1.2 becomes too small beyond 1.2 / 0.003 = 400 m.
    if (d - extent > drawDistance || extent < d * MinAngularSize ||
        !frustum.intersectsSphere(centre, extent)) {
        ++stats_.culled;
        return;
    }
    float swing = 0, tip = 0;
    if (isAnimal(prop.kind))
        if (const auto* animation = object.getComponent<Animation>()) {
            // An animal without an Animation keeps both values at 0 and simply stands.
            swing = animation->legSwing();
            tip = animation->tipOver();
        }
    // A dying animal rolls onto its right side about the outer edge of its right feet.
    Mat4 pose = model;
    if (tip > 0) {
        const Vec3 edge{0.2f, 0, 0};
        // Read from right to left: the edge is moved to the origin, the roll is applied there, and
        // the edge is moved back. Points at x = 0.2, y = 0 therefore stay where they are while the
        // body turns over them; without the two translations the animal would roll through the
        // ground.
        pose = model * Mat4::translation(edge) *
               Mat4::rotation(Quat::angleAxis(-tip, Vec3::forward())) *
               Mat4::translation(Vec3{} - edge);
    }
    for (const Part& part : partsOf(prop.kind)) {
        Mat4 local;
        if (part.leg >= 0) {
            // Diagonal pairs swing together, as a trotting animal's legs do.
            const float sign = part.leg == 0 || part.leg == 3 ? 1.f : -1.f;
            // The right-hand matrix lowers the box by half its length, which puts its top at the
            // hip. Only then does the swing apply, so the leg turns about the hip and not about
            // its middle.
            local = Mat4::trs(part.pos, Quat::angleAxis(sign * swing, Vec3::right()), Vec3::one()) *
                    Mat4::trs({0, -part.size.y * 0.5f, 0}, Quat::identity(), part.size);
        } else {
            local = Mat4::trs(part.pos, Quat::euler(part.euler), part.size);
        }
        Item it;
        const size_t shape = size_t(part.shape);
        it.mesh = &shapes_[shape];
        it.model = pose * local;
        // The part's size in world units, kept apart from the matrix because the shader receives
        // it as uScale and the radius below is computed from it.
        it.scale = {part.size.x * s.x, part.size.y * s.y, part.size.z * s.z};
        it.color = tinted(part.color, prop.color);
        it.accent = it.color;
        it.texture = part.texture;
        it.texScale = part.texture == SurfaceTexture::None ? 0.25f : 1.f;
        it.gloss = part.texture == SurfaceTexture::Paint ? 0.5f : 0.05f;
        it.emissive = part.emissive;
        it.centre = it.model.transformPoint(shapeCentre_[shape]);
        const Vec3 h = shapeHalf_[shape];
        // Half the diagonal of the shape's scaled box, which holds the part however it is turned:
        // a cube of 1 m gives 0.87.
        it.radius = Vec3{h.x * it.scale.x, h.y * it.scale.y, h.z * it.scale.z}.length();
        // Each part carries the distance of the prop's origin, so the near-to-far sort treats the
        // prop as one thing.
        it.distance = d;
        opaque_.push_back(it);
    }
}

}  // namespace mudlark::platform::window
