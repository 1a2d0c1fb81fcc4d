/*
 * Builds the new contents in a temporary file beside the target and swaps it in with one rename.
 * Open creates the temporary, Write appends to it, and Commit syncs it and renames it. fd_ is
 * non-negative while the temporary is being written; temp_ is non-empty while it has a name that
 * must be unlinked. A failed step cleans up and leaves fd_ at -1, so later Write and Commit calls
 * return false and keep the first error.
 */
#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "fileio/file_error.h"

namespace pelvano::fileio {

namespace {

// A bare "a.txt" has an empty parent path, which open would reject, so "." stands in for it.
std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// A name nobody can guess ahead: 64 random bits.
std::filesystem::path RandomSibling(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 bits{
        std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(bits()));
    // "dir/a.txt" becomes "dir/.a.txt.", 16 hex digits and ".tmp". It stays in the target's folder
    // because rename cannot cross file systems.
    return FolderOf(target) / ("." + target.filename().string() + suffix);
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::error_code CheckOutputName(const std::filesystem::path& name) {
    if (name.empty()) return MakeError(FileError::kNoName);
    struct stat st;
    // lstat looks at a link itself, so a symbolic link fails the S_ISREG test below even when it
    // leads to a regular file.
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return LastSystemError();
    }
    if (S_ISDIR(st.st_mode)) return MakeError(FileError::kIsFolder);
    if (!S_ISREG(st.st_mode)) return MakeError(FileError::kNotRegular);
    return {};
}

AtomicFile::~AtomicFile() { Discard(); }

// Callers pass LastSystemError() as the argument, so errno is captured before Discard's close and
// unlink can change it.
bool AtomicFile::Fail(std::error_code error) {
    error_ = error;
    Discard();
    return false;
}

bool AtomicFile::Open(const std::filesystem::path& target, mode_t mode) {
    Discard();
    error_.clear();
    target_ = target;
    if (std::error_code refused = CheckOutputName(target)) return Fail(refused);
    // A name like "new/" passes the check above when nothing exists there, but has no file part to
    // create.
    if (target.filename().empty()) return Fail(MakeError(FileError::kIsFolder));

    // A file being replaced keeps its permissions; a new one gets `mode` less the umask.
    struct stat st;
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing) mode = st.st_mode & 07777;

#ifdef O_TMPFILE
    fd_ = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        unnamed_ = true;
        // open applies the umask: replacing a 0664 file under umask 022 would yield 0644, so the
        // mode is set again.
        if (replacing) ::fchmod(fd_, mode);
        return true;
    }
    // These errors mean unnamed files are not available here, so a named one is tried; any other
    // error ends Open.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return Fail(LastSystemError());
    }
#endif
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path temp = RandomSibling(target);
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temp_ = temp;
            unnamed_ = false;
            if (replacing) ::fchmod(fd_, mode);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail(LastSystemError());
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take only part: of 10000 bytes it may accept 4096, and the loop goes on with
        // the other 5904.
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(LastSystemError());
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) {
        if (!error_) error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(fd_) != 0) return Fail(LastSystemError());
    // The target may have been swapped for a link or a FIFO since Open.
    if (std::error_code refused = CheckOutputName(target_)) return Fail(refused);
    if (unnamed_) {
        // Give the unnamed file a fresh name, then rename that over the target: linkat
        // cannot replace an existing file.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        bool linked = false;
        for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
            const std::filesystem::path temp = RandomSibling(target_);
            // The /proc entry is itself a link; AT_SYMLINK_FOLLOW makes linkat name the open file
            // rather than that entry.
            if (::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = temp;
                linked = true;
            } else if (errno != EEXIST) {
                return Fail(LastSystemError());
            }
        }
        if (!linked) return Fail(std::make_error_code(std::errc::file_exists));
    }
    // Closing before the rename lets a late write error still leave the old file in place. fd_ is
    // reset even on failure so that Discard does not close the number twice.
    if (::close(fd_) != 0) {
        fd_ = -1;
        return Fail(LastSystemError());
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const std::error_code renameError = LastSystemError();
        ::unlink(temp_.c_str());
        temp_.clear();
        error_ = renameError;
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps Discard from unlinking that
    // path later.
    temp_.clear();
    SyncFolder(FolderOf(target_));
    return true;
}

// Can be called repeatedly, as Open, Fail and the destructor do. Closing is enough to drop a file
// without a name; a named one also needs the unlink.
void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    unnamed_ = false;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::error_code& error) {
    AtomicFile file;
    const bool ok = file.Open(target) && file.Write(bytes) && file.Commit();
    error = file.error();
    return ok;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::error_code& error) {
    return WriteFileAtomically(
        target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace pelvano::fileio
