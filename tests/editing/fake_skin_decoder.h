// A stand-in for the editor's image decoder: a "skin file" is the text "SKIN <w> <h>",
// decoded to w x h pixels of one colour. "LIE <w> <h>" claims that size but returns one
// pixel, as a broken decoder might.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "editing/image_decoder.h"
#include "support/temp_dir.h"

namespace pelvano::test {

class FakeSkinDecoder : public ImageDecoder {
public:
    std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                    std::string_view format) const override {
        if (format != "bmp") return std::nullopt;
        std::string text(bytes.begin(), bytes.end());
        int w = 0, h = 0;
        SkinImage image;
        if (std::sscanf(text.c_str(), "SKIN %d %d", &w, &h) == 2) {
            if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return std::nullopt;
            image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF336699u);
        } else if (std::sscanf(text.c_str(), "LIE %d %d", &w, &h) == 2) {
            image.pixels.assign(1, 0xFF000000u);
        } else {
            return std::nullopt;
        }
        image.width = w;
        image.height = h;
        return image;
    }
};

inline void WriteFakeSkin(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    WriteBytes(file, "SKIN " + std::to_string(width) + " " + std::to_string(height));
}

}  // namespace pelvano::test
