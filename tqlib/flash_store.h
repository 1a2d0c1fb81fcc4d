// Where the embedded virtual board keeps its flash between runs, like a robot on the desk
// that keeps its ROM when unplugged: a flash file (vboard/flash_file.h) read when a link
// opens and replaced atomically after the board's flash changed. While a link is open it
// holds a lock beside the file, so a second program finds the board in use instead of
// writing over the first one's work.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace vboard {
class Board;
}

namespace tq {

// $XDG_STATE_HOME/pelvano/board.flash, else ~/.local/state/pelvano/board.flash; empty when
// neither variable says where the user's state folder is.
std::filesystem::path DefaultBoardFlashFile();

class FlashStore {
public:
    explicit FlashStore(std::filesystem::path file) : file_(std::move(file)) {}
    ~FlashStore();
    FlashStore(const FlashStore&) = delete;
    FlashStore& operator=(const FlashStore&) = delete;

    // Takes the lock and, when the file changed since this store last read or wrote it,
    // loads it into `board`. False with `error` set when another program holds the board or
    // the file cannot be used.
    bool Acquire(vboard::Board& board, std::string& error);
    // The last failed Acquire found the lock taken.
    bool inUse() const { return inUse_; }
    // Writes the flash when it changed: at once with `now`, else at most once per interval
    // (a ROM write changes it hundreds of times). False with `error` when the write failed.
    bool Save(vboard::Board& board, bool now, std::string& error);
    // Writes what is left and gives the lock up.
    void Release(vboard::Board& board);

    const std::filesystem::path& file() const { return file_; }
    bool held() const { return lockFd_ >= 0; }

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    Stamp Current() const;

    std::filesystem::path file_;
    int lockFd_ = -1;
    bool inUse_ = false;
    bool loaded_ = false;
    bool pending_ = false;  // a change not yet written
    Stamp known_;           // the file as this store last left it
    std::chrono::steady_clock::time_point lastSave_{};
};

}  // namespace tq
