// Picture decoding from untrusted bytes, PNG encoding, and whole-picture sprites.
#include "platform/pictures/Picture.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <string>

namespace mudlark::platform {
namespace {

// A picture whose every pixel differs from its neighbours, with varied alpha.
Picture pattern(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap round for larger pictures, but a step of 16 still makes horizontal
            // neighbours differ in red and vertical ones in green.
            p.rgba.push_back(static_cast<uint8_t>(x * 16));
            p.rgba.push_back(static_cast<uint8_t>(y * 16));
            p.rgba.push_back(static_cast<uint8_t>(x + y));
            p.rgba.push_back(static_cast<uint8_t>(255 - x * y));
        }
    }
    return p;
}

void append(void* context, void* data, int size) {
    // stb may hand over the encoded bytes in several pieces, so each call adds to the end of the
    // vector passed as context instead of replacing it.
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> encodeWithStb(int width, int height, int channels, const void* pixels,
                                   bool jpeg) {
    std::vector<uint8_t> out;
    // The 95 is the JPEG quality. The PNG call also wants the bytes per row, which is width *
    // channels because the rows are packed without padding.
    const int ok = jpeg ? stbi_write_jpg_to_func(append, &out, width, height, channels, pixels, 95)
                        : stbi_write_png_to_func(append, &out, width, height, channels, pixels,
                                                 width * channels);
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_NE(ok, 0);
    return out;
}

// A JPEG of two flat colour halves: flat blocks survive compression nearly unchanged.
std::vector<uint8_t> twoToneJpeg(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At a width of 32 the edge falls at x = 16, on a border of JPEG's 8-pixel blocks, so
            // no block mixes the two colours.
            const bool left = x < width / 2;
            rgb.insert(rgb.end(), {uint8_t(left ? 200 : 20), uint8_t(left ? 40 : 90), 60});
        }
    }
    return encodeWithStb(width, height, 3, rgb.data(), /*jpeg=*/true);
}

// The checksum PNG puts after each chunk, computed bit by bit without a table. It starts with all
// bits set and is inverted at the end.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in exactly when a one is shifted out.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBigEndian(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The highest byte goes first, as PNG stores its numbers: 8193 is 0x2001 and becomes 00 00
        // 20 01.
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// The PNG's IHDR rewritten to claim another size, its checksum fixed: a decompression bomb
// in miniature (a few bytes that claim gigabytes of pixels).
std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    putBigEndian(&png[16], width);
    putBigEndian(&png[20], height);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and sits
    // right behind them at 29. It must be computed after both sizes are written, or the decoder
    // could refuse the file for a bad checksum instead of its size.
    putBigEndian(&png[29], crc32(&png[12], 17));
    return png;
}

TEST(Picture, PngRoundTripKeepsEveryPixel) {
    // Sides of different length would expose a swap of width and height, and the varied alpha a
    // loss or change of transparency.
    const Picture original = pattern(13, 7);
    const std::vector<uint8_t> png = encodePng(original);
    ASSERT_FALSE(png.empty());

    const DecodeResult decoded = decodePicture(png);
    // This has to stop the test on failure, since the lines below look inside the optional.
    ASSERT_TRUE(decoded.picture) << decoded.error;
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.picture->width, 13);
    EXPECT_EQ(decoded.picture->height, 7);
    EXPECT_EQ(decoded.picture->rgba, original.rgba);
}

TEST(Picture, GreyPngComesOutAsOpaqueRgba) {
    const uint8_t grey[] = {0, 128, 255, 7};
    const DecodeResult decoded = decodePicture(encodeWithStb(2, 2, 1, grey, /*jpeg=*/false));
    ASSERT_TRUE(decoded.picture) << decoded.error;
    // Each grey value is repeated for red, green and blue and gets an alpha of 255, so 128 becomes
    // 128, 128, 128, 255.
    EXPECT_EQ(decoded.picture->rgba, (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255,
                                                           255, 255, 255, 7, 7, 7, 255}));
}

