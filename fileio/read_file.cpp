/*
 * Opens regular files under a size limit and reads them by position. OpenForReading does the
 * checks and hands back a ReadableFile that owns the descriptor; a default one, with fd_ at -1,
 * stands for failure. ReadFileBytes builds on it to fetch a whole file, and ReadFileData copies
 * that result into a byte vector.
 */
#include "fileio/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_error.h"

namespace pelvano::fileio {

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source's fd_ becomes -1, so only one object closes the descriptor.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

std::optional<std::string> ReadableFile::ReadAt(std::uint64_t offset, std::size_t count) const {
    if (fd_ < 0) return std::nullopt;
    std::string out(count, '\0');
    const std::optional<std::size_t> got = ReadInto(offset, out.data(), count);
    if (!got) return std::nullopt;
    // Cuts the buffer to what was read: 100 bytes asked at offset 950 of a 1000-byte file give 50.
    // At or past the end the result is an empty string, not nullopt.
    out.resize(*got);
    return out;
}

std::optional<std::size_t> ReadableFile::ReadInto(std::uint64_t offset, char* out,
                                                  std::size_t count) const {
    if (fd_ < 0) return std::nullopt;
    std::size_t got = 0;
    while (got < count) {
        // pread leaves the descriptor's own position alone, so reads do not depend on the order of
        // earlier ones. Short reads are continued until `count` bytes or the end of the file.
        const ssize_t n = ::pread(fd_, out + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

ReadableFile OpenForReading(const std::filesystem::path& name, std::uint64_t limit,
                            std::error_code& error) {
    ReadableFile file;
    error.clear();
    if (name.empty()) {
        error = MakeError(FileError::kNoName);
        return file;
    }
    // O_NONBLOCK so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = LastSystemError();
        return file;
    }
    struct stat st;
    // Asking the open descriptor rather than the name means the file checked is the very one that
    // will be read.
    if (::fstat(fd, &st) != 0) {
        error = LastSystemError();
        ::close(fd);
        return file;
    }
    if (S_ISDIR(st.st_mode)) {
        error = MakeError(FileError::kIsFolder);
    } else if (!S_ISREG(st.st_mode)) {
        error = MakeError(FileError::kNotRegular);
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        error = MakeError(FileError::kTooLarge);
    }
    if (error) {
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& name, std::uint64_t limit,
                                         std::error_code& error) {
    ReadableFile file = OpenForReading(name, limit, error);
    if (!file.is_open()) return std::nullopt;
    // One byte more than the limit tells a file that grew since it was looked at.
    const std::uint64_t want = limit < file.size() + 1 ? limit + 1 : file.size() + 1;
    std::optional<std::string> bytes = file.ReadAt(0, static_cast<std::size_t>(want));
    if (!bytes) {
        error = LastSystemError();
        return std::nullopt;
    }
    if (bytes->size() > limit) {
        error = MakeError(FileError::kTooLarge);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& name, std::uint64_t limit) {
    std::error_code ignored;
    return ReadFileBytes(name, limit, ignored);
}

// An empty file gives an empty vector; nullopt means failure, with `error` already set by
// ReadFileBytes.
std::optional<std::vector<std::uint8_t>> ReadFileData(const std::filesystem::path& name,
                                                      std::uint64_t limit, std::error_code& error) {
    std::optional<std::string> bytes = ReadFileBytes(name, limit, error);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace pelvano::fileio
