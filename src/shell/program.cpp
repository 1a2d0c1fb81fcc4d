#include "shell/program.h"

namespace pelvano {

Program::Program(Host& host, std::filesystem::path programFolder,
                 std::unique_ptr<ResourceModule> resources)
    : BoardContext(host, std::move(programFolder), std::move(resources)) {}

Program::~Program() {
    // The board's worker threads use the whole program: they end before any of it goes.
    StopBoardThreads(*this);
}

}  // namespace pelvano
