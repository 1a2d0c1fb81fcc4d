// The editing floor's part of the program context: the edit state, the two toolbar spins,
// the skins the areas draw with and the editing records (motion, history, clipboard, outbox).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "base/base_context.h"
#include "editing/edit_state.h"
#include "editing/skin_store.h"

namespace pelvano {

struct EditingState;

class EditingContext : public BaseContext {
public:
    EditState edit;
    PlaySettings play;
    SkinStore skins;

private:
    // Held apart so that a change to the editing records rebuilds only the code that uses
    // them (which includes editing/editing_state.h), not everything that takes the context.
    std::unique_ptr<EditingState> editingState_;

public:
    EditingState& editing;

    // What the pose area shows of the board: whether it is online, and the live value of
    // slider `axis` (0-63). The board floor answers; without it there is no board.
    virtual bool BoardOnline() const { return false; }
    virtual int16_t LiveValue(int /*axis*/) const { return 0; }

protected:
    EditingContext(Host& host, std::filesystem::path programFolder,
                   std::unique_ptr<ResourceModule> resources);
    ~EditingContext() override;
};

}  // namespace pelvano
