/*
 * Keeps a board's flash in a file between links and lets one program at a time use that file.
 * Acquire takes the lock and brings the board up to date, Save does its work only while the lock
 * is held, and Release makes a last write before giving the lock up. The file's existence, time
 * and size, noted with each load and write, decide whether the next Acquire must read it again.
 */
#include "tqlib/flash_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vboard/board.h"
#include "vboard/flash_file.h"

namespace tq {

namespace fs = std::filesystem;

namespace {

// A ROM write changes the flash in hundreds of steps; one file write a second is plenty, and
// the last one comes when the link closes.
constexpr std::chrono::milliseconds kSaveInterval{1000};

}  // namespace

fs::path DefaultBoardFlashFile() {
    fs::path state;
    // A relative XDG_STATE_HOME is ignored and HOME decides instead.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        state = fs::path(home) / ".local" / "state";
    } else {
        return {};
    }
    return state / "pelvano" / "board.flash";
}

FlashStore::~FlashStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

FlashStore::Stamp FlashStore::Current() const {
    std::error_code ec;
    Stamp stamp;
    stamp.exists = fs::is_regular_file(file_, ec);
    if (!stamp.exists) return stamp;
    stamp.time = fs::last_write_time(file_, ec);
    stamp.size = fs::file_size(file_, ec);
    return stamp;
}

bool FlashStore::Acquire(vboard::Board& board, std::string& error) {
    inUse_ = false;
    if (lockFd_ < 0) {
        std::error_code ec;
        if (!file_.parent_path().empty()) fs::create_directories(file_.parent_path(), ec);
        // The lock needs a file of its own: replacing the flash file gives it a new inode, which a
        // lock on the old one would not cover.
        const fs::path lock = file_.string() + ".lock";
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = lock.string() + ": " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            inUse_ = true;
            error = file_.string();
            return false;
        }
        lockFd_ = fd;
    }
    // Another program may have written the board since; otherwise the board runs on.
    const Stamp now = Current();
    if (loaded_ && now == known_) return true;
    auto read = vboard::ReadFlashFile(file_.string(), error);
    if (!read) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    if (read->firmware) board.SetFirmware(*read->firmware);
    if (!read->flash.empty()) board.LoadFlash(read->flash);
    // Clears the changed flag, so loading alone does not cause a write.
    board.TakeFlashDirty();
    known_ = now;
    loaded_ = true;
    return true;
}

bool FlashStore::Save(vboard::Board& board, bool now, std::string& error) {
    if (lockFd_ < 0) return true;
    // Asking clears the board's flag, so pending_ must remember the change through a throttled or
    // failed write.
    if (board.TakeFlashDirty()) pending_ = true;
    if (!pending_) return true;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - lastSave_ < kSaveInterval) return true;
    if (!vboard::WriteFlashFile(file_.string(), board.Flash(), board.Firmware(), error)) {
        return false;
    }
    pending_ = false;
    lastSave_ = time;
    // Stamped anew so the next Acquire does not take this write for another program's.
    known_ = Current();
    return true;
}

void FlashStore::Release(vboard::Board& board) {
    if (lockFd_ < 0) return;
    std::string ignored;
    Save(board, true, ignored);
    ::close(lockFd_);
    lockFd_ = -1;
}

}  // namespace tq
