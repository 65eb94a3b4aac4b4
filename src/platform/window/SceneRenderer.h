// Draws the 3D world of the engine's scene: the sky, lit solids and terrain with sun shadows,
// water, vehicles and particles, seen through the scene's drawing camera.
//
// Quality levels (AppServices::qualityLevel, applied when it changes):
//   Low     render scale 0.7, no shadow map (soft blobs under vehicles), 260 m, a clear sky
//   Medium  render scale 0.75, crisp shadows from a 1024 map over 70 m, 380 m, clouds
//   High    full resolution, soft shadows from a 2048 map over 110 m, 800 m, detailed clouds
// Far terrain is drawn in less detail, solids and vehicles small on screen from coarse meshes
// (which also cast every shadow), and solids smaller than a couple of pixels not at all.
// The world is drawn into an offscreen target at the render scale and stretched onto the window;
// the user interface is drawn afterwards at full resolution. A driver that refuses multisampling
// or depth textures loses those features, never the picture.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VehicleVisual.h"
#include "platform/window/GlResources.h"
#include "platform/window/Particles.h"
#include "platform/window/RenderMath.h"
#include "platform/window/StartupAssets.h"
#include "platform/window/VehicleModel.h"

namespace mudlark::platform {
class Engine;
class GameObject;
class Terrain;
class PropVisual;
class Camera;
class Light;
class Environment;
class ParticleEmitter;
}  // namespace mudlark::platform

namespace mudlark::platform::window {

struct QualitySettings {
    float renderScale = 1;
    int shadowMapSize = 0;  // 0: no shadow map
    float shadowRange = 0;  // metres covered in front of the camera
    int shadowTaps = 1;
    float drawDistance = 500;
    int msaa = 0;
    bool clouds = true;
};
QualitySettings qualitySettings(int level);

class SceneRenderer {
public:
    explicit SceneRenderer(const GlApi& gl);
    ~SceneRenderer();

    // Programs and built-in meshes; the surface textures come from `pictures` when the first
    // world is drawn. False with the reason when a program does not build (the window then draws
    // the user interface only).
    bool init(std::string& error, std::future<SurfacePictures> pictures);
    void setQuality(int level);
    int qualityLevel() const { return level_; }
    const QualitySettings& quality() const { return quality_; }

    // Draws the world for framebuffer 0, `width` x `height` pixels. When it is drawn offscreen
    // (a render scale below 1), `present` then stretches it onto framebuffer 0: work between the
    // two that needs nothing drawn (building the interface's quads) runs while a software
    // renderer is still filling the world, since stretching it waits for the whole picture.
    void draw(Engine& engine, int width, int height);
    void present(int width, int height);

    struct Stats {
        int drawCalls = 0;
        int solids = 0;
        int culled = 0;
        size_t particles = 0;
        bool hadCamera = false;
        std::vector<DrawnVehicle> vehicles;  // the vehicles drawn (not culled)
    };
    const Stats& stats() const { return stats_; }

private:
    struct Item {
        const GpuMesh* mesh = nullptr;
        const GpuMesh* shadowMesh = nullptr;  // the coarse mesh the shadow pass draws; null: mesh
        Mat4 model;
        Vec3 scale{1, 1, 1};
        Color color;
        Color accent;
        SurfaceTexture texture = SurfaceTexture::None;
        float texScale = 0.25f;
        float gloss = 0;
        bool emissive = false;
        bool castShadow = true;
        bool terrain = false;
        Vec3 centre;
        float radius = 1;
        float distance = 0;
    };
    struct TerrainChunk {
        std::array<GpuMesh, 3> lods;  // every sample, every 2nd, every 4th
        Vec3 centre;                  // local
        float radius = 1;
    };
    struct TerrainCache {
        Ref<Terrain> terrain;
        uint64_t signature = 0;
        std::vector<TerrainChunk> chunks;
        bool used = false;
    };
    struct VehicleCache {
        GpuMesh body, lamps, coarseBody;
        std::array<Vec3, 4> wheelCentres;
        std::array<float, 4> wheelRadius;
        float wheelWidth = 0.3f;
        float extent = 3;
    };
    struct VehicleMotion {
        Ref<VehicleVisual> visual;
        Vec3 lastPosition;
        float spin = 0;  // degrees
        bool seen = false;
    };

