/*
 * Draws one frame of the engine's scene with OpenGL. draw picks the camera, sun and sky, has
 * collect turn the visible objects into lists of Items, and then runs the passes in order: shadow
 * map, solids, ground, sky, blobs, water, see-through shapes, particles. The lists and the matrix
 * cache are rebuilt each frame, while meshes, textures and render targets are kept between frames.
 * init must succeed first, or draw only clears to black. present has to follow draw, which may
 * leave its picture in an offscreen target.
 */
#include "platform/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PropVisual.h"
#include "platform/window/SceneHelpers.h"
#include "platform/window/Shaders.h"
#include "platform/window/TerrainMesh.h"
#include "platform/window/VehicleModel.h"
#include "platform/window/VehicleWheels.h"

namespace mudlark::platform::window {

using namespace scene;

QualitySettings qualitySettings(int level) {
    // Levels outside 0 to 2 are pulled in: -3 counts as 0 and 7 as 2. A shadowMapSize of 0 means
    // no shadows, and a renderScale below 1 makes ensureTargets set up a smaller offscreen target.
    switch (level <= 0 ? 0 : (level >= 2 ? 2 : 1)) {
        case 0:
            return {.renderScale = 0.7f,
                    .shadowMapSize = 0,
                    .shadowRange = 0,
                    .shadowTaps = 1,
                    .drawDistance = 260.f,
                    .msaa = 0,
                    .clouds = false};
        case 1:
            return {.renderScale = 0.75f,
                    .shadowMapSize = 1024,
                    .shadowRange = 70.f,
                    .shadowTaps = 1,
                    .drawDistance = 380.f,
                    .msaa = 0,
                    .clouds = true};
        default:
            // No multisampling: software renderers shade every sample, so 2x or 4x costs two to
            // three times the frame and tens of megabytes.
            return {.renderScale = 1.f,
                    .shadowMapSize = 2048,
                    .shadowRange = 110.f,
                    .shadowTaps = 5,
                    .drawDistance = 800.f,
                    .msaa = 0,
                    .clouds = true};
    }
}

SceneRenderer::SceneRenderer(const GlApi& api) : gl(api) {}

SceneRenderer::~SceneRenderer() = default;

// Builds the shaders, uploads the shared meshes and keeps the pictures' future for later. It needs
// a current GL context. When a shader other than a shadow variant fails, it returns false with the
// reason in error and does not set ready_.
bool SceneRenderer::init(std::string& error, std::future<SurfacePictures> pictures) {
    const std::string litFragment = std::string(shaders::LightingCommon) + shaders::LitFragment;
    const std::string waterFragment = std::string(shaders::LightingCommon) + shaders::WaterFragment;
    struct Build {
        Program* program;
        const char* vertex;
        std::string fragment;
        std::vector<std::string> defines;
        const char* name;
    };
    // One source gives several programs through its defines. SHADOWS is also the mark by which the
    // loop below recognises a variant it can do without.
    const Build builds[] = {
        {&lit_, shaders::LitVertex, litFragment, {}, "lit"},
        {&litShadowed_, shaders::LitVertex, litFragment, {"SHADOWS"}, "lit+shadows"},
        {&terrain_, shaders::LitVertex, litFragment, {"TERRAIN"}, "terrain"},
        {&terrainShadowed_,
         shaders::LitVertex,
         litFragment,
         {"TERRAIN", "SHADOWS"},
         "terrain+shadows"},
        {&water_, shaders::LitVertex, waterFragment, {}, "water"},
        {&waterShadowed_, shaders::LitVertex, waterFragment, {"SHADOWS"}, "water+shadows"},
        {&depth_, shaders::DepthVertex, shaders::DepthFragment, {}, "depth"},
        {&sky_, shaders::SkyVertex, shaders::SkyFragment, {}, "sky"},
        {&particles_, shaders::ParticleVertex, shaders::ParticleFragment, {}, "particles"},
        {&blob_, shaders::LitVertex, shaders::BlobFragment, {}, "blob"},
    };
    for (const Build& b : builds) {
        *b.program = Program(gl);
        std::string why;
        if (!b.program->build(b.vertex, b.fragment, b.defines, why)) {
            error = std::string("the ") + b.name + " shader does not build: " + why;
            if (b.defines.size() &&
                std::find(b.defines.begin(), b.defines.end(), "SHADOWS") != b.defines.end()) {
                // Shadows are a feature to lose, not a reason to draw nothing.
                log::warning("window: " + error + "; drawing without shadows");
                // setQuality and draw both check this flag, so a shadow program that failed to
                // build is never chosen.
                shadowsSupported_ = false;
                // Losing shadows still counts as success, so no error text may be left for the
                // caller.
                error.clear();
                continue;
            }
            return false;
        }
    }
    // Each mesh is stored under its MeshShape value, the index that addShape and addProp look up.
    // Terrain gets no mesh here, because collect sends it to addTerrain.
    shapes_[size_t(MeshShape::Box)] = GpuMesh::upload(gl, shapes::box());
    shapes_[size_t(MeshShape::Sphere)] = GpuMesh::upload(gl, shapes::sphere());
    shapes_[size_t(MeshShape::Cylinder)] = GpuMesh::upload(gl, shapes::cylinder());
    shapes_[size_t(MeshShape::Capsule)] = GpuMesh::upload(gl, shapes::capsule());
    shapes_[size_t(MeshShape::Cone)] = GpuMesh::upload(gl, shapes::cone());
    shapes_[size_t(MeshShape::Plane)] = GpuMesh::upload(gl, shapes::plane());
    const MeshData wheelMesh = shapes::wheel(), coarseWheel = shapes::wheel(CoarseLugs);
    shapes_[size_t(MeshShape::Wheel)] = GpuMesh::upload(gl, wheelMesh);
    wheel_ = GpuMesh::upload(gl, wheelMesh);
    coarseWheel_ = GpuMesh::upload(gl, coarseWheel);
    const MeshData treeMesh = shapes::tree(), rockMesh = shapes::rock();
    shapes_[size_t(MeshShape::Tree)] = GpuMesh::upload(gl, treeMesh);
    shapes_[size_t(MeshShape::Rock)] = GpuMesh::upload(gl, rockMesh);
    // Shapes that get no coarse mesh here are drawn from their full one at every distance;
    // addShape tells them apart by the index count.
    coarseShapes_[size_t(MeshShape::Sphere)] = GpuMesh::upload(gl, shapes::sphere(12, 8));
    coarseShapes_[size_t(MeshShape::Cylinder)] = GpuMesh::upload(gl, shapes::cylinder(10));
    coarseShapes_[size_t(MeshShape::Capsule)] = GpuMesh::upload(gl, shapes::capsule(10, 4));
    coarseShapes_[size_t(MeshShape::Cone)] = GpuMesh::upload(gl, shapes::cone(10));
    coarseShapes_[size_t(MeshShape::Wheel)] = GpuMesh::upload(gl, coarseWheel);
    // The seed is the default one of shapes::rock with one subdivision fewer, so the coarse rock
    // derives from the same seed as the fine one it replaces.
    coarseShapes_[size_t(MeshShape::Rock)] = GpuMesh::upload(gl, shapes::rock(7, 1));
    // Bounds of the shapes before scaling, which must match the meshes uploaded above: a shape
    // that reaches further than its entry is culled while part of it is still in view. Most fill a
    // unit cube about the origin. The capsule is 2 units high, and the tree stands on its origin,
    // so its centre is half a unit up.
    for (size_t i = 0; i < shapes_.size(); ++i) {
        shapeCentre_[i] = {0, 0, 0};
        shapeHalf_[i] = {0.5f, 0.5f, 0.5f};
    }
    shapeHalf_[size_t(MeshShape::Capsule)] = {0.5f, 1.f, 0.5f};
    shapeHalf_[size_t(MeshShape::Plane)] = {0.5f, 0.01f, 0.5f};
    shapeCentre_[size_t(MeshShape::Tree)] = {0, 0.5f, 0};

    // One triangle that covers the whole -1 to 1 square: its long side runs through the corner (1,
    // 1), where u and v are both 1. Unlike two triangles, it has no diagonal seam on which pixels
    // are shaded twice.
    MeshData tri;
    tri.addVertex({-1, -1, 0}, {0, 0, 1}, 0, 0);
    tri.addVertex({3, -1, 0}, {0, 0, 1}, 2, 0);
    tri.addVertex({-1, 3, 0}, {0, 0, 1}, 0, 2);
    tri.addTriangle(0, 1, 2);
    fullScreen_ = GpuMesh::upload(gl, tri);
    blobQuad_ = GpuMesh::upload(gl, shapes::plane());
    particleBlend_ = GpuMesh::dynamic(gl);
    particleAdd_ = GpuMesh::dynamic(gl);

    // The future is only stored here, since asking for its result could block.
    pendingPictures_ = std::move(pictures);
    ready_ = true;
    return true;
}

void SceneRenderer::takePictures() {
    // A future is no longer valid once get has handed over its result, so the textures are made on
    // the first call and later frames return here. get waits if the pictures are not finished yet.
    if (!pendingPictures_.valid())
        return;
    const SurfacePictures p = pendingPictures_.get();
    for (size_t i = 0; i < surfaces_.size(); ++i)
        surfaces_[i] = Texture::fromPicture(gl, p.surfaces[i], {.trilinear = false});
    waterNormals_ = Texture::fromPicture(gl, p.waterNormals, {});
    clouds_ = Texture::fromPicture(gl, p.clouds, {.trilinear = false});
}

void SceneRenderer::setQuality(int level) {
    // The raw value is kept, not the clamped one. Otherwise a setting of 5 would differ from
    // level_ on every frame, and draw would release and rebuild the targets each time.
    level_ = level;
    quality_ = qualitySettings(level);
    // The table is read afresh on each change, so what the driver was found unable to do has to be
    // taken away again.
    if (!shadowsSupported_)
        quality_.shadowMapSize = 0;
    if (!msaaSupported_ || gl.maxSamples < 2)
        quality_.msaa = 0;
    quality_.msaa = std::min(quality_.msaa, std::max(gl.maxSamples, 0));
    // Size or sample count may have changed. The targets are created again when a frame next needs
    // them.
    shadow_.release();
    scene_.release();
    resolve_.release();
}

// Gives an object's world matrix for this frame and remembers it, so a parent shared by many
// children is worked out once. A body in the physics world supplies its own world pose, so its
// parent is not applied; any other object is its parent's matrix times its local one, found by
// climbing towards the root. The cache has to be cleared between frames or objects would freeze in
// place.
Mat4 SceneRenderer::renderMatrix(GameObject& o) {
    if (auto it = matrices_.find(&o); it != matrices_.end())
        return it->second;
    Mat4 m;
    const Transform& t = o.transform();
    auto* rb = o.getComponent<Rigidbody>();
    if (rb && rb->enabled() && rb->inWorld())
        m = Mat4::trs(rb->renderPosition(), rb->renderRotation(), t.lossyScale());
    else if (o.parent())
        m = renderMatrix(*o.parent()) *
            Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    else
        m = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    matrices_.emplace(&o, m);
    return m;
}

// Chooses between drawing straight to the window and drawing to scene_, where draw takes an
// invalid scene_ to mean the window. A 1280 x 720 window at a scale of 0.75 gets a 960 x 540
// target. Existing targets are reused while the size stays the same.
void SceneRenderer::ensureTargets(int width, int height) {
    const int sw = std::max(1, int(std::lround(float(width) * quality_.renderScale)));
    const int sh = std::max(1, int(std::lround(float(height) * quality_.renderScale)));
    const bool offscreen = sw != width || sh != height || quality_.msaa > 1;
    if (!offscreen) {
        scene_.release();
        resolve_.release();
        return;
    }
    if (!scene_.valid() || scene_.width() != sw || scene_.height() != sh) {
        if (!scene_.create(gl, sw, sh, quality_.msaa)) {
            // A driver may refuse only the multisampled form, so a plain target is tried once.
            // Clearing msaaSupported_ keeps setQuality from asking for samples again.
            if (quality_.msaa > 1) {
                log::warning("window: the driver refuses " + std::to_string(quality_.msaa) +
                             "x multisampling; drawing without it");
                msaaSupported_ = false;
                quality_.msaa = 0;
                if (!scene_.create(gl, sw, sh, 0))
                    scene_.release();
            }
        }
        // The resolve target has to match scene_ in size, so it goes whenever scene_ is made anew.
        resolve_.release();
    }
    // GL resolves a multisampled picture only between rectangles of equal size, so scaling it to
    // the window needs this single-sampled copy in between.
    if (quality_.msaa > 1 && scene_.valid() && !resolve_.valid())
        resolve_.create(gl, sw, sh, 0);
}

// Fills in an Item with material and bounds, drops it if it cannot be seen, and otherwise queues
// it for the pass its material needs.
void SceneRenderer::addShape(GameObject& object, const MeshRenderer& mr, const Mat4& model,
                             Vec3 scale, Vec3 cameraPos, const Frustum& frustum,
                             float drawDistance) {
    (void)object;
    const size_t s = size_t(mr.shape);
    Item it;
    it.mesh = &shapes_[s];
    it.model = model;
    it.scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    it.color = mr.color;
    it.accent = mr.color;
    it.texture = mr.texture;
    // A textureSize of 4 gives 0.25. The lower limit of 0.01 avoids a division by zero and caps
    // the result at 100.
    it.texScale = 1.f / std::max(0.01f, mr.textureSize);
    it.emissive = mr.emissive;
    it.castShadow = mr.castShadows && !mr.emissive;
    it.gloss = mr.texture == SurfaceTexture::Paint   ? 0.6f
               : mr.texture == SurfaceTexture::Water ? 0.f
               : mr.texture == SurfaceTexture::Rock  ? 0.08f
                                                     : 0.f;
    it.centre = model.transformPoint(shapeCentre_[s]);
    const Vec3 h = shapeHalf_[s];
    it.radius = Vec3{h.x * it.scale.x, h.y * it.scale.y, h.z * it.scale.z}.length();
    it.distance = distance(it.centre, cameraPos);
    // The shadow map takes the coarse mesh at any distance, the view only when the shape looks
    // small. With a radius of 0.5 the limit is 0.5 / 0.04 = 12.5 m: at 10 m the fine mesh is
    // drawn, at 20 m the coarse one.
    if (coarseShapes_[s].indexCount() > 0) {
        it.shadowMesh = &coarseShapes_[s];
        if (it.radius < it.distance * CoarseAngularSize)
            it.mesh = it.shadowMesh;
    }
    // Beyond the draw distance, out of view, or too small to cover a couple of pixels.
    if (it.distance - it.radius > drawDistance || it.radius < it.distance * MinAngularSize ||
        !frustum.intersectsSphere(it.centre, it.radius)) {
        ++stats_.culled;
        return;
    }
    // Water is tested first, so it reaches its own pass whatever its alpha. Below 0.999 a shape
    // needs blending and the far-to-near order.
    if (mr.texture == SurfaceTexture::Water)
        water_items_.push_back(it);
    else if (mr.color.a < 0.999f)
        transparent_.push_back(it);
    else
        opaque_.push_back(it);
}

// Walking the whole tree and looking up components is slow, so the result is kept until the engine
// or its treeVersion changes. It holds raw pointers and leaves out inactive objects, and so relies
// on the version changing whenever objects or components come, go or are switched active. Whether
// a component is enabled is not recorded, so callers have to test that each frame.
const std::vector<SceneRenderer::Drawn>& SceneRenderer::drawnObjects(const Engine& engine) {
    if (drawnEngine_ == &engine && drawnVersion_ == engine.treeVersion())
        return drawn_;
    drawnEngine_ = &engine;
    drawnVersion_ = engine.treeVersion();
    drawn_.clear();
    drawnEmitters_.clear();
    engine.forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy())
            return;
        Drawn d{&o,
                o.getComponent<MeshRenderer>(),
                o.getComponent<VehicleVisual>(),
                o.getComponent<PropVisual>(),
                o.getComponent<Camera>(),
                o.getComponent<Light>(),
                o.getComponent<Environment>(),
                drawnEmitters_.size(),
                0};
        // An object's emitters form a run in the shared list, noted as a start and a count: two
        // emitters added after five others give 5 and 2. Indices stay right when the vector grows
        // and moves its storage, which pointers into it would not.
        for (ParticleEmitter* pe : o.getComponents<ParticleEmitter>())
            drawnEmitters_.push_back(pe);
        d.emitterCount = drawnEmitters_.size() - d.firstEmitter;
        if (d.mesh || d.vehicle || d.prop || d.camera || d.light || d.environment || d.emitterCount)
            drawn_.push_back(d);
    });
    return drawn_;
}

