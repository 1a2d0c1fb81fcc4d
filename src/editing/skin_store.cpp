#include "editing/skin_store.h"

#include <thread>
#include <vector>

#include "fileio/read_file.h"

namespace pelvano {

namespace {

// The whole file, or nothing when it is not a regular file (a FIFO or a device named in a
// settings file must not block or exhaust the reader) or larger than the skin limit.
std::optional<std::vector<uint8_t>> ReadSkinFile(const std::filesystem::path& file) {
    std::error_code error;
    return fileio::ReadFileData(file, kSkinFileLimit, error);
}

// A decoder's result is trusted only when its size and pixel count agree.
bool Plausible(const SkinImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (image.width > kSkinSideLimit || image.height > kSkinSideLimit) return false;
    return image.pixels.size() ==
           static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

SkinDCs::~SkinDCs() {
    if (store_) store_->users_.fetch_sub(1);
}

const SkinImage* SkinDCs::operator[](int kind) const {
    if (!store_ || kind < 0 || kind >= kSkinCount) return nullptr;
    const auto& image = store_->slots_[static_cast<size_t>(kind)].image;
    return image ? &*image : nullptr;
}

std::optional<SkinImage> SkinStore::LoadSkinBitmap(const std::filesystem::path& file) const {
    if (!decoder_) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = ReadSkinFile(file);
    if (!bytes) return std::nullopt;
    return DecodeSkin(*bytes);
}

std::optional<SkinImage> SkinStore::DecodeSkin(std::span<const uint8_t> bytes) const {
    if (!decoder_) return std::nullopt;
    std::optional<SkinImage> image = decoder_->Decode(bytes, "bmp");
    if (!image || !Plausible(*image)) return std::nullopt;
    return image;
}

std::optional<SkinDCs> SkinStore::AcquireSkinDCs() {
    if (replacing_.load()) return std::nullopt;
    // Raise the count first, then look at the mark again: a replacer that set the mark after
    // the first look either sees this user or is seen here.
    users_.fetch_add(1);
    if (replacing_.load()) {
        users_.fetch_sub(1);
        return std::nullopt;
    }
    return SkinDCs(this);
}

void SkinStore::WaitAndBlock() {
    bool expected = false;
    while (!replacing_.compare_exchange_weak(expected, true)) {
        expected = false;
        std::this_thread::yield();
    }
    while (users_.load() != 0) std::this_thread::yield();
}

bool SkinStore::ReplaceSkin(int kind, const std::filesystem::path& file) {
    if (kind < 0 || kind >= kSkinCount) return false;
    SkinSlot& target = slots_[static_cast<size_t>(kind)];
    target = SkinSlot{};
    std::optional<SkinImage> image = LoadSkinBitmap(file);
    if (image) {
        target.file = file;
        target.image = std::move(image);
    }
    ++generation_;
    return target.image.has_value();
}

void SkinStore::FreeSkin(int kind) {
    if (kind < 0 || kind >= kSkinCount) return;
    slots_[static_cast<size_t>(kind)] = SkinSlot{};
    ++generation_;
}

void SkinStore::FreeSkins() {
    for (SkinSlot& s : slots_) s = SkinSlot{};
    ++generation_;
}

int SkinStore::LoadedCount() const {
    int count = 0;
    for (const SkinSlot& s : slots_) count += s.image ? 1 : 0;
    return count;
}

}  // namespace pelvano
