// Pictures decoded from PNG or JPEG bytes, PNG encoding, and sprites cut from pictures.
//
// Decoding takes untrusted bytes (downloaded icons): anything that is not a whole PNG or
// JPEG gives no picture and a reason, never a crash, and pictures wider or taller than
// MaxPictureSide, or with more pixels than the caller's limit, are refused before their pixels
// are decoded. Decoding does not log; the
// caller names the source in its own line. Built over stb_image and stb_image_write, which
// stay out of this header. Main thread only (stb keeps its last error in a global).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mudlark::platform {

inline constexpr int MaxPictureSide = 8192;
// Pixels a picture read from outside may have unless its reader asks for fewer: 16 million
// (64 MB of RGBA). The count comes from the header, before anything is decoded.
inline constexpr int64_t MaxPicturePixels = int64_t(4096) * 4096;

// 8-bit RGBA pixels, straight (not premultiplied) alpha, rows from the top down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
};

struct DecodeResult {
    std::optional<Picture> picture;
    std::string error;  // why there is no picture; empty when there is one
};

// Decodes a PNG or JPEG (found by its signature, whatever the file is called). Grey,
// palette and RGB pictures come out as RGBA with opaque alpha. A picture of more than
// `maxPixels` pixels is refused from its header.
DecodeResult decodePicture(std::span<const uint8_t> bytes, int64_t maxPixels = MaxPicturePixels);

// A PNG of the picture, or no bytes (and a logged error) when the picture is empty or its
// pixel buffer does not match its size.
std::vector<uint8_t> encodePng(const Picture& picture);

// A rectangle of pixels; x, y is its top-left corner, counted from the picture's top-left
// corner (y down, as the rows are stored).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Part of a picture drawn as one piece. The pivot is the point the sprite is placed and
// turned by, in fractions of the rectangle with y up as in the world: 0, 0 is its
// bottom-left corner, 0.5, 0.5 its centre. pixelsPerUnit is how many of its pixels make one
// world unit.
struct Sprite {
    std::shared_ptr<const Picture> picture;  // shared: sprites never copy pixels
    PixelRect rect;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    float pixelsPerUnit = 100.0f;

    // The whole picture, pivot at its centre. A null picture gives an empty sprite.
    static Sprite fromPicture(std::shared_ptr<const Picture> picture, float pixelsPerUnit = 100.0f);

    bool empty() const {
        return !picture || picture->empty() || rect.width <= 0 || rect.height <= 0;
    }
};

}  // namespace mudlark::platform