// Turns the listed objects into Items and emitter poses, then advances the particles by the
// frame's time. Call it once a frame, since a second call would move the particles twice. One
// object may carry several visuals, so each kind is tested separately.
void SceneRenderer::collect(Engine& engine, Vec3 cameraPos, const Frustum& frustum,
                            float drawDistance) {
    const float dt = engine.time().deltaTime();
    auto on = [](auto* c) { return c && c->enabled() ? c : nullptr; };
    for (const Drawn& d : drawnObjects(engine)) {
        GameObject& o = *d.object;
        if (auto* mr = on(d.mesh)) {
            const Mat4 m = renderMatrix(o);
            if (mr->shape == MeshShape::Terrain)
                addTerrain(o, *mr, m, cameraPos, frustum, drawDistance);
            else
                addShape(o, *mr, m, o.transform().lossyScale(), cameraPos, frustum, drawDistance);
        }
        if (auto* vv = on(d.vehicle))
            addVehicle(o, *vv, renderMatrix(o), cameraPos, frustum, drawDistance, dt);
        if (auto* pv = on(d.prop))
            addProp(o, *pv, renderMatrix(o), cameraPos, frustum, drawDistance);
        for (size_t i = d.firstEmitter; i < d.firstEmitter + d.emitterCount; ++i) {
            ParticleEmitter* pe = drawnEmitters_[i];
            if (!pe->enabled())
                continue;
            const Mat4 m = renderMatrix(o);
            const Vec3 sc = o.transform().lossyScale();
            // The matrix includes scale, so the directions are normalised. An emitter has a single
            // scale, the mean of the three axes: (1, 2, 3) gives 2.
            emitterPoses_.push_back({pe, column(m, 3),
                                     m.transformVector(Vec3::forward()).normalized(),
                                     m.transformVector(Vec3::up()).normalized(),
                                     (std::fabs(sc.x) + std::fabs(sc.y) + std::fabs(sc.z)) / 3.f});
        }
    }
    particleField_.update(emitterPoses_, dt);
}

