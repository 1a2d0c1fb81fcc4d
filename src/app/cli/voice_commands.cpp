// pelvano-cli voice commands.
#include "app/cli/commands.h"

namespace pelvano::cli {

void AddVoiceCommands(CLI::App& /*app*/, int& /*status*/) {}

}  // namespace pelvano::cli
