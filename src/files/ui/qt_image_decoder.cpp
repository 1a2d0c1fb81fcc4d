/*
 * Turns encoded image bytes into a SkinImage of 32-bit ARGB pixels, or gives nothing when a step
 * fails. The checks run from cheap to costly: byte count, the size the header claims, the
 * decoding, the conversion.
 */
#include "files/ui/qt_image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <limits>

#include "editing/skin_store.h"

namespace pelvano {

namespace {

// Megabytes one decoded skin may take; a header that claims more is refused before Qt
// allocates anything.
constexpr int kAllocationLimitMb = 256;

}  // namespace

std::optional<SkinImage> QtImageDecoder::Decode(std::span<const uint8_t> bytes,
                                                std::string_view format) const {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    // fromRawData does not copy: `bytes` must stay valid while the reader works, which holds
    // because the reader ends with this call.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, QByteArray(format.data(), static_cast<qsizetype>(format.size())));
    // A PNG named ".bmp" is no bitmap file: only the named format is tried.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kAllocationLimitMb);
    // Not every file tells its size before decoding; then only the allocation limit applies. The
    // product is taken in long long because 65536 x 65536 no longer fits an int.
    const QSize claimed = reader.size();
    if (claimed.isValid() &&
        static_cast<long long>(claimed.width()) * claimed.height() > kSkinPixelLimit) {
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;

    SkinImage out;
    out.width = image.width();
    out.height = image.height();
    const size_t width = static_cast<size_t>(out.width);
    out.pixels.resize(width * static_cast<size_t>(out.height));
    // Copied row by row, since QImage has its own line stride while row y of the result starts
    // exactly at y * width.
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * width, image.constScanLine(y),
                    width * sizeof(uint32_t));
    }
    return out;
}

}  // namespace pelvano
