/*
 * Loads a flash image from disk and stores one back, keeping the firmware's identity in a trailer
 * behind the flash bytes. Reading judges a file by its exact size first and by the trailer's magic
 * second, then hands back just the flash part. Writing builds the same trailer and sends both
 * pieces through one AtomicFile, whose Commit comes last.
 */
#include "vboard/flash_file.h"

#include <cstring>
#include <system_error>

#include "fileio/atomic_file.h"
#include "fileio/file_error.h"
#include "fileio/read_file.h"

#include "tqlib/link_frame.h"
#include "vboard/memory_map.h"

namespace vboard {

namespace {
constexpr char kTrailerMagic[8] = {'P', 'V', 'T', 'Q', 'I', 'N', 'F', 'O'};
constexpr std::size_t kTrailerSize = 16;
}  // namespace

std::optional<FlashFile> ReadFlashFile(const std::string& path, std::string& error) {
    FlashFile result;
    std::error_code why;
    // A FIFO or a device never ends: only a regular file of one of the two sizes is read.
    std::optional<std::string> read =
        pelvano::fileio::ReadFileBytes(path, kRomSize + kTrailerSize, why);
    if (!read) {
        // The caller tells this case by the empty flash vector; error stays untouched.
        if (why == std::errc::no_such_file_or_directory) return result;
        error = pelvano::fileio::Describe(path, why);
        // The read limit is the largest legal size, so a longer file cannot be a flash file.
        if (why == pelvano::fileio::FileError::kTooLarge) error = path + ": not a flash file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(read->begin(), read->end());
    const std::size_t n = bytes.size();
    if (n != kRomSize && n != kRomSize + kTrailerSize) {
        error = path + ": not a flash file (" + std::to_string(n) + " bytes)";
        return std::nullopt;
    }
    if (n == kRomSize + kTrailerSize) {
        const std::uint8_t* trailer = bytes.data() + kRomSize;
        if (std::memcmp(trailer, kTrailerMagic, sizeof(kTrailerMagic)) != 0) {
            error = path + ": not a flash file (bad trailer)";
            return std::nullopt;
        }
        // The version sits at offset 8 and the build at 12; the two bytes between are not looked
        // at.
        result.firmware = FirmwareInfo{tq::LoadU16(trailer + 8), tq::LoadU32(trailer + 12)};
    }
    // Cuts 2097168 bytes to 2097152 when there is a trailer and changes nothing otherwise.
    bytes.resize(kRomSize);
    result.flash = std::move(bytes);
    return result;
}

bool WriteFlashFile(const std::string& path, const std::vector<std::uint8_t>& flash,
                    const FirmwareInfo& firmware, std::string& error) {
    // 8 magic bytes + 2 + 2 + 4 make the 16 of kTrailerSize. ReadFlashFile takes the file back
    // only if flash holds exactly kRomSize bytes.
    std::vector<std::uint8_t> trailer(kTrailerMagic, kTrailerMagic + sizeof(kTrailerMagic));
    tq::PutU16(trailer, firmware.version);
    tq::PutU16(trailer, 0);
    tq::PutU32(trailer, firmware.build);
    pelvano::fileio::AtomicFile file;
    if (!file.Open(path) || !file.Write(flash.data(), flash.size()) ||
        !file.Write(trailer.data(), trailer.size()) || !file.Commit()) {
        error = pelvano::fileio::Describe(path, file.error());
        return false;
    }
    return true;
}

}  // namespace vboard
