/*
 * Creates and destroys the editing records here, where EditingState is a complete type.
 */
#include "editing/editing_context.h"

#include <utility>

#include "editing/editing_state.h"

namespace pelvano {

// editingState_ is declared before `editing`, so the object exists when the reference binds.
EditingContext::EditingContext(Host& host, std::filesystem::path programFolder,
                               std::unique_ptr<ResourceModule> resources)
    : BaseContext(host, std::move(programFolder), std::move(resources)),
      editingState_(std::make_unique<EditingState>()),
      editing(*editingState_) {}

EditingContext::~EditingContext() = default;

}  // namespace pelvano
