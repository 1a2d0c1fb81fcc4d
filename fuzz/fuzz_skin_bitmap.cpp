// The skin store's handling of whatever a decoder hands back. The editor's decoder is Qt's
// image reader, which is not built into the fuzzing build; this harness stands in a decoder
// whose answer the input dictates (any width, height and pixel count, or a refusal) and
// checks that the store keeps only images whose pixels can all be addressed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "editing/skin_store.h"

namespace {

int32_t Take32(std::span<const uint8_t>& bytes) {
    int32_t value = 0;
    size_t n = bytes.size() < 4 ? bytes.size() : 4;
    std::memcpy(&value, bytes.data(), n);
    bytes = bytes.subspan(n);
    return value;
}

// Answers with the width, height and pixel count written at the start of the bytes.
class DictatedDecoder : public pelvano::ImageDecoder {
public:
    std::optional<pelvano::SkinImage> Decode(std::span<const uint8_t> bytes,
                                             std::string_view) const override {
        if (bytes.empty() || bytes[0] == 0) return std::nullopt;
        bytes = bytes.subspan(1);
        pelvano::SkinImage image;
        image.width = Take32(bytes);
        image.height = Take32(bytes);
        const uint32_t count = static_cast<uint32_t>(Take32(bytes)) % (1u << 16);
        image.pixels.assign(count, 0xFF000000u);
        for (size_t i = 0; i < count && i < bytes.size(); ++i) image.pixels[i] |= bytes[i];
        return image;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    SkinStore store;
    store.SetDecoder(std::make_shared<DictatedDecoder>());
    std::optional<SkinImage> image = store.DecodeSkin(std::span<const uint8_t>(data, size));
    if (!image) return 0;

    // Every corner of an accepted image is addressable.
    volatile uint32_t sink = image->At(0, 0);
    sink = image->At(image->width - 1, image->height - 1);
    (void)sink;
    return 0;
}
