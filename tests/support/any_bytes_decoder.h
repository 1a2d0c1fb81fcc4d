// A stand-in for the editor's image decoder that decodes any non-empty file as a 1 x 1
// picture, so that skins "load" without Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "editing/image_decoder.h"

namespace pelvano::test {

class AnyBytesDecoder : public ImageDecoder {
public:
    std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                    std::string_view) const override {
        if (bytes.empty()) return std::nullopt;
        return SkinImage{1, 1, {0xFF000000u}};
    }
};

}  // namespace pelvano::test
