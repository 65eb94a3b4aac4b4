// Picture decoding and PNG encoding with stb (Debian's libstb carries the implementations).
#include "platform/pictures/Picture.h"

#include "platform/log/Log.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace mudlark::platform {

namespace {

// Turns PNG or JPEG bytes into RGBA pixels, and RGBA pixels into PNG bytes. Decoding runs its
// cheap checks first (size, signature, end marker, then the dimensions in the header), so an input
// refused by them never costs a pixel buffer. The recognised format picks both the end marker to
// look for and the name used in error texts. Both directions use the same tight layout, four bytes
// a pixel with no padding between rows, which is why width * height * 4 recurs.
enum class Format { Png, Jpeg, Unknown };

Format sniff(std::span<const uint8_t> bytes) {
    constexpr uint8_t Png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr uint8_t Jpeg[] = {0xFF, 0xD8, 0xFF};
    // The size test has to come first: std::equal reads as many bytes as the signature has, which
    // would run past the end of a shorter span.
    if (bytes.size() >= sizeof Png && std::equal(std::begin(Png), std::end(Png), bytes.begin())) {
        return Format::Png;
    }
    if (bytes.size() >= sizeof Jpeg &&
        std::equal(std::begin(Jpeg), std::end(Jpeg), bytes.begin())) {
        return Format::Jpeg;
    }
    return Format::Unknown;
}

// A download cut short must not pass as a picture, but stb decodes a JPEG missing its last
// scans (padding them with grey) and a PNG missing its end chunk. A whole file holds its end
// marker; bytes after it are tolerated, as other readers do.
template <size_t N>
bool contains(std::span<const uint8_t> bytes, const uint8_t (&marker)[N]) {
    return std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker)) !=
           bytes.end();
}

// Call only after sniff() has recognised the format: subspan needs the skipped bytes to exist, and
// the matched signature guarantees them. Whatever isn't Png is searched as a JPEG. A JPEG of just
// its three signature bytes leaves one byte to search, so no marker is found.
bool hasEnd(Format format, std::span<const uint8_t> bytes) {
    // An empty IEND chunk: length, type, and its fixed checksum.
    constexpr uint8_t PngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    constexpr uint8_t JpegEnd[] = {0xFF, 0xD9};
    return format == Format::Png ? contains(bytes.subspan(8), PngEnd)
                                 : contains(bytes.subspan(2), JpegEnd);
}

DecodeResult failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

// Call straight after the stb call that failed, since stb keeps only its latest reason. With no
// reason set, a PNG gives "corrupt PNG (unknown error)".
std::string stbReason(std::string_view format) {
    const char* reason = stbi_failure_reason();
    return "corrupt " + std::string(format) + " (" + (reason ? reason : "unknown error") + ")";
}

}  // namespace

DecodeResult decodePicture(std::span<const uint8_t> bytes, int64_t maxPixels) {
    if (bytes.empty()) {
        return failure("no picture data");
    }
    // stb takes the length as an int; this bound keeps the cast below lossless.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        return failure("picture data larger than 2 GiB");
    }
    const Format format = sniff(bytes);
    if (format == Format::Unknown) {
        return failure("not a PNG or JPEG picture");
    }
    const std::string_view name = format == Format::Png ? "PNG" : "JPEG";
    if (!hasEnd(format, bytes)) {
        return failure("truncated " + std::string(name) + " (no end marker)");
    }

    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads the dimensions without decoding, so both limits apply before stb allocates any pixels.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        return failure(stbReason(name));
    }
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide) {
        return failure(std::string(name) + " of " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels is larger than the limit of " +
                       std::to_string(MaxPictureSide) + "x" + std::to_string(MaxPictureSide));
    }
    // Multiplied in 64 bits because 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    // A picture of exactly maxPixels passes.
    if (int64_t(width) * int64_t(height) > maxPixels) {
        return failure(std::string(name) + " of " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels is larger than the limit of " +
                       std::to_string(maxPixels) + " pixels");
    }

    // The final 4 makes stb deliver RGBA whatever the file stores; `channels` still receives the
    // file's own count, so it must not be used to size the buffer.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        return failure(stbReason(name));
    }
    // stb's buffer is copied once into the picture and freed at once, so the pixels are held
    // twice only for the length of this copy.
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Widened before multiplying, so the product isn't computed in int. A 3x2 picture gives 24
    // bytes.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    picture.rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    return {std::move(picture), {}};
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    // stb gets a bare pointer and reads height rows of width * 4 bytes from it, so the buffer must
    // match exactly: 16 bytes for 2x2.
    if (picture.empty() || picture.width > MaxPictureSide || picture.height > MaxPictureSide ||
        picture.rgba.size() !=
            static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4) {
        log::error("pictures: encodePng given a " + std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + " picture with " +
                   std::to_string(picture.rgba.size()) +
                   " bytes of pixels; it needs width * height * 4 bytes");
        return {};
    }
    std::vector<uint8_t> png;
    // Captures nothing, so it converts to the plain function pointer stb expects; the vector
    // arrives through `context`. Appending keeps the output right however many pieces stb writes.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* begin = static_cast<const uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    // The last argument is the row stride in bytes, 400 for a picture 100 pixels wide.
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4)) {
        log::error("pictures: PNG encoding of a " + std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + " picture failed");
        return {};
    }
    return png;
}

Sprite Sprite::fromPicture(std::shared_ptr<const Picture> picture, float pixelsPerUnit) {
    Sprite sprite;
    // The size is read before the pointer is moved into the sprite below, which leaves `picture`
    // null. A null picture keeps the default rect.
    if (picture) {
        sprite.rect = {0, 0, picture->width, picture->height};
    }
    sprite.picture = std::move(picture);
    sprite.pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

}  // namespace mudlark::platform