void SceneRenderer::bindSurface(const Program& p, SurfaceTexture texture, bool terrain) const {
    (void)p;
    if (terrain) {
        // The ground uses three pictures at once, each on its own unit. A terrain with no texture
        // set gets grass as its main one.
        surfaces_[size_t(texture == SurfaceTexture::None ? SurfaceTexture::Grass : texture)].bind(
            SurfaceUnit);
        surfaces_[size_t(SurfaceTexture::Ground)].bind(GroundUnit);
        surfaces_[size_t(SurfaceTexture::Rock)].bind(RockUnit);
    } else {
        surfaces_[size_t(texture)].bind(SurfaceUnit);
    }
}

// The program must already be in use and hold this frame's uniforms; only what differs between
// items is set here.
void SceneRenderer::drawItems(const std::vector<Item>& items, const Program& p, bool terrain) {
    // Has to be a value that no real texture uses, so that the first item always binds its own.
    SurfaceTexture bound = SurfaceTexture(255);
    for (const Item& it : items) {
        if (it.texture != bound) {
            bindSurface(p, it.texture, terrain);
            bound = it.texture;
        }
        p.setMatrix("uModel", it.model.data());
        p.setMatrix("uNormalMatrix", normalMatrix(it.model).data());
        p.set("uScale", it.scale.x, it.scale.y, it.scale.z);
        p.set("uColor", it.color.r, it.color.g, it.color.b, it.color.a);
        p.set("uAccent", it.accent.r, it.accent.g, it.accent.b);
        p.set("uTexScale", it.texScale);
        p.set("uEmissive", it.emissive ? 1.f : 0.f);
        p.set("uGloss", it.gloss);
        it.mesh->draw();
        ++stats_.drawCalls;
    }
}

