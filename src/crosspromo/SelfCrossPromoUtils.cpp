/*
 * Turns an app index into a sprite from its cached icon file. GetSprite builds the path, LoadPNG
 * reads and decodes the file, and SpriteFromTex2d wraps the pixels; a missing or undecodable file
 * travels along as nullopt and ends as an empty sprite. No picture is kept between calls, so each
 * call reads and decodes again.
 */
#include "crosspromo/SelfCrossPromoUtils.h"

#include <filesystem>
#include <memory>

#include "platform/log/Log.h"

namespace mudlark {

using namespace platform;

// Index 3 gives "SelfCrossPromo_3.png"; downloading, deleting and loading icons all rely on this
// one mapping.
std::string SelfCrossPromoUtils::ImageFileName(int index) {
    return ImageFilePrefix + std::to_string(index) + ImageFileSuffix;
}

FileStore SelfCrossPromoUtils::Store(const AppServices& app) {
    return FileStore(app.persistentDataPath());
}

std::string SelfCrossPromoUtils::GetSettingsFilePath(const AppServices& app) {
    return Store(app).pathOf(MORE_APPS_FILENAME);
}

bool SelfCrossPromoUtils::ConfigFileExists(const AppServices& app) {
    return Store(app).exists(MORE_APPS_FILENAME);
}

std::string SelfCrossPromoUtils::GetImagePath(const AppServices& app, int index) {
    return Store(app).pathOf(ImageFileName(index));
}

std::optional<Picture> SelfCrossPromoUtils::LoadPNG(const std::string& filePath) {
    // The store is asked by folder and bare name, so the joined path is split again; a path ending
    // in a separator leaves an empty name and yields none.
    const std::filesystem::path path(filePath);
    const FileStore folder(path.parent_path().string());
    const std::string name = path.filename().string();
    if (name.empty() || !folder.exists(name))
        return std::nullopt;
    const auto bytes = folder.readBytes(name);
    if (!bytes)
        return std::nullopt;
    DecodeResult decoded = decodePicture(*bytes, MaxIconPixels);
    if (!decoded.picture) {
        log::warning("SelfCrossPromo: icon file " + filePath +
                     " is not a picture: " + decoded.error);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(decoded.picture);
}

Sprite SelfCrossPromoUtils::SpriteFromTex2d(std::optional<Picture> tex) {
    if (!tex || tex->empty())
        return {};
    // Moved, not copied: an icon's pixels are held once.
    return Sprite::fromPicture(std::make_shared<const Picture>(std::move(*tex)),
                               SpritePixelsPerUnit);
}

Sprite SelfCrossPromoUtils::GetSprite(const AppServices& app, int index) {
    return SpriteFromTex2d(LoadPNG(GetImagePath(app, index)));
}

}  // namespace mudlark
