/*
 * Chooses the folder for the program's own files and serves texts from a string table that is
 * never null, since the constructor falls back to the built-in one and SetResources ignores null.
 */
#include "base/base_context.h"

#include "base/paths.h"

namespace pelvano {

BaseContext::BaseContext(Host& host, std::filesystem::path programFolder,
                         std::unique_ptr<ResourceModule> resources)
    : host_(&host),
      programFolder_(std::move(programFolder)),
      resources_(resources ? std::move(resources) : BuiltInResources()) {}

BaseContext::~BaseContext() = default;

std::filesystem::path BaseContext::ProgramDataFolder() const {
    // Tested anew on each call, so the answer can change during a run.
    if (FolderWritable(programFolder_)) return programFolder_;
    return UserDataFolder();
}

std::u16string_view BaseContext::ResString(MessageId id) {
    return ring_.Store(resources_->Message(id));
}

void BaseContext::SetResources(std::unique_ptr<ResourceModule> resources) {
    if (resources) resources_ = std::move(resources);
}

}  // namespace pelvano
