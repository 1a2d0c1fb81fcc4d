/*
 * Makes the one board link on demand and lets threads take turns on it. Link and UseLink share a
 * once-flag, so whichever runs first settles the link for good. LinkGuard claims linkBusy without
 * waiting and clears it on release.
 */
#include "board/board_state.h"

#include <thread>

#include "tqlib/tqlib.h"

namespace pelvano {

BoardState::BoardState() = default;
BoardState::~BoardState() = default;

tq::TqLink& BoardState::Link() {
    std::call_once(linkMade_, [this] {
        if (!link_) link_ = std::make_unique<tq::TqLink>(tq::TqOptions::FromEnvironment());
    });
    return *link_;
}

void BoardState::UseLink(std::unique_ptr<tq::TqLink> link) {
    std::call_once(linkMade_, [&] { link_ = std::move(link); });
}

void BoardState::Pause(std::chrono::milliseconds time) const {
    if (pause) {
        pause(time);
    } else {
        std::this_thread::sleep_for(time);
    }
}

LinkGuard& LinkGuard::operator=(LinkGuard&& other) noexcept {
    if (this != &other) {
        Release();
        board_ = other.board_;
        other.board_ = nullptr;
    }
    return *this;
}

bool LinkGuard::TryTake(BoardState& board) {
    // A guard already holding a flag leaves it alone: true for the same board, false for another.
    if (board_) return board_ == &board;
    if (board.linkBusy.test_and_set(std::memory_order_acquire)) return false;
    board_ = &board;
    return true;
}

void LinkGuard::Release() {
    if (board_) board_->linkBusy.clear(std::memory_order_release);
    board_ = nullptr;
}

}  // namespace pelvano
