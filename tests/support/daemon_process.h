// A pelvano-vboard daemon started for a test, stopped with SIGTERM (and reaped) when the
// object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pelvano::test {

// The daemon binary of this build.
const std::string& DaemonPath();

class DaemonProcess {
public:
    // Starts the daemon with `args` (without the program name).
    explicit DaemonProcess(std::vector<std::string> args);
    ~DaemonProcess() { Stop(); }
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits until the daemon takes connections on the Unix socket `path` (it needs a moment
    // after starting); false when it does not within a few seconds.
    bool WaitListening(const std::string& path);
    // Sends `signal` to the running daemon (SIGSTOP and SIGCONT hold it still for a moment).
    void Signal(int signal);
    // The exit status after SIGTERM, or of a daemon that ended by itself.
    int Stop();
    // Waits for the daemon to end: its exit status, 128 + the signal that ended it, or -1.
    int Wait();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace pelvano::test
