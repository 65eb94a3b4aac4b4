// Draws the user interface: every canvas of the scene in the UI service's draw order (images,
// sprites, fills, sliders, labels, buttons in their normal, hovered, pressed and disabled looks),
// then the backend's own overlays on top, at the window's full resolution.
//
// Canvas units map to pixels with the UI service's ScreenMapping, the same mapping that turns
// pointer positions into canvas units, so what is drawn is what is clicked. Sprites named by an
// Image's `sprite` are read from assets/pictures/NAME.png (or .jpg) once and kept; a missing one
// is logged once and drawn as its colour. Plain panels get softly rounded corners unless they
// touch the screen's edge; buttons also get a faint shadow and a light top-to-bottom shading.
// The button with the keyboard and pad focus gets a bright frame (while those are in use), and
// the driving tiles are drawn small and faint then.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/pictures/Picture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Font.h"
#include "platform/window/GlResources.h"
#include "platform/window/StartupAssets.h"

namespace mudlark::platform {
class Engine;
class GameObject;
}  // namespace mudlark::platform

namespace mudlark::platform::window {

class UiRenderer {
public:
    explicit UiRenderer(const GlApi& gl);
    ~UiRenderer();

    // The program; the fonts come from `fonts` when first needed. False with a reason when the
    // program does not build (without the fonts it draws everything but the labels).
    bool init(std::string& error, std::future<UiFonts> fonts);

    // Starts a frame over framebuffer 0 with `mapping` (pixels <-> canvas units).
    void begin(const ScreenMapping& mapping);
    // Queues the scene's canvases.
    void drawCanvases(Engine& engine);
    // Draws everything queued.
    void end();

    // Drawing in canvas units, for the overlays.
    void rect(const Rect& r, Color color, float radius = 0, float softness = 0);
    // A vertical gradient from `top` to `bottom`.
    void gradientRect(const Rect& r, Color top, Color bottom, float radius = 0);
    void text(std::string_view text, float fontSize, const Rect& r, TextAlignment alignment,
              Color color, bool bold = true, bool shadow = false);
    void picture(const Rect& r, const Sprite& sprite, Color tint, float u0 = 0, float v0 = 0,
                 float u1 = 1, float v1 = 1);
    const ScreenMapping& mapping() const { return mapping_; }
    Vec2 canvasSize() const { return mapping_.canvasSize; }

private:
    struct UiVertex {
        float x, y;            // pixels, top-left origin
        float lx, ly, hw, hh;  // pixel offset from the rectangle's centre, half size
        float u, v;
        uint8_t r, g, b, a;
        float radius, mode, soft;  // corner radius (px), 1 for glyphs, edge softness (px)
    };
    struct Batch {
        GLuint texture;
        size_t first, count;
    };
    struct SpriteTexture {
        Texture texture;
        std::weak_ptr<const Picture> source;  // for pictures made while the game runs
        bool missing = false;
    };

    void quad(const Rect& r, Color top, Color bottom, float u0, float v0, float u1, float v1,
              GLuint texture, float radius, float mode, float soft);
    const Texture* spriteTexture(const std::string& name);
    const Texture* pictureTexture(const std::shared_ptr<const Picture>& picture);
    // `hovered`: the object whose button the pointer is over, or null.
    void drawObject(Engine& engine, const UiSystem::Widget& widget, const GameObject* hovered);
    // The driving tile (a HoldButton with keys) that `object` is or labels, or null.
    static GameObject* drivingTile(GameObject& object);
    // A frame round the button with the keyboard and pad focus.
    void focusFrame(const Rect& around);

    static constexpr float TileShrink = 0.55f, TileFade = 0.35f;

    const GlApi& gl;
    Program program_;
    Texture white_;
    void takeFonts();

    std::future<UiFonts> pendingFonts_;
    std::unique_ptr<FontAtlas> bold_, regular_;
    bool fontsMissing_ = false;
    Texture boldTexture_, regularTexture_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t vboBytes_ = 0, iboBytes_ = 0;
    ScreenMapping mapping_;
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::unordered_map<std::string, SpriteTexture> sprites_;
    std::unordered_map<const Picture*, SpriteTexture> pictures_;
};

}  // namespace mudlark::platform::window
