// The cross-promotion cache files in the app's persistent data folder, and the icon pictures
// read back from them.
//
//   "Quillmere_SelfCrossPromo.json"   the descriptor text last accepted
//   "SelfCrossPromo_<i>.png"          the icon of app i (the bytes as downloaded, PNG or JPEG)
//
// Icon file names come from the app's index only, never from downloaded text. Reads and writes
// go through FileStore, so every write replaces its file atomically. Stateless: the folder is
// the one the app services name.
#pragma once

#include <optional>
#include <string>

#include "platform/app/AppServices.h"
#include "platform/files/Files.h"
#include "platform/pictures/Picture.h"

namespace mudlark {

class SelfCrossPromoUtils {
public:
    static constexpr const char* MORE_APPS_FILENAME = "Quillmere_SelfCrossPromo.json";
    static constexpr const char* ImageFilePrefix = "SelfCrossPromo_";
    static constexpr const char* ImageFileSuffix = ".png";
    static constexpr float SpritePixelsPerUnit = 40.f;
    // An icon is shown a few hundred pixels wide; a larger picture is refused from its header.
    static constexpr int64_t MaxIconPixels = 1024 * 1024;

    // "SelfCrossPromo_" + index + ".png".
    static std::string ImageFileName(int index);
    // The persistent data folder as a file store.
    static platform::FileStore Store(const platform::AppServices& app);

    // The folder joined with MORE_APPS_FILENAME.
    static std::string GetSettingsFilePath(const platform::AppServices& app);
    static bool ConfigFileExists(const platform::AppServices& app);
    // The folder joined with ImageFileName(index).
    static std::string GetImagePath(const platform::AppServices& app, int index);

    // The decoded picture of the PNG or JPEG file at `filePath`; none when there is no such
    // file, or (with a warning naming the file) when its bytes are not a picture.
    static std::optional<platform::Picture> LoadPNG(const std::string& filePath);
    // A sprite over a copy of the whole picture, pivot at its centre, 40 pixels per unit; an
    // empty sprite for none.
    static platform::Sprite SpriteFromTex2d(std::optional<platform::Picture> tex);
    // SpriteFromTex2d(LoadPNG(GetImagePath(index))): empty when icon `index` is missing or
    // does not decode.
    static platform::Sprite GetSprite(const platform::AppServices& app, int index);
};

}  // namespace mudlark
