#include "frame/program.h"

#include "frame/paths.h"

namespace pelvano {

Program::Program(Host& host, std::filesystem::path programFolder,
                 std::unique_ptr<ResourceModule> resources)
    : host_(&host),
      programFolder_(std::move(programFolder)),
      resources_(resources ? std::move(resources) : BuiltInResources()) {}

Program::~Program() {
    // The board's worker threads use the whole program: they end before any of it goes.
    StopBoardThreads(*this);
}

std::filesystem::path Program::ProgramDataFolder() const {
    if (FolderWritable(programFolder_)) return programFolder_;
    return UserDataFolder();
}

std::u16string_view Program::ResString(int id) { return ring_.Store(resources_->Message(id)); }

void Program::SetResources(std::unique_ptr<ResourceModule> resources) {
    if (resources) resources_ = std::move(resources);
}

}  // namespace pelvano
