/*
 * Runs the daemon binary as a child process and turns its end into one integer. The pid doubles as
 * the state: positive while a child is still to be waited for, -1 when the spawn failed or Wait
 * has run. After that, signals do nothing and Stop returns the stored status.
 */
#include "support/daemon_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace pelvano::test {

const std::string& DaemonPath() {
    static const std::string path = std::string(PELVANO_PROGRAM_DIR) + "/pelvano-vboard";
    return path;
}

DaemonProcess::DaemonProcess(std::vector<std::string> args) {
    args.insert(args.begin(), DaemonPath());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, DaemonPath().c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
}

bool DaemonProcess::WaitListening(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    // 500 attempts 10 ms apart give about five seconds, each with a fresh socket.
    for (int attempt = 0; attempt < 500 && pid_ > 0; ++attempt) {
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool listening =
            probe >= 0 &&
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (probe >= 0) ::close(probe);
        if (listening) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void DaemonProcess::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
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
    // Cleared so that a later Signal cannot hit a reused pid.
    pid_ = -1;
    return status_;
}

}  // namespace pelvano::test
