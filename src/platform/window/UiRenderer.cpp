/*
 * Draws the interface as one stream of textured quads over the finished frame. After init(), a
 * frame runs begin(), then any drawing calls, then end(): begin() stores the screen mapping and
 * empties the lists, the drawing calls reduce to quad(), which appends vertices and batches in
 * paint order, and end() uploads and draws them. drawCanvases() feeds in the widgets, choosing
 * colours from their state. Textures for pictures are made on first use and cached, so drawing
 * calls need the GL context current too.
 */
#include "platform/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/LabelPlacement.h"
#include "platform/window/Shaders.h"

namespace mudlark::platform::window {

namespace {

// Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 gives 255.5, cut to 255.
uint8_t byte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Moves each channel a share t of the way to white, so it cannot pass 1: 0.5 with t = 0.12 gives
// 0.56. Alpha is kept.
Color lighten(Color c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Color darken(Color c, float t) {
    return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a};
}

// The weights add up to 1, so white gives 1 and the result can be compared with a fixed threshold.
float luminance(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

template <class T>
T* enabledOn(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// Replaces the contents of out on success; when the file does not open, out is left as it was.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

UiRenderer::UiRenderer(const GlApi& api) : gl(api) {}

// The GL context must still be current here, since the buffers are deleted through it.
UiRenderer::~UiRenderer() {
    if (vao_)
        gl.DeleteVertexArrays(1, &vao_);
    if (vbo_)
        gl.DeleteBuffers(1, &vbo_);
    if (ibo_)
        gl.DeleteBuffers(1, &ibo_);
}

// The fonts are only stored here, not waited for, so start-up goes on while they bake. A shader
// failure returns before any buffer is made.
bool UiRenderer::init(std::string& error, std::future<UiFonts> fonts) {
    program_ = Program(gl);
    if (!program_.build(shaders::UiVertex, shaders::UiFragment, {}, error)) {
        error = "the interface shader does not build: " + error;
        return false;
    }
    pendingFonts_ = std::move(fonts);
    // One white pixel lets plain rectangles use the same shader and vertex format as pictures: the
    // vertex colour comes through unchanged.
    Picture white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    white_ = Texture::fromPicture(gl, white, {.mipmaps = false, .repeat = false, .linear = false});

    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer binding is recorded in the vertex array, so it must be bound while vao_ is;
    // end() relies on this and binds only vao_ to get it back.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UiVertex);
    auto attrib = [&](GLuint slot, GLint n, GLenum type, bool norm, size_t offset) {
        gl.EnableVertexAttribArray(slot);
        gl.VertexAttribPointer(slot, n, type, norm ? GL_TRUE : GL_FALSE, stride,
                               reinterpret_cast<void*>(offset));
    };
    attrib(PositionSlot, 2, GL_FLOAT, false, offsetof(UiVertex, x));
    // Four floats: the corner's offset from the quad's centre, then the half width and half
    // height, all in pixels as quad() writes them.
    attrib(ShapeSlot, 4, GL_FLOAT, false, offsetof(UiVertex, lx));
    attrib(UvSlot, 2, GL_FLOAT, false, offsetof(UiVertex, u));
    // Normalised, so bytes 0..255 reach the shader as 0..1.
    attrib(ColorSlot, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, r));
    attrib(ExtraSlot, 3, GL_FLOAT, false, offsetof(UiVertex, radius));
    gl.BindVertexArray(0);
    return true;
}

// Does its work once: get() leaves the future invalid, so later frames return at the first test.
// The first frame waits here if the fonts are still baking. One missing face is enough to turn off
// all text.
void UiRenderer::takeFonts() {
    if (!pendingFonts_.valid())
        return;
    UiFonts fonts = pendingFonts_.get();
    if (!fonts.bold || !fonts.regular) {
        // Without the fonts the interface still draws, only without its texts.
        log::error("window: " + fonts.error + "; labels are not drawn (install fonts-dejavu-core)");
        fontsMissing_ = true;
        return;
    }
    bold_ = std::move(fonts.bold);
    regular_ = std::move(fonts.regular);
    boldTexture_ = Texture::fromAlpha(gl, bold_->width(), bold_->height(), bold_->pixels().data(),
                                      {.mipmaps = true, .repeat = false});
    regularTexture_ =
        Texture::fromAlpha(gl, regular_->width(), regular_->height(), regular_->pixels().data(),
                           {.mipmaps = true, .repeat = false});
    // The pixels now live in the textures; the atlases themselves stay, because text() still lays
    // out glyphs with them.
    bold_->releasePixels();
    regular_->releasePixels();
}

void UiRenderer::begin(const ScreenMapping& mapping) {
    takeFonts();
    mapping_ = mapping;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

// Converts a rectangle from canvas units with y upwards to pixels with y downwards. On a
// 1080-pixel-high screen at 1.5 pixels per unit, min.y = 100 and height 40 give a bottom of 1080 -
// 150 = 930 and a top of 1080 - 210 = 870. (u0, v0) belongs to r.min and (u1, v1) to r.max().
void UiRenderer::quad(const Rect& r, Color top, Color bottom, float u0, float v0, float u1,
                      float v1, GLuint texture, float radius, float mode, float soft) {
    const float ppu = mapping_.pixelsPerUnit, H = float(mapping_.screenHeight);
    float x0 = r.min.x * ppu, x1 = r.max().x * ppu;
    float yTop = H - r.max().y * ppu, yBottom = H - r.min.y * ppu;
    // A negative size swaps the edges together with their texture coordinates, so the picture
    // comes out mirrored. The two colours are not swapped: top stays at the upper edge.
    if (x1 < x0)
        std::swap(x0, x1), std::swap(u0, u1);
    if (yBottom < yTop)
        std::swap(yTop, yBottom), std::swap(v0, v1);
    // Soft edges reach out past the rectangle.
    const float grow = soft * ppu;
    const float hw = (x1 - x0) * 0.5f, hh = (yBottom - yTop) * 0.5f;
    const float cx = x0 + hw, cy = yTop + hh;
    const float ex = hw + grow, ey = hh + grow;
    // Extends the texture coordinates by the same margin, so the picture keeps its scale inside
    // the original rectangle: 100 pixels wide, u from 0 to 1 and grow 5 give du = 0.05. An empty
    // side would divide by zero, hence the tests.
    const float du = hw > 0 ? (u1 - u0) / (2 * hw) * grow : 0,
                dv = hh > 0 ? (v1 - v0) / (2 * hh) * grow : 0;
    // Only neighbours in paint order share a batch. Gathering all quads of one texture would save
    // draws but change what covers what.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, indices_.size(), 0});
    const uint32_t base = uint32_t(vertices_.size());
    auto vert = [&](float sx, float sy, Color c, float u, float v) {
        vertices_.push_back(UiVertex{cx + sx * ex, cy + sy * ey, sx * ex, sy * ey, hw, hh, u, v,
                                     byte(c.r), byte(c.g), byte(c.b), byte(c.a), radius * ppu, mode,
                                     grow});
    };
    // The corners go bottom left, bottom right, top right, top left; the index list below cuts the
    // quad along the diagonal from the first to the third.
    vert(-1, 1, bottom, u0 - du, v0 - dv);
    vert(1, 1, bottom, u1 + du, v0 - dv);
    vert(1, -1, top, u1 + du, v1 + dv);
    vert(-1, -1, top, u0 - du, v1 + dv);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batches_.back().count += 6;
}

void UiRenderer::rect(const Rect& r, Color color, float radius, float softness) {
    quad(r, color, color, 0, 0, 1, 1, white_.id(), radius, 0, softness);
}

void UiRenderer::gradientRect(const Rect& r, Color top, Color bottom, float radius) {
    quad(r, top, bottom, 0, 0, 1, 1, white_.id(), radius, 0, 0);
}

// Lays the text out once and uses that layout for both shadow and face. Glyph quads pass mode 1,
// where rectangles and pictures pass 0.
void UiRenderer::text(std::string_view s, float fontSize, const Rect& r, TextAlignment alignment,
                      Color color, bool bold, bool shadow) {
    if (fontsMissing_ || !bold_ || !regular_)
        return;
    const FontAtlas& font = bold ? *bold_ : *regular_;
    const Texture& tex = bold ? boldTexture_ : regularTexture_;
    const TextLayout layout = layoutText(font, s, fontSize, r, alignment);
    // The whole shadow goes in before any letter, so no letter's shadow falls on its neighbour. At
    // size 40 and layout scale 1 it lies 2 units right and 2.8 down.
    if (shadow) {
        const Vec2 off{fontSize * 0.05f * layout.scale, -fontSize * 0.07f * layout.scale};
        const Color sc{0, 0, 0, color.a * 0.4f};
        for (const PlacedGlyph& g : layout.glyphs)
            quad({g.rect.min + off, g.rect.size}, sc, sc, g.u0, g.v0, g.u1, g.v1, tex.id(), 0, 1,
                 0);
    }
    for (const PlacedGlyph& g : layout.glyphs)
        quad(g.rect, color, color, g.u0, g.v0, g.u1, g.v1, tex.id(), 0, 1, 0);
}

void UiRenderer::picture(const Rect& r, const Sprite& sprite, Color tint, float fu0, float fv0,
                         float fu1, float fv1) {
    const Texture* tex = pictureTexture(sprite.picture);
    // Without a usable texture the area is filled with the plain tint.
    if (!tex || sprite.empty()) {
        rect(r, tint);
        return;
    }
    const float W = float(sprite.picture->width), H = float(sprite.picture->height);
    const float u0 = float(sprite.rect.x) / W, u1 = float(sprite.rect.x + sprite.rect.width) / W;
    // Rows count from the top: in a picture 200 high, a sprite at y = 50 with height 100 has vTop
    // = 0.25 and vBottom = 0.75, so fv = 0 picks 0.75.
    const float vTop = float(sprite.rect.y) / H,
                vBottom = float(sprite.rect.y + sprite.rect.height) / H;
    // (fu, fv) pick a part of the sprite, 0..1 from its bottom-left corner.
    quad(r, tint, tint, u0 + (u1 - u0) * fu0, vBottom + (vTop - vBottom) * fv0,
         u0 + (u1 - u0) * fu1, vBottom + (vTop - vBottom) * fv1, tex->id(), 0, 0, 0);
}

// Returns the texture for a named picture, or null if there is none. The name must not be empty,
// as its first character is read; drawObject() checks that before calling.
const Texture* UiRenderer::spriteTexture(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end())
        return it->second.missing ? nullptr : &it->second.texture;
    SpriteTexture& entry = sprites_[name];
    // Marked missing up front, so every early return below leaves the failure cached: the warning
    // appears once and the disk is not searched again each frame.
    entry.missing = true;
    if (name.find("..") != std::string::npos || name.front() == '/') {
        log::warning("window: [" + name + "] a sprite name is a path inside assets/pictures");
        return nullptr;
    }
    const std::string base = std::string(MUDLARK_SOURCE_DIR) + "/assets/pictures/" + name;
    std::vector<uint8_t> bytes;
    std::string path;
    // The name is tried as written first, then with each extension; the first file that opens
    // wins, even if it then fails to decode.
    for (const char* ext : {"", ".png", ".jpg", ".jpeg"})
        if (readFile(base + ext, bytes)) {
            path = base + ext;
            break;
        }
    if (path.empty()) {
        log::warning("window: [assets/pictures/" + name + "] no such picture; drawing its colour");
        return nullptr;
    }
    DecodeResult decoded = decodePicture(bytes);
    if (!decoded.picture) {
        log::warning("window: [" + path + "] " + decoded.error);
        return nullptr;
    }
    entry.texture = Texture::fromPicture(gl, *decoded.picture, {.mipmaps = true, .repeat = false});
    entry.missing = !entry.texture.valid();
    return entry.missing ? nullptr : &entry.texture;
}

// Caches by the picture's address, holding only a weak reference so the cache does not keep
// pictures alive.
const Texture* UiRenderer::pictureTexture(const std::shared_ptr<const Picture>& picture) {
    if (!picture || picture->empty())
        return nullptr;
    auto it = pictures_.find(picture.get());
    // An address alone proves nothing, since a new picture may sit where a freed one was; the
    // entry counts only if its weak reference still leads to this same picture.
    if (it != pictures_.end() && it->second.source.lock() == picture)
        return &it->second.texture;
    // Forget the pictures nobody holds any more (their addresses may be reused).
    std::erase_if(pictures_, [](const auto& p) { return p.second.source.expired(); });
    SpriteTexture& entry = pictures_[picture.get()];
    entry.source = picture;
    entry.texture = Texture::fromPicture(gl, *picture, {.mipmaps = true, .repeat = false});
    return &entry.texture;
}

// Draws one widget in layers: image, then slider, then label, so the caption ends up on top.
// Disabled components are treated as absent.
void UiRenderer::drawObject(Engine& engine, const UiSystem::Widget& w, const GameObject* hovered) {
    auto on = [](auto* c) { return c && c->enabled() ? c : nullptr; };
    auto* image = on(w.image);
    auto* slider = on(w.slider);
    auto* label = on(w.text);
    if (!image && !slider && !label)
        return;
    GameObject& o = *w.object;
    Rect r = canvasRectOf(o);
    // Driving tiles step aside for keyboard and pad players: smaller, towards their corner, and
    // faint; they still work, and come back on the next touch or click.
    float fade = 1.f, shrink = 1.f;
    Vec2 corner;
    if (engine.input().lastDevice() == InputDevice::Keyboard ||
        engine.input().lastDevice() == InputDevice::Gamepad)
        if (GameObject* tile = drivingTile(o)) {
            // The corner comes from the tile's centre, not this widget's, so a caption moves to
            // the same corner as its tile.
            const Vec2 c = canvasRectOf(*tile).center();
            corner = {c.x < mapping_.canvasSize.x * 0.5f ? 0.f : mapping_.canvasSize.x,
                      c.y < mapping_.canvasSize.y * 0.5f ? 0.f : mapping_.canvasSize.y};
            shrink = TileShrink;
            fade = TileFade;
            // Scales about the corner: with a shrink of 0.5 and the corner at x = 1920, an edge at
            // 1720 moves to 1820.
            r = Rect{corner + (r.min - corner) * shrink, r.size * shrink};
        }
    auto* ui = engine.service<UiSystem>();
    auto* button = on(w.button);
    auto* hold = on(w.hold);
    const bool isButton = button || hold;
    bool disabled = false, pressed = false, hover = false;
    if (isButton) {
        // When an object has both components, the Button alone decides whether it is disabled.
        disabled = (button && !button->interactable) || (hold && !hold->interactable && !button);
        pressed = (button && ui && ui->pressedButton(0) == button) || (hold && hold->pressing);
        hover = !disabled && hovered == &o;
    }
    // One state wins, in the order disabled, pressed, hovered; the tile's fade applies in all of
    // them. Disabled squeezes the channels into 0.12..0.92, so black turns dark grey and white
    // dims, and cuts alpha to 55%.
    auto tint = [&](Color c) {
        c.a *= fade;
        if (disabled)
            return Color{c.r * 0.8f + 0.12f, c.g * 0.8f + 0.12f, c.b * 0.8f + 0.12f, c.a * 0.55f};
        if (pressed)
            return darken(c, 0.22f);
        if (hover)
            return lighten(c, 0.12f);
        return c;
    };
    const Vec2 canvas = mapping_.canvasSize;
    const float minSide = std::min(std::fabs(r.size.x), std::fabs(r.size.y));
    // Anything within one unit of the canvas edge gets square corners, since rounding there would
    // let the scene show through at the screen's rim.
    const bool touchesEdge = std::min(r.min.x, r.max().x) <= 1.f ||
                             std::min(r.min.y, r.max().y) <= 1.f ||
                             std::max(r.min.x, r.max().x) >= canvas.x - 1.f ||
                             std::max(r.min.y, r.max().y) >= canvas.y - 1.f;
    if (image) {
        const Color c = tint(image->color);
        // An override sprite beats the name, and the named picture is then not even looked up.
        const Sprite* sprite = !image->overrideSprite.empty() ? &image->overrideSprite : nullptr;
        const Texture* named =
            !sprite && !image->sprite.empty() ? spriteTexture(image->sprite) : nullptr;
        Rect area = r;
        if ((sprite || named) && image->preserveAspect) {
            const float aspect =
                sprite ? float(sprite->rect.width) / float(std::max(1, sprite->rect.height))
                       : float(named->width()) / float(std::max(1, named->height()));
            const float w = std::fabs(r.size.x), h = std::fabs(r.size.y);
            // Largest size of the right shape that fits, centred: a square picture in a 200 x 100
            // area becomes 100 x 100.
            Vec2 fit = w / h > aspect ? Vec2{h * aspect, h} : Vec2{w, w / aspect};
            area = Rect{r.center() - fit * 0.5f, fit};
        }
        const Rect f = image->filledRect(area);
        // The filled part as fractions of the whole area, so a partial fill cuts the picture
        // instead of squeezing it: 50 of 200 units filled from the left shows u from 0 to 0.25.
        const float fu0 = area.size.x != 0 ? (f.min.x - area.min.x) / area.size.x : 0;
        const float fu1 = area.size.x != 0 ? (f.max().x - area.min.x) / area.size.x : 1;
        const float fv0 = area.size.y != 0 ? (f.min.y - area.min.y) / area.size.y : 0;
        const float fv1 = area.size.y != 0 ? (f.max().y - area.min.y) / area.size.y : 1;
        if (f.size.x != 0 && f.size.y != 0 && c.a > 0.001f) {
            if (sprite) {
                picture(f, *sprite, c, fu0, fv0, fu1, fv1);
            } else if (named) {
                // v runs downwards in the texture while fv runs upwards, hence 1 - fv.
                quad(f, c, c, fu0, 1 - fv0, fu1, 1 - fv1, named->id(), 0, 0, 0);
            } else {
                float radius = 0;
                // A button 60 units on its short side gets a radius of 13.2; the cap of 22 is
                // reached at 100.
                if (!touchesEdge && minSide >= 8)
                    radius = isButton ? std::min(minSide * 0.22f, 22.f)
                                      : std::min(minSide * 0.15f, 14.f);
                // Drawn before the face so it stays beneath it. A pressed button loses its shadow
                // and looks pushed in; a faint one gets none, as the shadow would show through.
                if (isButton && !pressed && c.a > 0.3f) {
                    const Rect shadow{{f.min.x - 1, f.min.y - 6}, {f.size.x + 2, f.size.y + 2}};
                    rect(shadow, {0, 0, 0, 0.22f * c.a}, radius + 2, 5);
                }
                if (isButton)
                    gradientRect(f, lighten(c, 0.08f), darken(c, 0.1f), radius);
                else
                    rect(f, c, radius);
            }
        }
    }
    if (slider) {
        const float radius = touchesEdge ? 0 : std::min(minSide * 0.5f, 12.f);
        rect(r, slider->backgroundColor, radius);
        Rect fill = r;
        // Only the width is scaled, so the bar grows from r.min.x; the clamp keeps it inside the
        // background.
        fill.size.x *= std::clamp(slider->normalizedValue(), 0.f, 1.f);
        if (std::fabs(fill.size.x) > 0.5f)
            gradientRect(fill, lighten(slider->fillColor, 0.1f), darken(slider->fillColor, 0.08f),
                         radius);
    }
    if (label && !label->text.empty()) {
        // A stepped-aside tile's caption shrinks with it, towards the same corner.
        LabelPlacement place = placeLabel(o, *label, true);
        // With shrink at 1 the corner cancels out, so ordinary labels stay where they were placed.
        place.area = Rect{corner + (place.area.min - corner) * shrink, place.area.size * shrink};
        place.fontSize *= shrink;
        Color c = label->color;
        c.a *= fade;
        // A caption on a disabled button fades with it.
        for (GameObject* p = o.parent(); p && isButton == false; p = p->parent()) {
            // The nearest enabled Button above settles it, even when it is interactable; the climb
            // otherwise ends at the canvas.
            if (auto* b = enabledOn<Button>(*p)) {
                if (!b->interactable)
                    c.a *= 0.6f;
                break;
            }
            if (p->getComponent<Canvas>())
                break;
        }
        // Only light text gets a shadow, and the size tested is the one after shrinking.
        const bool shadow = luminance(c) > 0.72f && place.fontSize >= 20.f;
        text(label->text, place.fontSize, place.area, label->alignment, c, place.bold, shadow);
    }
}

// Finds the enabled HoldButton with keys that o belongs to, or null. Objects nested deeper than a
// direct child are not matched.
GameObject* UiRenderer::drivingTile(GameObject& o) {
    // The tile itself, or its caption (a direct child).
    for (GameObject* p : {&o, o.parent()})
        if (p)
            if (auto* h = enabledOn<HoldButton>(*p); h && !h->keys.empty())
                return p;
    return nullptr;
}

// Four bars 7 units wide, 10 units clear of the button: 100 x 40 becomes an outer frame of 134 x
// 74. The bars overlap at the corners, which does not show because the colour is opaque.
void UiRenderer::focusFrame(const Rect& around) {
    constexpr float Gap = 10.f, Width = 7.f;
    const Rect outer{around.min - Vec2{Gap + Width, Gap + Width},
                     around.size + Vec2{2 * (Gap + Width), 2 * (Gap + Width)}};
    const Color c{1.f, 0.93f, 0.45f, 1.f};
    rect({outer.min, {outer.size.x, Width}}, c);
    rect({{outer.min.x, outer.max().y - Width}, {outer.size.x, Width}}, c);
    rect({outer.min, {Width, outer.size.y}}, c);
    rect({{outer.max().x - Width, outer.min.y}, {Width, outer.size.y}}, c);
}

void UiRenderer::drawCanvases(Engine& engine) {
    auto* ui = engine.service<UiSystem>();
    if (!ui)
        return;
    const std::optional<Vec2> pointer = engine.input().pointerPosition();
    // Hit testing is left to the UiSystem, so the highlight lands on the object it names as
    // receiver; without a pointer nothing is hovered.
    const GameObject* hovered = pointer ? ui->receiverAt(*pointer) : nullptr;
    for (const UiSystem::Widget& w : ui->widgetsInDrawOrder())
        drawObject(engine, w, hovered);
    // Comes after the widgets so that none of them covers the frame.
    if (auto* focus = engine.service<UiFocus>(); focus && focus->visible())
        if (Button* b = focus->focused())
            focusFrame(canvasRectOf(b->gameObject()));
}

void UiRenderer::end() {
    if (indices_.empty())
        return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, mapping_.screenWidth, mapping_.screenHeight);
    // Paint order alone decides what is on top, so depth plays no part. Culling is off too, so
    // winding does not matter.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: half-transparent over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    program_.use();
    program_.set("uScreen", float(mapping_.screenWidth), float(mapping_.screenHeight));
    program_.set("uTex", 0);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t vb = vertices_.size() * sizeof(UiVertex), ib = indices_.size() * sizeof(uint32_t);
    // Storage grows to twice the need and is kept, so a slowly growing interface rarely
    // reallocates: 6000 bytes reserve 12000. The upload below must fit inside it.
    if (vb > vboBytes_) {
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb * 2), nullptr, GL_DYNAMIC_DRAW);
        vboBytes_ = vb * 2;
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), vertices_.data());
    if (ib > iboBytes_) {
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib * 2), nullptr, GL_DYNAMIC_DRAW);
        iboBytes_ = ib * 2;
    }
    gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), indices_.data());
    gl.ActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        if (!b.count)
            continue;
        gl.BindTexture(GL_TEXTURE_2D, b.texture);
        // GL takes the offset in bytes: a batch starting at index 12 begins at byte 48. Indices
        // count from the frame's first vertex, so no base is added per batch.
        gl.DrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(b.first * sizeof(uint32_t)));
    }
    gl.BindVertexArray(0);
    // Depth writes must come back on, because a depth clear does nothing while they are masked.
    // Depth test and culling stay off, so a later pass that needs them must enable them.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
}

}  // namespace mudlark::platform::window
