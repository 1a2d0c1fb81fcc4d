// The program's own dialogs, registered with the Qt host under their resource ids so that
// the commands and the start-up can open them (Host::RunDialog).
#pragma once

namespace pelvano {

class Program;
class QtHost;

void RegisterProgramDialogs(Program& program, QtHost& host);

}  // namespace pelvano
