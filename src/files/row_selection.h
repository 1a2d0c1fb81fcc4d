// The selection and focus of an editor's list, and the "上へ"/"下へ" moves of its selected
// rows, shared by the auto-demo, operation-map and mode-switch editors.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace pelvano {

class RowSelection {
public:
    explicit RowSelection(size_t rows = 0) : selected_(rows, false) {}

    size_t size() const { return selected_.size(); }
    // Changes the row count; rows and a focus beyond the new end are dropped.
    void Resize(size_t rows);

    // Replaces the selection; rows outside the list are ignored.
    void Select(const std::vector<int>& rows);
    void Clear();
    bool IsSelected(int row) const;
    bool Any() const;
    // The selected rows in list order.
    std::vector<int> Selected() const;

    // The focused row; a row outside the list counts as none.
    void SetFocus(std::optional<int> row);
    std::optional<int> focus() const { return focus_; }

    // A row inserted before `row` (at the end when row == size()): later rows and the
    // focus move down by one; the new row is not selected.
    void Insert(int row);
    // Removes the selected rows; the selection becomes empty and the focus is dropped.
    void EraseSelected();

    using SwapRows = std::function<void(int upper, int lower)>;
    // Each selected row swaps with the row above it (`swap(row - 1, row)`), taking its
    // selection and the focus along. Nothing moves when no row is selected or row 0 is.
    bool MoveUp(const SwapRows& swap);
    // Each selected row swaps with the row below it. Nothing moves when no row is selected
    // or the last row is.
    bool MoveDown(const SwapRows& swap);

private:
    void SwapFlags(int upper, int lower);

    std::vector<bool> selected_;
    std::optional<int> focus_;
};

}  // namespace pelvano
