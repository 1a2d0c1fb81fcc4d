#include "vboard/socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "vboard/link_server.h"

namespace vboard {

namespace {

constexpr int kIdleMs = 200;

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits ms milliseconds unless stopFd becomes readable first; false when stopping.
bool Sleep(int stopFd, std::chrono::milliseconds ms) {
    pollfd p{stopFd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(ms.count())) == 0;
}

}  // namespace

SocketServer::~SocketServer() {
    if (listenFd_ >= 0) ::close(listenFd_);
    if (!unixPath_.empty()) ::unlink(unixPath_.c_str());
}

bool SocketServer::Listen(const std::string& where, std::string& error) {
    if (where.rfind("unix:", 0) == 0) {
        const std::string path = where.substr(5);
        sockaddr_un address{};
        if (path.empty() || path.size() >= sizeof(address.sun_path)) {
            error = "socket path is empty or too long: " + path;
            return false;
        }
        // A socket left by a daemon that died may be replaced; any other file is kept.
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (!S_ISSOCK(info.st_mode)) {
                error = path + " exists and is not a socket";
                return false;
            }
            ::unlink(path.c_str());
        }
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 4) != 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        unixPath_ = path;
        address_ = where;
        return true;
    }
    if (where.rfind("tcp:", 0) == 0) {
        const std::string rest = where.substr(4);
        const std::size_t colon = rest.rfind(':');
        unsigned port = 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        const std::string host = colon == std::string::npos ? "" : rest.substr(0, colon);
        const std::string portText = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || end != portText.data() + portText.size() || port > 65535 ||
            ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(),
                        &address.sin_addr) != 1) {
            error = "expected tcp:127.0.0.1:PORT, got " + where;
            return false;
        }
        if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) {
            error = "refusing to listen outside loopback: " + host;
            return false;
        }
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        if (listenFd_ >= 0) ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 4) != 0) {
            error = where + ": " + std::strerror(errno);
            return false;
        }
        socklen_t length = sizeof(address);
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
        address_ = "tcp:" + host + ":" + std::to_string(ntohs(address.sin_port));
        return true;
    }
    error = "expected unix:PATH or tcp:127.0.0.1:PORT, got " + where;
    return false;
}

void SocketServer::Run(int stopFd, const std::function<void()>& idle) {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, kIdleMs);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (ready <= 0) {
            idle();
            continue;
        }
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client, stopFd, idle);
        ::close(client);
        idle();
    }
}

void SocketServer::Serve(int client, int stopFd, const std::function<void()>& idle) {
    const int number = ++connections_;
    log_("connection " + std::to_string(number) + " on " + address_);
    if (address_.rfind("tcp:", 0) == 0) {
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    LinkServer server(board_);
    auto lastIdle = std::chrono::steady_clock::now();
    std::uint8_t buffer[16384];
    while (true) {
        pollfd fds[3] = {{client, POLLIN, 0}, {stopFd, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 3, kIdleMs);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        // The client first: when it has just hung up, a client waiting behind it is the
        // next one, not a second one.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            for (const auto& reply :
                 server.Receive(std::span(buffer, static_cast<std::size_t>(n)))) {
                if (reply.delay.count() > 0 && !Sleep(stopFd, reply.delay)) return;
                if (!SendAll(client, reply.bytes)) return;
            }
        }
        if (fds[2].revents & POLLIN) {
            // One client at a time: a second one is closed at once.
            const int other = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (other >= 0) {
                log_("connection refused: a client is connected");
                ::close(other);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastIdle > std::chrono::milliseconds(kIdleMs)) {
            idle();
            lastIdle = now;
        }
    }
}

}  // namespace vboard
