// Serves one virtual board on a Unix-domain socket or a loopback TCP port, one client at a
// time: a second client is accepted and closed at once.
#pragma once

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

private:
    void Serve(int client, int stopFd, const std::function<void()>& idle);

    Board& board_;
    std::function<void(const std::string&)> log_;
    int listenFd_ = -1;
    std::string address_;
    std::string unixPath_;
    int connections_ = 0;
};

}  // namespace vboard
