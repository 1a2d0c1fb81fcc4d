// Decoding of bitmap files for the skins. The core only sees pixels; the editor hands in a
// decoder built on Qt's image reader, so no image format is decoded by hand here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pelvano {

// A decoded picture: 32-bit ARGB pixels (0xAARRGGBB), rows top to bottom, no padding.
struct SkinImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes `bytes` as an image of `format` ("bmp"); nothing when they are not one.
    // Must not guess another format from the content. May be called from any thread.
    virtual std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                            std::string_view format) const = 0;
};

}  // namespace pelvano
