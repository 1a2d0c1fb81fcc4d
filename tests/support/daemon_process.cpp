#include "support/daemon_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pelvano::test {

const std::string& DaemonPath() {
    static const std::string path = std::string(PELVANO_PROGRAM_DIR) + "/pelvano-vboard";
    return path;
}

DaemonProcess::DaemonProcess(std::vector<std::string> args) {
    args.insert(args.begin(), DaemonPath());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, DaemonPath().c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
}

int DaemonProcess::Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    return Wait();
}

int DaemonProcess::Wait() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_ = -1;
    return status_;
}

}  // namespace pelvano::test
