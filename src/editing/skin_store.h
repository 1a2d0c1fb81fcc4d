// The twelve skin bitmaps the pose and motion areas are drawn from. Drawing and replacing
// are kept apart by a user count and a replacing mark: a paint acquires the skins (and draws
// without them while they are being replaced); a replacement waits for the count to drop to 0.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "editing/image_decoder.h"

namespace pelvano {

inline constexpr int kSkinCount = 12;

// Skin kinds: 0-5 pose area, 6-11 motion area.
enum SkinKind : int {
    kSkinPoseBackground = 0,
    kSkinPoseSlider = 1,
    kSkinPoseKnob = 2,
    kSkinPoseSpin = 3,
    kSkinPoseSliderMark = 4,
    kSkinPoseKnobShadow = 5,
    kSkinMotionBackground = 6,
    kSkinMotionSlider = 7,
    kSkinMotionKnob = 8,
    kSkinMotionSpin = 9,
    kSkinMotionDigits = 10,
    kSkinMotionSignal = 11,
};

// Skin files larger than this are refused before they are read.
inline constexpr uintmax_t kSkinFileLimit = 64u * 1024 * 1024;
// Decoded skins larger than this on either side are refused.
inline constexpr int kSkinSideLimit = 16384;
// No slot shows more than a screen: a skin whose header claims more pixels than this
// (4096 × 4096, 64 MB decoded) is refused before it is decoded, so a small compressed file
// cannot cost hundreds of megabytes.
inline constexpr long long kSkinPixelLimit = 4096LL * 4096;

struct SkinSlot {
    std::filesystem::path file;  // the file the bitmap came from; empty when none
    std::optional<SkinImage> image;
};

class SkinStore;

// The skins held for one paint; releases them when it goes out of scope.
class SkinDCs {
public:
    SkinDCs(SkinDCs&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
    SkinDCs& operator=(SkinDCs&&) = delete;
    SkinDCs(const SkinDCs&) = delete;
    ~SkinDCs();
    // The bitmap of `kind`, or none for an empty slot or a kind outside 0-11.
    const SkinImage* operator[](int kind) const;

private:
    friend class SkinStore;
    explicit SkinDCs(SkinStore* store) : store_(store) {}
    SkinStore* store_;
};

class SkinStore {
public:
    SkinStore() = default;
    SkinStore(const SkinStore&) = delete;
    SkinStore& operator=(const SkinStore&) = delete;

    // The decoder used for skin files; without one every load fails.
    void SetDecoder(std::shared_ptr<const ImageDecoder> decoder) { decoder_ = std::move(decoder); }
    const std::shared_ptr<const ImageDecoder>& decoder() const { return decoder_; }

    // A bitmap loaded from a BMP file, or nothing (no decoder, not a regular file, too large,
    // unreadable, not a BMP, a broken header).
    std::optional<SkinImage> LoadSkinBitmap(const std::filesystem::path& file) const;
    // The bytes of a BMP file decoded, or nothing; a decoder's result whose size and pixel
    // count disagree is refused.
    std::optional<SkinImage> DecodeSkin(std::span<const uint8_t> bytes) const;

    // For painting: the skins with the user count raised, or nothing while they are being
    // replaced. The count drops again when the result is released or destroyed.
    std::optional<SkinDCs> AcquireSkinDCs();
    void ReleaseSkinDCs(SkinDCs&& dcs) { SkinDCs gone(std::move(dcs)); }

    // Waits, yielding, until no paint holds the skins, and marks them as being replaced so
    // that new paints go without them; Unblock clears the mark. Call the slot-changing
    // operations below in between whenever a paint may run.
    void WaitAndBlock();
    void Unblock() { replacing_.store(false); }

    // Deletes the slot's bitmap and loads `file` into it; false when the load failed (the
    // slot then stays empty) or the kind is outside 0-11.
    bool ReplaceSkin(int kind, const std::filesystem::path& file);
    // Deletes the bitmap of one slot, or of all twelve.
    void FreeSkin(int kind);
    void FreeSkins();

    const SkinSlot& slot(int kind) const { return slots_.at(static_cast<size_t>(kind)); }
    // How many slots hold a bitmap.
    int LoadedCount() const;

    // Goes up whenever a slot changes, so that a picture drawn from the skins can tell
    // whether it is still what they show.
    uint32_t generation() const { return generation_.load(); }

    int userCount() const { return users_.load(); }
    bool replacing() const { return replacing_.load(); }

private:
    friend class SkinDCs;

    std::array<SkinSlot, kSkinCount> slots_;
    std::shared_ptr<const ImageDecoder> decoder_;
    std::atomic<int> users_{0};
    std::atomic<bool> replacing_{false};
    std::atomic<uint32_t> generation_{0};
};

}  // namespace pelvano