TEST(Picture, DecodesJpeg) {
    const DecodeResult decoded = decodePicture(twoToneJpeg(32, 16));
    ASSERT_TRUE(decoded.picture) << decoded.error;
    const Picture& p = *decoded.picture;
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 16);
    ASSERT_EQ(p.rgba.size(), 32u * 16u * 4u);
    // JPEG is lossy even at high quality, so each channel may be off by up to 8.
    const auto near = [](uint8_t got, int want) { return std::abs(got - want) <= 8; };
    // Row 8, column 4, at four bytes a pixel. Column 4 and column 28 both lie well away from the
    // colour edge at 16, where compression could blur the halves.
    const uint8_t* leftPixel = &p.rgba[(8 * 32 + 4) * 4];
    const uint8_t* rightPixel = &p.rgba[(8 * 32 + 28) * 4];
    EXPECT_TRUE(near(leftPixel[0], 200) && near(leftPixel[1], 40) && near(leftPixel[2], 60));
    EXPECT_TRUE(near(rightPixel[0], 20) && near(rightPixel[1], 90) && near(rightPixel[2], 60));
    EXPECT_EQ(leftPixel[3], 255);
}

TEST(Picture, EveryTruncationOfAPngOrJpegIsRefused) {
    const std::vector<uint8_t> whole[] = {encodePng(pattern(16, 16)), twoToneJpeg(24, 24)};
    for (const std::vector<uint8_t>& bytes : whole) {
        // Lengths run from one byte to one short of the whole, and the empty input has its own
        // case below. Losing just the last byte must count too, even though the pixels before it
        // may be complete.
        for (size_t length = 1; length < bytes.size(); ++length) {
            SCOPED_TRACE("first " + std::to_string(length) + " of " + std::to_string(bytes.size()) +
                         " bytes");
            const DecodeResult decoded = decodePicture(std::span(bytes).first(length));
            EXPECT_FALSE(decoded.picture);
            EXPECT_FALSE(decoded.error.empty());
        }
    }
}

