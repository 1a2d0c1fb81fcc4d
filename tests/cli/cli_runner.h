// Runs the built pelvano-cli and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace pelvano::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A path quoted for the shell.
inline std::string Quote(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs pelvano-cli with `arguments` (already quoted for the shell), with no standard input,
// and with `environment` ("NAME=VALUE ...", quoted) added to the test's own.
// A run that hangs is ended after two minutes (status 124) so that the test fails instead.
inline CliResult RunCli(const std::string& arguments, const std::string& environment = {}) {
    TempDir dir;
    std::string cli = std::string(PELVANO_PROGRAM_DIR) + "/pelvano-cli";
    std::string command = "env " + environment + " timeout -k 5 120 " + Quote(cli) + " " + arguments + " >" + Quote((dir / "out").string()) +
                          " 2>" + Quote((dir / "err").string()) + " </dev/null";
    CliResult result;
    int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadBytes(dir / "out");
    result.err = ReadBytes(dir / "err");
    return result;
}

}  // namespace pelvano::test
