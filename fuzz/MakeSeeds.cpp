// Writes the picture seeds of the fuzz corpus into the folder given: tiny PNGs and JPEGs of
// every channel count. Made at build time, so no picture is kept in git.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Write callback for the stb encoders: context is the caller's byte vector. Each call adds to its
// end, so a picture delivered in several pieces still comes out whole and in order.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<char>*>(context);
    out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size);
}

bool save(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "picture";
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (int channels = 1; channels <= 4; ++channels) {
        // The size grows with the channel count, from 4x3 for one channel to 7x6 for four, so
        // width and height always differ.
        const int w = 3 + channels;
        const int h = 2 + channels;
        std::vector<unsigned char> pixels(size_t(w * h * channels));
        // The cast keeps the low eight bits, so the pattern wraps: with one channel, byte 7 is 7 *
        // 37 + 1 = 260, stored as 4.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 37 + channels);
        std::vector<char> png;
        ok &=
            stbi_write_png_to_func(append, &png, w, h, channels, pixels.data(), w * channels) != 0;
        ok &= save(folder / ("c" + std::to_string(channels) + ".png"), png);
        // JPEG has no alpha channel, so the two- and four-channel pictures are written as PNG
        // only.
        if (channels == 1 || channels == 3) {
            std::vector<char> jpg;
            ok &= stbi_write_jpg_to_func(append, &jpg, w, h, channels, pixels.data(), 80) != 0;
            ok &= save(folder / ("c" + std::to_string(channels) + ".jpg"), jpg);
        }
    }
    // A failed picture does not stop the loop; it only turns the exit code to 1, while wrong usage
    // gives 2.
    return ok ? 0 : 1;
}
