/*
 * Reads a TrueType font, turns a fixed set of characters into glyph metrics and, for load(), a
 * packed coverage bitmap, then breaks, scales and places text with those metrics. Both loaders go
 * through open(), which checks the file and sets the scale and vertical metrics that the later
 * steps rely on. layoutText() decodes UTF-8, wraps words in atlas pixels, settles on a shrink
 * factor and only then converts to canvas units. The font's bytes stay in memory after loading,
 * because stb_truetype reads kerning from them on demand.
 */
#include "platform/window/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace mudlark::platform::window {

namespace {

// Far above any interface font (DejaVu Sans is some 700 KB): a bigger file is refused unread.
constexpr std::streamoff MaxFontBytes = 32 << 20;

// stb_truetype trusts the file it is given and reads wherever its table directory points. This
// checks that directory first: a font's header (or a collection's, for its first font), and
// every table inside the file. Any file that is not a font fails here instead of crashing.
bool tableDirectoryFits(const std::vector<unsigned char>& f) {
    // Font files are big-endian. These readers do no bounds check of their own, so each call below
    // comes after a test that its bytes are inside the file.
    auto u16 = [&](size_t at) { return uint32_t(f[at]) << 8 | uint32_t(f[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t base = 0;
    if (f.size() >= 16 && u32(0) == 0x74746366u)  // "ttcf": the first font of the collection
        base = u32(12);
    // The first comparison must come first: with base beyond the end, the unsigned subtraction
    // would wrap to a huge number and pass. The 12 bytes are the header in front of the table
    // records.
    if (base > f.size() || f.size() - base < 12)
        return false;
    const uint32_t version = u32(base);
    // TrueType 1.0, Apple's "true" and "typ1", and CFF's "OTTO".
    if (version != 0x00010000u && version != 0x74727565u && version != 0x74797031u &&
        version != 0x4F54544Fu)
        return false;
    const size_t tables = u16(base + 4);
    // Dividing the remaining bytes by the 16 of a record keeps the loop's reads inside the file:
    // 100 bytes after the header hold 6 whole records, so a count of 7 is refused.
    if (tables == 0 || (f.size() - base - 12) / 16 < tables)
        return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = base + 12 + 16 * i;
        // Offsets count from the start of the file, even in a collection, so base is not added.
        // The sum is taken in 64 bits because two large 32-bit values would wrap to a small one
        // and pass.
        const uint64_t offset = u32(record + 8), length = u32(record + 12);
        if (offset + length > f.size())
            return false;
    }
    return true;
}

}  // namespace

// info keeps a pointer into file's buffer, so the bytes must stay allocated and must not be
// resized while info is in use.
struct FontAtlas::Impl {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
};

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}
FontAtlas::~FontAtlas() = default;

// Shared first half of load() and loadMetrics(): reads the whole file, checks it, then derives the
// metrics in atlas pixels. Glyphs and pixels are left to the caller. On failure error holds the
// reason.
bool FontAtlas::open(const std::string& path, float pixelHeight, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no font at " + path;
        return false;
    }
    // Read at its size: grown a byte at a time, the buffer would keep up to twice the file.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || size > MaxFontBytes) {
        error = path + " is not a font of a sensible size";
        return false;
    }
    impl_->file.resize(size_t(size));
    if (!in.read(reinterpret_cast<char*>(impl_->file.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    // The order matters: the directory check runs before stb_truetype follows any offset in the
    // file. Index 0 picks the first font of a collection.
    if (!tableDirectoryFits(impl_->file) ||
        !stbtt_InitFont(&impl_->info, impl_->file.data(),
                        stbtt_GetFontOffsetForIndex(impl_->file.data(), 0))) {
        error = path + " is not a TrueType font";
        return false;
    }
    em_ = pixelHeight;
    // Maps font units to atlas pixels by the em square: with 2048 units per em and a pixelHeight
    // of 64 the scale is 1/32, so an ascender of 1900 units becomes 59.4 pixels.
    scale_ = stbtt_ScaleForMappingEmToPixels(&impl_->info, pixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    ascent_ = float(asc) * scale_;
    // stb_truetype gives the descender as a negative number below the baseline; it is negated so
    // that descent() is a positive distance.
    descent_ = float(-desc) * scale_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The top of 'H' serves as the capital height, which layoutText() divides by to size text.
    // Without an outline for 'H', three quarters of the ascent stands in.
    if (stbtt_GetCodepointBox(&impl_->info, 'H', &x0, &y0, &x1, &y1))
        cap_ = float(y1) * scale_;
    else
        cap_ = ascent_ * 0.75f;
    return true;
}

namespace {

// The one list both loaders walk, so that measuring with loadMetrics() covers the same characters
// as drawing with load(). The two ranges leave out the control codes, 127 to 159 among them.
std::vector<uint32_t> bakedCodepoints() {
    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c)
        codepoints.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        codepoints.push_back(c);
    for (uint32_t c :
         {0x20ACu, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x2190u,
          0x2191u, 0x2192u, 0x2193u, 0x2713u, 0x2605u, 0x25B6u, 0x2715u, 0xFFFDu})
        codepoints.push_back(c);
    return codepoints;
}

}  // namespace

bool FontAtlas::loadMetrics(const std::string& path, float pixelHeight, std::string& error) {
    if (!open(path, pixelHeight, error))
        return false;
    glyphs_.clear();
    for (uint32_t cp : bakedCodepoints()) {
        // Index 0 means the font has no glyph for this codepoint. It gets no entry, so glyph()
        // answers with '?' instead.
        const int index = stbtt_FindGlyphIndex(&impl_->info, int(cp));
        if (index == 0)
            continue;
        int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &bearing);
        stbtt_GetGlyphBox(&impl_->info, index, &x0, &y0, &x1, &y1);
        Glyph g;
        g.x0 = float(x0) * scale_;
        g.x1 = float(x1) * scale_;
        g.y0 = float(y0) * scale_;
        g.y1 = float(y1) * scale_;
        g.advance = float(advance) * scale_;
        glyphs_[cp] = g;
    }
    return true;
}

bool FontAtlas::load(const std::string& path, float pixelHeight, std::string& error) {
    if (!open(path, pixelHeight, error))
        return false;
    const std::vector<uint32_t> codepoints = bakedCodepoints();

    // Pack into a square atlas, growing until everything fits.
    for (int size = 512; size <= 4096; size *= 2) {
        // Each attempt starts from a fresh, zeroed bitmap, so nothing of a smaller failed packing
        // is left in it.
        std::vector<uint8_t> pixels(size_t(size) * size_t(size), 0);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows. The 3 pixels of padding keep linear filtering from
        // picking up a neighbouring glyph's edge.
        if (!stbtt_PackBegin(&pc, pixels.data(), size, size, 0, 3, nullptr))
            continue;
        std::vector<int> cps(codepoints.begin(), codepoints.end());
        std::vector<stbtt_packedchar> packed(cps.size());
        stbtt_pack_range range{};
        // The macro negates the size, which tells stb_truetype to measure by the em instead of by
        // ascent minus descent. Without it the baked glyphs would not match the metrics from
        // open().
        range.font_size = STBTT_POINT_SIZE(pixelHeight);  // em size, like scale_
        range.array_of_unicode_codepoints = cps.data();
        range.num_chars = int(cps.size());
        range.chardata_for_range = packed.data();
        const int ok = stbtt_PackFontRanges(&pc, impl_->file.data(), 0, &range, 1);
        stbtt_PackEnd(&pc);
        // The sizes tried are 512, 1024, 2048 and 4096. At the last one a partial packing is
        // accepted, and the loop below drops the characters that found no room.
        if (!ok && size < 4096)
            continue;
        glyphs_.clear();
        for (size_t i = 0; i < cps.size(); ++i) {
            const stbtt_packedchar& p = packed[i];
            // An entry that was not packed is still all zero. The advance is part of the test so
            // that a character with no ink but a width, such as a space, is kept.
            if (p.x1 == 0 && p.y1 == 0 && p.xadvance == 0)
                continue;
            Glyph g;
            g.x0 = p.xoff;
            g.x1 = p.xoff2;
            // stb_truetype's offsets grow downwards while Glyph's y grows upwards, so signs flip
            // and the ends swap: yoff -40 and yoff2 5 give y0 = -5 and y1 = 40.
            g.y0 = -p.yoff2;  // y up
            g.y1 = -p.yoff;
            g.u0 = float(p.x0) / float(size);
            g.u1 = float(p.x1) / float(size);
            g.v0 = float(p.y1) / float(size);  // bottom of the glyph
            g.v1 = float(p.y0) / float(size);
            g.advance = p.xadvance;
            glyphs_[uint32_t(cps[i])] = g;
        }
        pixels_ = std::move(pixels);
        width_ = height_ = size;
        return true;
    }
    error = "the glyphs of " + path + " do not fit an atlas";
    return false;
}

// The result points into glyphs_, which a later load() or loadMetrics() clears, so it must not be
// kept across one. It is null when neither the character nor '?' has an entry.
const Glyph* FontAtlas::glyph(uint32_t codepoint) const {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end())
        return &it->second;
    if (auto it = glyphs_.find('?'); it != glyphs_.end())
        return &it->second;
    return nullptr;
}

