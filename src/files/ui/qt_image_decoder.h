// The skin decoder of the editor: Qt's image reader, limited to the format asked for.
#pragma once

#include "editing/image_decoder.h"

namespace pelvano {

class QtImageDecoder : public ImageDecoder {
public:
    std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                    std::string_view format) const override;
};

}  // namespace pelvano
