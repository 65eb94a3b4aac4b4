// Fonts for the user interface: a TrueType font baked once into a coverage atlas with
// stb_truetype, and text laid out in canvas units (wrapped at spaces, aligned in a rectangle,
// shrunk to fit when it would overflow). No GL here; the atlas is uploaded by the UI renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace mudlark::platform::window {

struct Glyph {
    // Quad relative to the pen on the baseline, in atlas pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Bakes ASCII, Latin-1 and a few symbols (euro, dashes, quotes, bullet, ellipsis, arrows,
    // check mark, star) at `pixelHeight` pixels per em. False with a reason when the file is
    // missing or is not a font.
    bool load(const std::string& path, float pixelHeight, std::string& error);
    // The same glyph metrics without the atlas (no pixels, no texture coordinates): enough to
    // lay text out, in a fraction of the time baking takes.
    bool loadMetrics(const std::string& path, float pixelHeight, std::string& error);

    const Glyph* glyph(uint32_t codepoint) const;  // '?' for a codepoint not baked
    float kerning(uint32_t a, uint32_t b) const;   // atlas pixels
    float emPixels() const { return em_; }
    float ascent() const { return ascent_; }    // atlas pixels above the baseline
    float descent() const { return descent_; }  // below (positive)
    float capHeight() const { return cap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Frees the atlas's pixels once they have been uploaded; the metrics stay.
    void releasePixels() { std::vector<uint8_t>().swap(pixels_); }

private:
    bool open(const std::string& path, float pixelHeight, std::string& error);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float em_ = 0, ascent_ = 0, descent_ = 0, cap_ = 0, scale_ = 0;
};

// One glyph placed on the canvas.
struct PlacedGlyph {
    Rect rect;  // canvas units
    float u0, v0, u1, v1;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    float scale = 1;    // how much the text was shrunk to fit (1 = not at all)
    bool fits = false;  // the whole block fits the rectangle at `scale` (false: it overflows)
    Rect bounds;        // of the laid-out lines, capital tops to descenders
};

// Decodes UTF-8 (bad bytes read as U+FFFD).
std::vector<uint32_t> decodeUtf8(std::string_view text);

// Lays `text` out in `rect` (canvas units): `fontSize` is the height of a capital letter;
// lines wrap at spaces to the rectangle's width and break at '\n'; the block is aligned as
// `alignment` says and shrunk (to at most half) when it would not fit. A block fits when its
// widest line and its whole height (the line steps plus the last line's ascent and descent,
// not only a capital's height) are inside the rectangle.
TextLayout layoutText(const FontAtlas& font, std::string_view text, float fontSize,
                      const Rect& rect, TextAlignment alignment);

}  // namespace mudlark::platform::window