// Renders the depth of the shadow casters as the sun sees them. It changes the framebuffer,
// viewport and culling, and draw sets all of these again before the visible passes.
void SceneRenderer::drawShadowMap(const Mat4& lightViewProj) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadow_.framebuffer());
    gl.Viewport(0, 0, shadow_.width(), shadow_.height());
    // glClear obeys the depth mask, so with writing off the old shadows would stay in the map.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    // Open shapes such as planes have to cast a shadow whichever side faces the sun.
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    // Stores depths slightly further from the light, more so on steep faces, so that lit surfaces
    // do not fall into their own shadow and show stripes.
    gl.PolygonOffset(1.6f, 3.f);
    depth_.use();
    depth_.setMatrix("uViewProj", lightViewProj.data());
    const Frustum lightFrustum = Frustum::fromMatrix(lightViewProj);
    auto cast = [&](const std::vector<Item>& items) {
        for (const Item& it : items) {
            if (!it.castShadow || !lightFrustum.intersectsSphere(it.centre, it.radius))
                continue;
            depth_.setMatrix("uModel", it.model.data());
            (it.shadowMesh ? it.shadowMesh : it.mesh)->draw();
            ++stats_.drawCalls;
        }
    };
    // The ground only receives: hills rarely shade each other within the map's short range, and
    // its many triangles would double the pass.
    cast(opaque_);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
}

