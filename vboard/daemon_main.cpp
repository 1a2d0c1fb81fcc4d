// pelvano-vboard: one virtual KB-TQ220 board served on a Unix-domain socket or a loopback TCP
// port, with its flash kept in a file across runs.
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "vboard/board.h"
#include "vboard/flash_file.h"
#include "vboard/socket_server.h"

namespace {

// Global because a signal handler receives no context. The read end goes to the server's Run, so a
// signal reaches it as a readable byte.
int g_stopPipe[2] = {-1, -1};  // written by the signal handler only

// Does nothing but write, which is async-signal-safe; logging or saving from here would not be.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

void Log(const std::string& line) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(stderr, "%s pelvano-vboard: %s\n", stamp, line.c_str());
    std::fflush(stderr);
}

// The robot name as the board stores it: CP932, at most 15 bytes.
bool ToBoardName(const std::string& utf8, std::string& out) {
    iconv_t cd = ::iconv_open("CP932", "UTF-8");
    // iconv_open reports failure as -1 cast to iconv_t, so a null test would miss it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    char buffer[64];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof(buffer);
    // Malformed UTF-8 or a result longer than the 64-byte buffer gives -1, so a far too long name
    // is refused before its length is measured.
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return false;
    // outPtr now stands just past the last byte written. The limit counts bytes, not characters:
    // seven two-byte characters and one ASCII letter make exactly 15.
    out.assign(buffer, outPtr);
    return out.size() <= 15;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Virtual KB-TQ220 board"};
    std::string listen;
    std::string flashPath;
    std::string name = "KB-TQ220";
    std::string faultList;
    int mode = -1;
    int restartMs = 3000;
    int idleTimeout = 300;
    app.add_option("--listen", listen, "unix:PATH or tcp:127.0.0.1:PORT")->required();
    app.add_option("--flash", flashPath, "file that keeps the board's flash across runs");
    app.add_option("--name", name, "robot name of a fresh board (at most 15 bytes in CP932)");
    app.add_option("--fault", faultList, "fault injection: drop=P,corrupt=P,delay=MS,dead=ADDR,after=N");
    app.add_option("--mode", mode, "mode switch run stand-alone after each reset (0-9)")
        ->check(CLI::Range(-1, 9));
    app.add_option("--restart-ms", restartMs, "how long a firmware restart keeps the board away")
        ->check(CLI::Range(0, 60000));
    app.add_option("--idle-timeout", idleTimeout,
                   "seconds a client may send nothing before it is dropped (default 300)")
        ->check(CLI::Range(1, 86400));
    CLI11_PARSE(app, argc, argv);

    vboard::BoardConfig config;
    if (!ToBoardName(name, config.robotName)) {
        Log("the robot name must be at most 15 bytes in CP932: " + name);
        return 2;
    }
    config.restartTime = std::chrono::milliseconds(restartMs);
    if (!faultList.empty()) {
        auto faults = vboard::ParseFaults(faultList);
        if (!faults) {
            Log("bad --fault (expected drop=P,corrupt=P,delay=MS,dead=ADDR,after=N): " + faultList);
            return 2;
        }
        config.faults = *faults;
    }
    vboard::Board board(config);
    if (!flashPath.empty()) {
        std::string error;
        auto file = vboard::ReadFlashFile(flashPath, error);
        // A failed read ends the run here, since the forced save at the end would otherwise
        // replace the file with this board's contents.
        if (!file) {
            Log(error);
            return 1;
        }
        if (file->firmware) board.SetFirmware(*file->firmware);
        if (!file->flash.empty()) board.LoadFlash(file->flash);
    }
    board.SelectModeSwitch(mode);
    // The flash and the mode are set before this reset. With the default mode of -1 no reset is
    // made here.
    if (mode >= 0) board.Reset();

    // The pipe must exist before the handlers are installed, or an early signal would write to
    // descriptor -1 and be lost.
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) {
        Log("cannot create the stop pipe");
        return 1;
    }
    // Zeroed, so SA_RESTART is not set. SIGPIPE is ignored below so that writing to a client that
    // has gone returns an error instead of ending the process.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    vboard::SocketServer server(board, Log);
    server.SetIdleTimeout(std::chrono::seconds(idleTimeout));
    std::string error;
    if (!server.Listen(listen, error)) {
        Log(error);
        return 2;
    }
    Log("listening on " + server.Address());

    bool saveFailed = false;
    auto save = [&](bool always) {
        // TakeFlashDirty is asked before always is tested, so a forced save consumes the flag as
        // well.
        if (flashPath.empty() || (!board.TakeFlashDirty() && !always)) return;
        std::string why;
        if (!vboard::WriteFlashFile(flashPath, board.Flash(), board.Firmware(), why)) {
            Log("saving the flash failed: " + why);
            saveFailed = true;
        }
    };
    server.Run(g_stopPipe[0], [&] { save(false); });
    // Forced, so a run with --flash writes its file at the end even when nothing changed.
    save(true);
    Log("stopped");
    return saveFailed ? 1 : 0;
}