    // An active object with a component of a kind the drawing reads: its first of each kind
    // (enabled or not) and all its particle emitters.
    struct Drawn {
        GameObject* object = nullptr;
        MeshRenderer* mesh = nullptr;
        VehicleVisual* vehicle = nullptr;
        PropVisual* prop = nullptr;
        Camera* camera = nullptr;
        Light* light = nullptr;
        Environment* environment = nullptr;
        size_t firstEmitter = 0, emitterCount = 0;  // in drawnEmitters_
    };
    // The drawn objects in scene order, kept between frames and gathered again only after the
    // engine's object tree changes.
    const std::vector<Drawn>& drawnObjects(const Engine& engine);

    void collect(Engine& engine, Vec3 cameraPos, const Frustum& frustum, float drawDistance);
    void addShape(GameObject& object, const MeshRenderer& mr, const Mat4& model, Vec3 scale,
                  Vec3 cameraPos, const Frustum& frustum, float drawDistance);
    void addTerrain(GameObject& object, const MeshRenderer& mr, const Mat4& model, Vec3 cameraPos,
                    const Frustum& frustum, float drawDistance);
    void addVehicle(GameObject& object, VehicleVisual& visual, const Mat4& model, Vec3 cameraPos,
                    const Frustum& frustum, float drawDistance, float dt);
    void addProp(GameObject& object, const PropVisual& prop, const Mat4& model, Vec3 cameraPos,
                 const Frustum& frustum, float drawDistance);
    TerrainCache& terrainCache(const Terrain& terrain);
    VehicleCache& vehicleCache(const VehicleShape& shape);
    Mat4 renderMatrix(GameObject& object);
    void ensureTargets(int width, int height);
    void takePictures();
    void drawShadowMap(const Mat4& lightViewProj);
    void drawItems(const std::vector<Item>& items, const Program& program, bool terrain);
    void bindSurface(const Program& p, SurfaceTexture texture, bool terrain) const;

    const GlApi& gl;
    int level_ = -1;
    QualitySettings quality_;
    bool ready_ = false;

    Program lit_, litShadowed_, terrain_, terrainShadowed_, water_, waterShadowed_, depth_, sky_,
        particles_, blob_;
    std::array<GpuMesh, size_t(MeshShape::Terrain)> shapes_;
    // Coarse meshes of the shapes for small views and shadows; empty: the shape has none.
    std::array<GpuMesh, size_t(MeshShape::Terrain)> coarseShapes_;
    std::array<Vec3, size_t(MeshShape::Terrain)> shapeCentre_;
    std::array<Vec3, size_t(MeshShape::Terrain)> shapeHalf_;
    GpuMesh fullScreen_, wheel_, coarseWheel_, blobQuad_, particleBlend_, particleAdd_;
    std::future<SurfacePictures> pendingPictures_;
    std::array<Texture, 8> surfaces_;
    Texture waterNormals_, clouds_;

    RenderTarget scene_, resolve_, shadow_;
    bool presentPending_ = false;
    bool shadowsSupported_ = true;
    bool msaaSupported_ = true;

    std::unordered_map<const Terrain*, TerrainCache> terrains_;
    std::unordered_map<std::string, std::unique_ptr<VehicleCache>> vehicles_;
    std::unordered_map<const VehicleVisual*, VehicleMotion> motion_;
    std::unordered_map<const GameObject*, Mat4> matrices_;
    ParticleField particleField_;
    std::vector<ParticleField::EmitterPose> emitterPoses_;
    const Engine* drawnEngine_ = nullptr;
    uint64_t drawnVersion_ = 0;
    std::vector<Drawn> drawn_;
    std::vector<ParticleEmitter*> drawnEmitters_;

    // This frame's lists.
    std::vector<Item> opaque_, terrainItems_, water_items_, transparent_;
    struct Blob {
        Mat4 model;
    };
    std::vector<Blob> blobs_;
    Stats stats_;
};

}  // namespace mudlark::platform::window