// Copies the offscreen picture to the window, stretching it if the sizes differ. It does nothing
// when draw went straight to the window, and clearing the flag makes a second call before the next
// draw harmless.
void SceneRenderer::present(int width, int height) {
    if (!presentPending_ || !scene_.valid())
        return;
    presentPending_ = false;
    const int vw = scene_.width(), vh = scene_.height();
    GLuint source = scene_.framebuffer();
    if (scene_.samples() > 1 && resolve_.valid()) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer());
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.framebuffer());
        gl.BlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolve_.framebuffer();
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes are copied pixel for pixel; a 960 x 540 picture stretched to 1280 x 720 is
    // smoothed instead.
    gl.BlitFramebuffer(0, 0, vw, vh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                       vw == width && vh == height ? GL_NEAREST : GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
}

void SceneRenderer::draw(Engine& engine, int width, int height) {
    stats_ = {};
    presentPending_ = false;
    if (engine.app().qualityLevel() != level_)
        setQuality(engine.app().qualityLevel());
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
    // Clearing obeys the write masks, so a mask left off earlier would keep old pixels or depths
    // on screen.
    gl.DepthMask(GL_TRUE);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!ready_ || width <= 0 || height <= 0) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // The drawing camera, the sun and the sky.
    Camera* camera = nullptr;
    const Light* light = nullptr;
    const Environment* environment = nullptr;
    auto on = [](auto* c) { return c && c->enabled() ? c : nullptr; };
    for (const Drawn& d : drawnObjects(engine)) {
        // The camera with the greatest depth wins. The comparison is strict, so of two equal ones
        // the first found stays.
        if (auto* c = on(d.camera); c && (!camera || c->depth > camera->depth))
            camera = c;
        if (!light)
            light = on(d.light);
        if (!environment)
            environment = on(d.environment);
    }
    // An Environment on the camera's own object takes precedence over the first one found in the
    // scene.
    if (camera)
        if (auto* own = enabledOn<Environment>(camera->gameObject()))
            environment = own;
    stats_.hadCamera = camera != nullptr;
    // Everything below reads poses through renderMatrix, so the cache must be emptied before the
    // camera's matrix is asked for.
    matrices_.clear();
    opaque_.clear();
    terrainItems_.clear();
    water_items_.clear();
    transparent_.clear();
    blobs_.clear();
    emitterPoses_.clear();
    // Returning here skips collect, so the particles stand still while there is no camera.
    if (!camera) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    takePictures();
    static const Environment DefaultEnvironment;
    static const Light DefaultLight;
    const Environment& env = environment ? *environment : DefaultEnvironment;
    const Light& sun = light ? *light : DefaultLight;
    // The direction in which the light travels, not the one towards the sun, hence the negative y
    // of the default.
    const Vec3 sunDir = light ? light->transform().forward().normalized()
                              : Vec3{-0.35f, -0.78f, 0.52f}.normalized();
    const Vec3 sunColor = rgb(sun.color) * sun.intensity;
    const Vec3 ambientSky = rgb(sun.ambient);
    const Vec3 ambientGround =
        Vec3{ambientSky.x * 0.55f, ambientSky.y * 0.5f, ambientSky.z * 0.45f};

    const Mat4 camMatrix = renderMatrix(camera->gameObject());
    const Vec3 eye = column(camMatrix, 3);
    const Vec3 forward = camMatrix.transformVector(Vec3::forward()).normalized();
    const Vec3 up = camMatrix.transformVector(Vec3::up()).normalized();
    // In the left-handed frame up x forward gives right: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). The
    // other order would mirror the particle quads.
    const Vec3 right = cross(up, forward).normalized();
    const float nearZ = std::max(0.01f, camera->nearClip);
    const float drawDistance = std::min(camera->farClip, quality_.drawDistance);
    // Keeps the far plane at least 0.1 beyond the near one. A camera whose farClip lies below its
    // nearClip would otherwise give a projection with no depth range.
    const float farZ = std::max(nearZ + 0.1f, drawDistance);
    // Taken from the window and not from the reduced target, because present stretches the picture
    // back to the window's shape.
    const float aspect = float(width) / float(std::max(1, height));
    const Mat4 view = Mat4::view(eye, Quat::lookRotation(forward, up));
    const Mat4 proj =
        Mat4::perspective(std::clamp(camera->fieldOfView, 1.f, 179.f), aspect, nearZ, farZ);
    const Mat4 viewProj = proj * view;
    const Frustum frustum = Frustum::fromMatrix(viewProj);

    // Fog thick enough at the draw distance that nothing pops in at its edge.
    float fogMode = float(int(env.fogMode));
    float fogStart = env.fogStart, fogEnd = std::min(env.fogEnd, drawDistance);
    float fogDensity = env.fogDensity;
    // Linear fog starts no later than 70% of the way to its end. At the lowest quality the end is
    // at most 260 m, so the start is at most 182 m.
    if (env.fogMode == FogMode::Linear)
        fogStart = std::min(fogStart, fogEnd * 0.7f);
    // With the usual exp(-density x distance), a product of 3 leaves about 5% of an object's own
    // colour at the draw distance. At 380 m the density is therefore at least 3 / 380 = 0.0079.
    if (env.fogMode == FogMode::Exponential)
        fogDensity = std::max(fogDensity, 3.f / drawDistance);

    // The ground of a scene that is gone goes before the next scene's is uploaded, so the two
    // are never held at once.
    std::erase_if(terrains_, [](const auto& entry) { return !entry.second.terrain; });
    collect(engine, eye, frustum, drawDistance);
    // Drops entries that were not marked since the last sweep or whose visual is gone. The others
    // lose their mark and have to earn it again before the next sweep. erase returns the next
    // entry, so the loop itself must not step on.
    for (auto it = motion_.begin(); it != motion_.end();) {
        if (!it->second.seen || !it->second.visual)
            it = motion_.erase(it);
        else
            (it->second.seen = false, ++it);
    }
    // The same sweep for the ground's meshes. It runs after collect, so a terrain used this frame
    // has its mark by now.
    for (auto it = terrains_.begin(); it != terrains_.end();) {
        if (!it->second.used || !it->second.terrain)
            it = terrains_.erase(it);
        else
            (it->second.used = false, ++it);
    }
    stats_.solids = int(opaque_.size() + terrainItems_.size());

    // Sun shadows.
    Mat4 shadowMatrix;
    const bool shadows = quality_.shadowMapSize > 0 && sun.shadows && shadowsSupported_;
    if (shadows) {
        // The map is made when first needed and kept until setQuality releases it. A failed
        // attempt clears the flag, so the driver is not asked again on every frame.
        if (!shadow_.valid() &&
            !shadow_.createShadowMap(gl, quality_.shadowMapSize, quality_.shadowTaps > 1)) {
            log::warning(
                "window: the driver has no depth textures for shadows; drawing without them");
            shadowsSupported_ = false;
        }
    }
    const bool useShadows = shadows && shadow_.valid();
    if (useShadows) {
        const float range = quality_.shadowRange;
        // The map covers a square 1.2 times the range on a side, centred ahead of the eye. A range
        // of 70 gives 84 m across and a centre 31.5 m ahead, so most of the map falls on what the
        // camera sees.
        const float half = range * 0.6f;
        // A look rotation is undefined when its up vector is parallel to the direction, so a sun
        // straight overhead uses forward instead.
        const Quat lightRot =
            Quat::lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
        Vec3 centre = eye + forward * (range * 0.45f);
        // Snap the centre to whole shadow-map texels in the light's frame, so the shadows' edges
        // do not crawl as the camera moves.
        const Mat4 lightView0 = Mat4::view({0, 0, 0}, lightRot);
        Vec3 lc = lightView0.transformPoint(centre);
        // World size of one texel: with a range of 70 and a map of 1024 it is 84 / 1024 = 0.082 m.
        // lightView0 sits at the world's origin, so the grid used for snapping does not move with
        // the camera.
        const float texel = 2 * half / float(quality_.shadowMapSize);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        centre = lightView0.inverse().transformPoint(lc);
        const Mat4 lightView = Mat4::view(centre, lightRot);
        // Casters up to 150 m towards the sun still reach the covered area with their shadows.
        const Mat4 lightProj = Mat4::orthographic(-half, half, -half, half, -150.f, 150.f);
        const Mat4 lightViewProj = lightProj * lightView;
        drawShadowMap(lightViewProj);
        // Maps clip space from -1..1 to the 0..1 of texture coordinates and stored depth: the
        // scaling applies first, so -1 becomes -0.5 + 0.5 = 0.
        Mat4 bias = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
        shadowMatrix = bias * lightViewProj;
    }

    // This may create, replace or release scene_, so the target is looked up only afterwards.
    ensureTargets(width, height);
    const bool offscreen = scene_.valid();
    const int vw = offscreen ? scene_.width() : width, vh = offscreen ? scene_.height() : height;
    gl.BindFramebuffer(GL_FRAMEBUFFER, offscreen ? scene_.framebuffer() : 0);
    gl.Viewport(0, 0, vw, vh);
    gl.DepthMask(GL_TRUE);
    const Color clear = camera->clearMode == CameraClear::Color ? camera->clearColor : env.fogColor;
    gl.ClearColor(clear.r, clear.g, clear.b, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float time = float(engine.time().realTime());
    // GL keeps uniforms per program, so each program used for a pass needs this call before its
    // items are drawn. It also makes the program current.
    auto frameUniforms = [&](const Program& p) {
        p.use();
        p.setMatrix("uViewProj", viewProj.data());
        p.set("uSunDir", sunDir.x, sunDir.y, sunDir.z);
        p.set("uSunColor", sunColor.x, sunColor.y, sunColor.z);
        p.set("uAmbientSky", ambientSky.x, ambientSky.y, ambientSky.z);
        p.set("uAmbientGround", ambientGround.x, ambientGround.y, ambientGround.z);
        p.set("uCameraPos", eye.x, eye.y, eye.z);
        p.set("uFogColor", env.fogColor.r, env.fogColor.g, env.fogColor.b);
        p.set("uFog", fogMode, fogStart, fogEnd, fogDensity);
        p.setMatrix("uShadowMatrix", shadowMatrix.data());
        p.set("uShadowTexel", useShadows ? 1.f / float(shadow_.width()) : 0.f);
        p.set("uShadowTaps", float(quality_.shadowTaps));
        p.set("uTex", SurfaceUnit);
        p.set("uTexGround", GroundUnit);
        p.set("uTexRock", RockUnit);
        p.set("uShadowMap", ShadowUnit);
        p.set("uNormals", NormalsUnit);
        p.set("uClouds", CloudsUnit);
        p.set("uTime", time);
        p.set("uSkyTop", env.skyTop.r, env.skyTop.g, env.skyTop.b);
        p.set("uSkyHorizon", env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
    };
    if (useShadows) {
        gl.ActiveTexture(GL_TEXTURE0 + ShadowUnit);
        gl.BindTexture(GL_TEXTURE_2D, shadow_.depthTexture());
    }

    // Solids, near to far so the depth test saves the most work.
    gl.Enable(GL_DEPTH_TEST);
    // LEQUAL lets something drawn exactly at the far plane pass against the cleared depth of 1,
    // which LESS would reject.
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // GL takes counter-clockwise faces as the front by default. These meshes reach the screen
    // clockwise, so the default would cull the side of the ground that is seen.
    gl.FrontFace(GL_CW);
    auto nearFirst = [](const Item& a, const Item& b) { return a.distance < b.distance; };
    std::sort(opaque_.begin(), opaque_.end(), nearFirst);
    std::sort(terrainItems_.begin(), terrainItems_.end(), nearFirst);
    const Program& solid = useShadows ? litShadowed_ : lit_;
    frameUniforms(solid);
    // Planes and other open shapes are seen from both sides.
    gl.Disable(GL_CULL_FACE);
    drawItems(opaque_, solid, false);
    // Let the software renderers start on what is queued while the ground is queued.
    gl.Flush();
    gl.Enable(GL_CULL_FACE);
    // The ground comes after the solids, so the depth test can reject the parts of it that they
    // hide.
    if (!terrainItems_.empty()) {
        const Program& tp = useShadows ? terrainShadowed_ : terrain_;
        frameUniforms(tp);
        drawItems(terrainItems_, tp, true);
    }

    // The sky fills what the solids left.
    if (camera->clearMode == CameraClear::Sky) {
        gl.Disable(GL_CULL_FACE);
        // The sky must not write depth, or the see-through things drawn next would be tested
        // against it.
        gl.DepthMask(GL_FALSE);
        sky_.use();
        const Mat4 inv = viewProj.inverse();
        sky_.setMatrix("uInvViewProj", inv.data());
        sky_.set("uCameraPos", eye.x, eye.y, eye.z);
        sky_.set("uSkyTop", env.skyTop.r, env.skyTop.g, env.skyTop.b);
        sky_.set("uSkyHorizon", env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
        sky_.set("uSkyGround", env.skyGround.r, env.skyGround.g, env.skyGround.b);
        sky_.set("uFogColor", env.fogColor.r, env.fogColor.g, env.fogColor.b);
        sky_.set("uSunDir", sunDir.x, sunDir.y, sunDir.z);
        sky_.set("uSunColor", sunColor.x, sunColor.y, sunColor.z);
        sky_.set("uCloudiness", quality_.clouds ? std::clamp(env.clouds, 0.f, 1.f) : 0.f);
        // shadowTaps serves here as a mark of the highest quality: only level 2 has more than one,
        // so only there do the clouds get their detail.
        sky_.set("uCloudDetail", quality_.shadowTaps > 1 ? 1.f : 0.f);
        sky_.set("uTime", time);
        sky_.set("uClouds", CloudsUnit);
        clouds_.bind(CloudsUnit);
        fullScreen_.draw();
        ++stats_.drawCalls;
    }

    // See-through things, far to near.
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a puff of alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solids hide what lies behind them, but see-through things do not
    // cut holes in one another.
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    if (!blobs_.empty()) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        // A negative offset pulls the blobs towards the camera, so they win over the ground they
        // lie on and do not flicker against it.
        gl.PolygonOffset(-2.f, -4.f);
        frameUniforms(blob_);
        blob_.set("uStrength", 0.6f);
        for (const Blob& b : blobs_) {
            blob_.setMatrix("uModel", b.model.data());
            blob_.setMatrix("uNormalMatrix", normalMatrix(b.model).data());
            blobQuad_.draw();
            ++stats_.drawCalls;
        }
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
    // Blending depends on order: a nearer surface has to be mixed over the farther one already
    // drawn.
    auto farFirst = [](const Item& a, const Item& b) { return a.distance > b.distance; };
    if (!water_items_.empty()) {
        std::sort(water_items_.begin(), water_items_.end(), farFirst);
        const Program& wp = useShadows ? waterShadowed_ : water_;
        frameUniforms(wp);
        waterNormals_.bind(NormalsUnit);
        for (const Item& it : water_items_) {
            wp.setMatrix("uModel", it.model.data());
            wp.setMatrix("uNormalMatrix", normalMatrix(it.model).data());
            wp.set("uScale", it.scale.x, it.scale.y, it.scale.z);
            // Water tinted by its material; a plain white one gets a river's blue-green.
            Color c = it.color;
            if (c.r > 0.95f && c.g > 0.95f && c.b > 0.95f)
                c = {0.1f, 0.36f, 0.42f, c.a};
            // The cap lets at least 15% of what lies beneath show through, even when the material
            // is opaque.
            wp.set("uColor", c.r, c.g, c.b, std::min(c.a, 0.85f));
            it.mesh->draw();
            ++stats_.drawCalls;
        }
    }
    if (!transparent_.empty()) {
        std::sort(transparent_.begin(), transparent_.end(), farFirst);
        // Makes the solids' program current again after the blobs and the water.
        frameUniforms(solid);
        drawItems(transparent_, solid, false);
    }

    // Particles: blended puffs, then glowing flames added on top.
    MeshData blended, additive;
    particleField_.buildQuads(right, up, eye, blended, additive);
    stats_.particles = particleField_.particleCount();
    if (!blended.empty() || !additive.empty()) {
        particles_.use();
        particles_.setMatrix("uViewProj", viewProj.data());
        particles_.set("uCameraPos", eye.x, eye.y, eye.z);
        particles_.set("uFogColor", env.fogColor.r, env.fogColor.g, env.fogColor.b);
        particles_.set("uFog", fogMode, fogStart, fogEnd, fogDensity);
        if (!blended.empty()) {
            particleBlend_.update(blended);
            particleBlend_.draw();
            ++stats_.drawCalls;
        }
        if (!additive.empty()) {
            // Adding gives the same sum in any order, so the flames need no sorting among
            // themselves.
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
            particleAdd_.update(additive);
            particleAdd_.draw();
            ++stats_.drawCalls;
        }
    }
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    // An element buffer bound later would otherwise be recorded in the vertex array of the mesh
    // drawn last.
    gl.BindVertexArray(0);

    // Until present has run, an offscreen picture is not in the window. Its copy covers the whole
    // window, so anything to appear on top has to be drawn after it.
    presentPending_ = offscreen;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
}

}  // namespace mudlark::platform::window