TEST(Picture, GarbageIsRefusedWithAReason) {
    std::vector<uint8_t> pngSignatureThenJunk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> jpegSignatureThenJunk = {0xFF, 0xD8, 0xFF};
    for (int i = 0; i < 200; ++i) {
        // The products wrap round at 256, which gives a fixed spread of byte values, so a failure
        // repeats on each run.
        pngSignatureThenJunk.push_back(static_cast<uint8_t>(i * 37));
        jpegSignatureThenJunk.push_back(static_cast<uint8_t>(i * 53));
    }
    // Both end properly, so the junk between is what gets judged.
    pngSignatureThenJunk.insert(pngSignatureThenJunk.end(),
                                {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    jpegSignatureThenJunk.insert(jpegSignatureThenJunk.end(), {0xFF, 0xD9});
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    const std::string text = "<html>404 Not Found</html>";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A part of the expected message. The signature decides the wording: unknown data is "not
        // a PNG or JPEG picture", while a known signature followed by junk is called corrupt.
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "no picture data"},
        {"html", {text.begin(), text.end()}, "not a PNG or JPEG picture"},
        {"gif", {gif.begin(), gif.end()}, "not a PNG or JPEG picture"},
        {"png signature, junk", pngSignatureThenJunk, "corrupt PNG"},
        {"jpeg signature, junk", jpegSignatureThenJunk, "corrupt JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult decoded = decodePicture(c.bytes);
        EXPECT_FALSE(decoded.picture);
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
    }
}

TEST(Picture, OversizedPicturesAreRefusedBeforeDecoding) {
    // A real picture one pixel too wide.
    const std::vector<uint8_t> wide(static_cast<size_t>(MaxPictureSide + 1) * 4, 0x80);
    const DecodeResult tooWide =
        decodePicture(encodeWithStb(MaxPictureSide + 1, 1, 4, wide.data(), /*jpeg=*/false));
    EXPECT_FALSE(tooWide.picture);
    // The limit is spelled out in the text, so a change of MaxPictureSide has to be followed here
    // and in the message below.
    EXPECT_EQ(tooWide.error, "PNG of 8193x1 pixels is larger than the limit of 8192x8192");

    // A few hundred bytes claiming far more pixels than they hold: 8193 x 8193 (268 MB)
    // passes stb's own sanity check, so the side limit is what stops it; larger claims
    // stb refuses by itself.
    const std::vector<uint8_t> small = encodePng(pattern(4, 4));
    const DecodeResult bomb = decodePicture(withClaimedSize(small, 8193, 8193));
    EXPECT_FALSE(bomb.picture);
    EXPECT_EQ(bomb.error, "PNG of 8193x8193 pixels is larger than the limit of 8192x8192");
    const DecodeResult hugeBomb = decodePicture(withClaimedSize(small, 100000, 100000));
    EXPECT_FALSE(hugeBomb.picture);
    // Just some reason is required here, because the wording depends on which check turns the
    // picture down first.
    EXPECT_FALSE(hugeBomb.error.empty());

    // The limit itself is allowed.
    const DecodeResult atLimit =
        decodePicture(encodeWithStb(MaxPictureSide, 1, 4, wide.data(), /*jpeg=*/false));
    // The same pixel buffer with one pixel less a row: 8192 passes where 8193 failed, so the side
    // limit is inclusive.
    ASSERT_TRUE(atLimit.picture) << atLimit.error;
    EXPECT_EQ(atLimit.picture->width, MaxPictureSide);
}

TEST(Picture, ThePixelLimitOfTheCallerIsCheckedFromTheHeader) {
    const std::vector<uint8_t> small = encodePng(pattern(4, 4));
    struct Case {
        uint32_t width, height;
        int64_t maxPixels;
        // This doubles as the expected outcome: the picture must be present exactly when the text
        // is empty.
        std::string error;  // empty: decoded
    };
    // The limit counts pixels, not sides. 1025 x 1024 is 1,049,600, just over 1,048,576, though
    // both sides are well within the side limit. A picture of 4 x 4 passes at a limit of 16 and
    // fails at 15, so the limit itself is allowed.
    const Case cases[] = {
        // 8192 x 8192 from a few hundred bytes: 268 MB of pixels claimed, refused unread.
        {8192, 8192, MaxPicturePixels,
         "PNG of 8192x8192 pixels is larger than the limit of 16777216 pixels"},
        {1025, 1024, 1024 * 1024,
         "PNG of 1025x1024 pixels is larger than the limit of 1048576 pixels"},
        {4, 4, 16, ""},
        {4, 4, 15, "PNG of 4x4 pixels is larger than the limit of 15 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // For the 4 x 4 rows the claimed size is the true one, so the rewritten file is still
        // valid and the pixel limit alone decides.
        const DecodeResult decoded =
            decodePicture(withClaimedSize(small, c.width, c.height), c.maxPixels);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_EQ(decoded.picture.has_value(), c.error.empty());
    }
}

TEST(Picture, EncodingAMalformedPictureLogsAndGivesNothing) {
    Picture shortBuffer = pattern(4, 4);
    shortBuffer.rgba.pop_back();
    // Three ways to be malformed: no size and no pixels, 63 bytes where 4 x 4 needs 64, and a
    // negative width.
    const Picture malformed[] = {Picture{}, shortBuffer, Picture{-1, 4, std::vector<uint8_t>(16)}};
    for (const Picture& picture : malformed) {
        // A new capture for each picture, so an error logged for one cannot satisfy the check for
        // the next.
        LogCapture capture;
        EXPECT_TRUE(encodePng(picture).empty());
        EXPECT_TRUE(capture.contains(LogLevel::Error, "pictures: encodePng given a"));
    }
}

TEST(Sprite, FromPictureCoversTheWholePictureAroundItsCentre) {
    const auto picture = std::make_shared<const Picture>(pattern(30, 20));
    const Sprite sprite = Sprite::fromPicture(picture, 40.0f);
    // Comparing the shared pointers compares addresses, so a copy with equal pixels would fail.
    EXPECT_EQ(sprite.picture, picture);  // shared, not copied
    EXPECT_EQ(sprite.rect.x, 0);
    EXPECT_EQ(sprite.rect.y, 0);
    EXPECT_EQ(sprite.rect.width, 30);
    EXPECT_EQ(sprite.rect.height, 20);
    EXPECT_EQ(sprite.pivotX, 0.5f);
    EXPECT_EQ(sprite.pivotY, 0.5f);
    EXPECT_EQ(sprite.pixelsPerUnit, 40.0f);
    EXPECT_FALSE(sprite.empty());

    // Without a second argument the scale is 100 pixels to a unit.
    EXPECT_EQ(Sprite::fromPicture(picture).pixelsPerUnit, 100.0f);
    // A null picture and one without pixels both give an empty sprite, so callers can test empty()
    // instead of checking the pointer first.
    EXPECT_TRUE(Sprite::fromPicture(nullptr).empty());
    EXPECT_TRUE(Sprite::fromPicture(std::make_shared<const Picture>()).empty());
}

}  // namespace
}  // namespace mudlark::platform
