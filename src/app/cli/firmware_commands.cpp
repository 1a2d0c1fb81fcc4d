// pelvano-cli firmware commands.
#include "app/cli/commands.h"

namespace pelvano::cli {

void AddFirmwareCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace pelvano::cli
