/*
 * Keeps one flag per list row plus an optional focused row, while the list's contents stay with
 * the caller. Moves work through the caller's swap function: it exchanges the contents of two
 * neighbouring rows, then SwapFlags does the same for flags and focus. The caller must keep the
 * row count in step through Resize, Insert or EraseSelected.
 */
#include "files/row_selection.h"

#include <algorithm>

namespace pelvano {

void RowSelection::Resize(size_t rows) {
    selected_.resize(rows, false);
    if (focus_ && static_cast<size_t>(*focus_) >= rows) focus_.reset();
}

void RowSelection::Select(const std::vector<int>& rows) {
    Clear();
    for (int row : rows) {
        if (row >= 0 && static_cast<size_t>(row) < selected_.size()) selected_[row] = true;
    }
}

void RowSelection::Clear() { std::fill(selected_.begin(), selected_.end(), false); }

bool RowSelection::IsSelected(int row) const {
    return row >= 0 && static_cast<size_t>(row) < selected_.size() && selected_[row];
}

bool RowSelection::Any() const {
    return std::find(selected_.begin(), selected_.end(), true) != selected_.end();
}

std::vector<int> RowSelection::Selected() const {
    std::vector<int> rows;
    for (size_t i = 0; i < selected_.size(); ++i) {
        if (selected_[i]) rows.push_back(static_cast<int>(i));
    }
    return rows;
}

void RowSelection::SetFocus(std::optional<int> row) {
    if (row && (*row < 0 || static_cast<size_t>(*row) >= selected_.size())) row.reset();
    focus_ = row;
}

void RowSelection::Insert(int row) {
    row = std::clamp(row, 0, static_cast<int>(selected_.size()));
    selected_.insert(selected_.begin() + row, false);
    // Insert at 2 with the focus on 2 gives 3, because the focused entry itself moved down; a
    // focus on 1 stays.
    if (focus_ && *focus_ >= row) ++*focus_;
}

void RowSelection::EraseSelected() {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), true), selected_.end());
    focus_.reset();
}

void RowSelection::SwapFlags(int upper, int lower) {
    // The copy must be a plain bool: an element of vector<bool> is a proxy that would change with
    // the next assignment.
    const bool flag = selected_[upper];
    selected_[upper] = selected_[lower];
    selected_[lower] = flag;
    if (focus_ == upper) {
        focus_ = lower;
    } else if (focus_ == lower) {
        focus_ = upper;
    }
}

bool RowSelection::MoveUp(const SwapRows& swap) {
    std::vector<int> rows = Selected();
    if (rows.empty() || rows.front() == 0) return false;
    // Going upwards in the list keeps a block together: with 2 and 3 selected, swaps (1,2) and
    // (2,3) leave 1 and 2 selected. `rows` is a snapshot, since SwapFlags changes the flags during
    // the loop.
    for (int row : rows) {
        swap(row - 1, row);
        SwapFlags(row - 1, row);
    }
    return true;
}

bool RowSelection::MoveDown(const SwapRows& swap) {
    std::vector<int> rows = Selected();
    const int last = static_cast<int>(selected_.size()) - 1;
    if (rows.empty() || rows.back() == last) return false;
    // The lowest row goes first, or a block would swap with itself: 2 and 3 become 3 and 4 through
    // (3,4), then (2,3).
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        swap(*it, *it + 1);
        SwapFlags(*it, *it + 1);
    }
    return true;
}

}  // namespace pelvano
