// What the renderers need that takes the processor a while to make: the procedural surface
// pictures and the baked fonts. Each is made on a worker thread as the window opens, so making
// them overlaps creating the window and its context; the renderers take them when they first
// need them. No GL here.
#pragma once

#include <array>
#include <future>
#include <memory>
#include <string>

#include "platform/pictures/Picture.h"
#include "platform/window/Font.h"

namespace mudlark::platform::window {

struct SurfacePictures {
    std::array<Picture, 8> surfaces;  // by SurfaceTexture
    Picture waterNormals;
    Picture clouds;
};

// The interface's two faces and the sizes they are baked at (pixels per em).
inline constexpr const char* BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr float BoldFontPixels = 96.f;
inline constexpr float RegularFontPixels = 72.f;

struct UiFonts {
    std::unique_ptr<FontAtlas> bold, regular;
    std::string error;  // why they are missing; empty when both loaded
};

// Starts making them; every picture on a thread of its own.
std::future<SurfacePictures> prepareSurfacePictures();
std::future<UiFonts> loadUiFonts();

}  // namespace mudlark::platform::window
