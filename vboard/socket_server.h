// Serves one virtual board on a Unix-domain socket or a loopback TCP port, one client at a
// time: a second client is accepted and closed at once. A client that knocks while the one
// served has hung up (or left bytes unread) waits until that one is closed, and is then served.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "vboard/board.h"

namespace vboard {

class SocketServer {
public:
    SocketServer(Board& board, std::function<void(const std::string&)> log)
        : board_(board), log_(std::move(log)) {}
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // "unix:PATH" or "tcp:127.0.0.1:PORT" (port 0 picks a free one); addresses outside
    // loopback are refused. False with an error text.
    bool Listen(const std::string& where, std::string& error);
    // Where it listens, with the real port for TCP.
    std::string Address() const { return address_; }
    // Serves until stopFd becomes readable. idle runs about every 200 ms and after each
    // connection ends (the daemon saves the flash there).
    void Run(int stopFd, const std::function<void()>& idle);

    // A client that sends nothing for this long is dropped, so nobody holds the board for
    // good; one that takes no reply for sendTimeout is dropped too (a client that never
    // reads must not stall the daemon; never longer than the idle time-out).
    void SetIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }
    void SetSendTimeout(std::chrono::milliseconds timeout) { sendTimeout_ = timeout; }

private:
    void Serve(int client, int stopFd, const std::function<void()>& idle);
    bool SendAll(int client, int stopFd, const std::vector<std::uint8_t>& bytes);

    Board& board_;
    std::function<void(const std::string&)> log_;
    int listenFd_ = -1;
    std::string address_;
    std::string unixPath_;
    // The socket file this server made: only that one is removed at the end, never one a
    // later daemon put in its place.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    int connections_ = 0;
    std::chrono::milliseconds idleTimeout_{std::chrono::minutes(5)};
    std::chrono::milliseconds sendTimeout_{std::chrono::seconds(5)};
};

}  // namespace vboard