float FontAtlas::kerning(uint32_t a, uint32_t b) const {
    // Before a font has been opened info is all zero and has no data to read, so the answer is no
    // kerning.
    if (!impl_->file.size())
        return 0;
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * scale_;
}

// The lead byte gives the length, and each following byte adds six bits: E2 82 AC goes from 0x2 to
// 0x82 to 0x20AC, the euro sign. Since no character takes less than a byte, the reserved size is
// enough.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = uint8_t(s[i + size_t(k)]);
            if ((cc >> 6) != 2)
                ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only the lead byte is skipped, so the bytes behind it are read
        // again: E2 41 42 gives U+FFFD, 'A', 'B' and loses no letters.
        i += ok ? size_t(len) : 1;
    }
    return out;
}

namespace {

// While wrap() builds a line, width includes its trailing spaces; wrap() takes them off both
// members before returning.
struct Line {
    std::vector<uint32_t> cps;
    float width = 0;  // atlas pixels
};

// Kerning is added only between two characters inside [from, to), so a word measures the same
// wherever it lands in a line.
float wordWidth(const FontAtlas& font, const std::vector<uint32_t>& cps, size_t from, size_t to) {
    float w = 0;
    for (size_t i = from; i < to; ++i) {
        if (const Glyph* g = font.glyph(cps[i]))
            w += g->advance;
        if (i + 1 < to)
            w += font.kerning(cps[i], cps[i + 1]);
    }
    return w;
}

// Greedy wrapping: each word goes on the current line unless it would pass maxWidth. A word wider
// than maxWidth gets a line of its own and sticks out, which layoutText() then sees as not
// fitting.
std::vector<Line> wrap(const FontAtlas& font, const std::vector<uint32_t>& cps, float maxWidth) {
    // There is at least one line from the start, so layoutText() can compute lines.size() - 1
    // without wrapping below zero.
    std::vector<Line> lines(1);
    const float space = font.glyph(' ') ? font.glyph(' ')->advance : font.emPixels() * 0.3f;
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        if (cps[i] == ' ') {
            // Spaces at the start of a line are dropped, so a wrapped or centred line is not
            // pushed sideways by them.
            if (!lines.back().cps.empty()) {
                lines.back().cps.push_back(' ');
                lines.back().width += space;
            }
            ++i;
            continue;
        }
        size_t j = i;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n')
            ++j;
        const float w = wordWidth(font, cps, i, j);
        Line& line = lines.back();
        // Trailing spaces do not count against the width.
        float trimmed = line.width;
        size_t trailing = 0;
        while (trailing < line.cps.size() && line.cps[line.cps.size() - 1 - trailing] == ' ') {
            trimmed -= space;
            ++trailing;
        }
        // With words of 20, a space of 5 and maxWidth 40, the second word would reach 45, so it
        // moves down and the first line is cut back to 20.
        if (!line.cps.empty() && trimmed > 0 && line.width + w > maxWidth) {
            line.cps.resize(line.cps.size() - trailing);
            line.width = trimmed;
            lines.emplace_back();
        }
        // Fetched again because emplace_back() may have moved the vector's storage, which leaves
        // the reference line dangling.
        Line& target = lines.back();
        target.cps.insert(target.cps.end(), cps.begin() + long(i), cps.begin() + long(j));
        target.width += w;
        i = j;
    }
    for (Line& l : lines)
        while (!l.cps.empty() && l.cps.back() == ' ') {
            l.cps.pop_back();
            l.width -= space;
        }
    return lines;
}

}  // namespace

