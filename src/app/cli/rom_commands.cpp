// pelvano-cli rom commands.
#include "app/cli/commands.h"

namespace pelvano::cli {

void AddRomCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace pelvano::cli
