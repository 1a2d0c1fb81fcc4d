// Replacing a whole file so that a reader, a crash or a planted link never sees or causes
// anything but the old file or the complete new one. The new bytes go to an unnamed file in
// the target's folder (O_TMPFILE) or, where the file system has none, to a new file of an
// unpredictable name created with O_EXCL; the file is synced, renamed over the target, and
// the folder synced after.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace pelvano::fileio {

// Whether `name` may be written: not empty, and when it exists a regular file (a FIFO, a
// device, a folder or a symbolic link is never replaced). Clear on success.
std::error_code CheckOutputName(const std::filesystem::path& name);

class AtomicFile {
public:
    AtomicFile() = default;
    // Discards the new file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts a new file for `target` with `mode` (a file being replaced keeps its own).
    bool Open(const std::filesystem::path& target, mode_t mode = 0644);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Syncs and puts the new file in place. The old file stays untouched on failure.
    bool Commit();
    // Drops the new file; the target stays as it was.
    void Discard();

    bool is_open() const { return fd_ >= 0; }
    // Why the last step failed.
    const std::error_code& error() const { return error_; }

private:
    bool Fail(std::error_code error);

    int fd_ = -1;
    bool unnamed_ = false;  // O_TMPFILE: linked into the folder only at Commit
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::error_code error_;
};

// The whole file in one call.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::error_code& error);
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::error_code& error);

}  // namespace pelvano::fileio