// Chooses lines and a shrink factor first, then the first baseline, then walks a pen along each
// line. Empty text, a size of zero or less, or a font not yet opened gives the default result: no
// glyphs and fits false.
TextLayout layoutText(const FontAtlas& font, std::string_view text, float fontSize,
                      const Rect& rectIn, TextAlignment alignment) {
    TextLayout out;
    if (text.empty() || fontSize <= 0 || font.capHeight() <= 0)
        return out;
    // A mirrored rectangle (negative size) is laid out in its normal extent.
    Rect rect = rectIn;
    // min moves before the size is negated: min 10 with size -4 becomes min 6 with size 4.
    if (rect.size.x < 0)
        rect.min.x += rect.size.x, rect.size.x = -rect.size.x;
    if (rect.size.y < 0)
        rect.min.y += rect.size.y, rect.size.y = -rect.size.y;
    const std::vector<uint32_t> cps = decodeUtf8(text);
    const float lineFactor = 1.22f;             // line height in ems
    float scale = fontSize / font.capHeight();  // canvas units per atlas pixel
    std::vector<Line> lines;
    float shrink = 1;
    // The whole block, from the first line's ascenders to the last line's descenders.
    auto lineBoxHeight = [&](size_t lineCount) {
        return float(lineCount - 1) * lineFactor * font.emPixels() + font.ascent() + font.descent();
    };
    // A short caption (a few words) that would fit on one line at a little less than its size
    // stays on one line ("MAIN MENU" on a button); anything else wraps to the width, and shrinks
    // only when even wrapped it would not fit, so the sentences of one panel wrap alike.
    constexpr long ShortCaptionWords = 3;
    auto measure = [&](const std::vector<Line>& ls, float s, float& widest, float& height) {
        widest = 0;
        for (const Line& l : ls)
            widest = std::max(widest, l.width);
        widest *= s;
        height = lineBoxHeight(ls.size()) * s;
    };
    const bool oneLine = std::find(cps.begin(), cps.end(), uint32_t('\n')) == cps.end() &&
                         std::count(cps.begin(), cps.end(), uint32_t(' ')) < ShortCaptionWords;
    bool single = false;
    if (oneLine) {
        std::vector<Line> whole = wrap(font, cps, 1e30f);
        float widest = 0, height = 0;
        measure(whole, scale, widest, height);
        // A caption 110 wide in a rectangle of 100 gets 0.91 and stays on one line; at 130 it
        // would need 0.77 and wraps instead. A fit of exactly 1 is left to the loop below, which
        // keeps it on one line too.
        const float fit = std::min(widest > 0 ? rect.size.x / widest : 1.f, 1.f);
        if (fit < 1.f && fit >= 0.8f && height * fit <= rect.size.y + 0.5f) {
            lines = std::move(whole);
            shrink = fit;
            single = true;
            out.fits = true;
        }
    }
    // The factor runs 1, 0.88, 0.77, 0.68, 0.60, 0.53, 0.5, so the seventh pass ends the loop at
    // the latest. Leaving before shrink changes keeps lines and shrink from the same pass.
    for (int attempt = 0; attempt < 8 && !single; ++attempt) {
        const float s = scale * shrink;
        // Line widths are in atlas pixels, so the rectangle's width is converted to them. Shrunk
        // text therefore has more room and may break elsewhere.
        lines = wrap(font, cps, rect.size.x / s);
        float widest = 0, height = 0;
        measure(lines, s, widest, height);
        out.fits = widest <= rect.size.x + 0.5f && height <= rect.size.y + 0.5f;
        if (out.fits || shrink <= 0.5f)
            break;
        shrink = std::max(0.5f, shrink * 0.88f);
    }
    scale *= shrink;
    out.scale = shrink;
    const float lineStep = lineFactor * font.emPixels() * scale;
    const float cap = font.capHeight() * scale;
    const float blockHeight = float(lines.size() - 1) * lineStep + cap;
    // Relies on TextAlignment running row by row from the top, left to right: value 5 is column 2,
    // row 1, the right side of the middle row.
    const int col = int(alignment) % 3, row = int(alignment) / 3;
    // The first baseline: a capital's top at the rectangle's top, the block centred, or the last
    // baseline a descender above the bottom.
    float firstBaseline;
    const float top = rect.max().y;
    if (row == 0)
        firstBaseline = top - cap;
    else if (row == 1)
        firstBaseline = rect.min.y + (rect.size.y + blockHeight) * 0.5f - cap;
    else
        firstBaseline = rect.min.y + font.descent() * scale * 0.6f + blockHeight - cap;
    float minX = 1e30f, maxX = -1e30f;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float w = line.width * scale;
        float x = col == 0   ? rect.min.x
                  : col == 1 ? rect.min.x + (rect.size.x - w) * 0.5f
                             : rect.max().x - w;
        const float baseline = firstBaseline - float(li) * lineStep;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x + w);
        for (size_t i = 0; i < line.cps.size(); ++i) {
            const Glyph* g = font.glyph(line.cps[i]);
            if (!g)
                continue;
            // A space advances the pen without a quad. It is tested by name because glyph(' ') may
            // have fallen back to '?', which does have ink.
            if (g->x1 > g->x0 && line.cps[i] != ' ') {
                PlacedGlyph p;
                p.rect.min = {x + g->x0 * scale, baseline + g->y0 * scale};
                p.rect.size = {(g->x1 - g->x0) * scale, (g->y1 - g->y0) * scale};
                p.u0 = g->u0, p.v0 = g->v0, p.u1 = g->u1, p.v1 = g->v1;
                out.glyphs.push_back(p);
            }
            x += g->advance * scale;
            if (i + 1 < line.cps.size())
                x += font.kerning(line.cps[i], line.cps[i + 1]) * scale;
        }
    }
    out.bounds.min = {minX,
                      firstBaseline - float(lines.size() - 1) * lineStep - font.descent() * scale};
    out.bounds.size = {maxX - minX, blockHeight + font.descent() * scale};
    return out;
}

}  // namespace mudlark::platform::window
