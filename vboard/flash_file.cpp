#include "vboard/flash_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tqlib/link_frame.h"
#include "vboard/memory_map.h"

namespace vboard {

namespace {
constexpr char kTrailerMagic[8] = {'P', 'V', 'T', 'Q', 'I', 'N', 'F', 'O'};
constexpr std::size_t kTrailerSize = 16;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

std::optional<FlashFile> ReadFlashFile(const std::string& path, std::string& error) {
    FlashFile result;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (errno == ENOENT) return result;
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(kRomSize + kTrailerSize + 1);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file.get());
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
        result.firmware = FirmwareInfo{tq::LoadU16(trailer + 8), tq::LoadU32(trailer + 12)};
    }
    bytes.resize(kRomSize);
    result.flash = std::move(bytes);
    return result;
}

bool WriteFlashFile(const std::string& path, const std::vector<std::uint8_t>& flash,
                    const FirmwareInfo& firmware, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
        File file(std::fopen(temporary.c_str(), "wb"));
        if (!file) {
            error = temporary + ": " + std::strerror(errno);
            return false;
        }
        std::vector<std::uint8_t> trailer(kTrailerMagic, kTrailerMagic + sizeof(kTrailerMagic));
        tq::PutU16(trailer, firmware.version);
        tq::PutU16(trailer, 0);
        tq::PutU32(trailer, firmware.build);
        const bool written =
            std::fwrite(flash.data(), 1, flash.size(), file.get()) == flash.size() &&
            std::fwrite(trailer.data(), 1, trailer.size(), file.get()) == trailer.size() &&
            std::fflush(file.get()) == 0;
        if (!written || std::fclose(file.release()) != 0) {
            error = temporary + ": write failed";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vboard
