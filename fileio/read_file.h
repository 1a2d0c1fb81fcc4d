// Reading named files. Only regular files are read (a FIFO would block the reader, a device
// never ends), never more than the caller's limit, and opening never waits on a FIFO.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace pelvano::fileio {

// An open regular file for readers that take only part of it (a header, a range).
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes at `offset`; fewer at the end of the file. Empty on error.
    std::optional<std::string> ReadAt(std::uint64_t offset, std::size_t count) const;
    // The same into `out`, which holds `count` bytes: how many were read, none on error.
    std::optional<std::size_t> ReadInto(std::uint64_t offset, char* out, std::size_t count) const;

private:
    friend ReadableFile OpenForReading(const std::filesystem::path&, std::uint64_t,
                                       std::error_code&);
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens `name` when it is a regular file of at most `limit` bytes (symbolic links are
// followed: the user chose the name). On failure the file is closed and `error` says why.
ReadableFile OpenForReading(const std::filesystem::path& name, std::uint64_t limit,
                            std::error_code& error);

// The whole file, under the same rules. A file that grows past the limit while it is read
// is refused as well.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& name, std::uint64_t limit,
                                         std::error_code& error);
std::optional<std::string> ReadFileBytes(const std::filesystem::path& name, std::uint64_t limit);
std::optional<std::vector<std::uint8_t>> ReadFileData(const std::filesystem::path& name,
                                                      std::uint64_t limit, std::error_code& error);

}  // namespace pelvano::fileio
