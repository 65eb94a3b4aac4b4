/*
 * Runs texture synthesis and font baking on worker threads, giving the caller one future per
 * bundle. An outer task starts inner tasks, collects their results and returns the filled struct,
 * so the caller's get() waits for the whole bundle. Destroying either future unread also waits, as
 * std::async futures do.
 */
#include "platform/window/StartupAssets.h"

#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/window/SurfaceTextures.h"

namespace mudlark::platform::window {

std::future<SurfacePictures> prepareSurfacePictures() {
    return std::async(std::launch::async, [] {
        std::vector<std::future<Picture>> parts;
        for (size_t i = 0; i < 8; ++i) {
            const auto kind = SurfaceTexture(i);
            // None and Water get only a 4 x 4 picture; the loop index doubles as the enum value
            // and the slot in surfaces.
            const int size =
                kind == SurfaceTexture::None || kind == SurfaceTexture::Water ? 4 : 256;
            parts.push_back(std::async(std::launch::async,
                                       [kind, size] { return makeSurfaceTexture(kind, size); }));
        }
        auto water = std::async(std::launch::async, [] { return makeWaterNormals(128); });
        auto clouds = std::async(std::launch::async, [] { return makeClouds(256); });
        SurfacePictures out;
        for (size_t i = 0; i < parts.size(); ++i)
            out.surfaces[i] = parts[i].get();
        out.waterNormals = water.get();
        out.clouds = clouds.get();
        return out;
    });
}

std::future<UiFonts> loadUiFonts() {
    return std::async(std::launch::async, [] {
        UiFonts fonts;
        auto regular = std::async(std::launch::async, [] {
            auto f = std::make_unique<FontAtlas>();
            std::string error;
            if (!f->load(RegularFont, RegularFontPixels, error))
                f.reset();
            return std::make_pair(std::move(f), error);
        });
        // Bold loads on this thread while regular loads on its own.
        fonts.bold = std::make_unique<FontAtlas>();
        std::string error;
        if (!fonts.bold->load(BoldFont, BoldFontPixels, error)) {
            fonts.bold.reset();
            fonts.error = error;
        }
        auto [r, rerror] = regular.get();
        fonts.regular = std::move(r);
        // Bold's error wins when both fail, so regular's never overwrites it.
        if (!fonts.regular && fonts.error.empty())
            fonts.error = rerror;
        return fonts;
    });
}

}  // namespace mudlark::platform::window
