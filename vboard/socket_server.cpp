/*
 * Serves the board to one client at a time over a Unix or loopback TCP socket. Listen must succeed
 * before Run, which waits for a client and hands it to Serve; Serve feeds its bytes to a
 * LinkServer and sends the replies in order through SendAll. All this happens on the thread that
 * calls Run, so a delayed reply holds up everything behind it. The waits for clients, bytes,
 * delays and send space also watch stopFd, and the two loops call idle between their waits.
 */
#include "vboard/socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "vboard/link_server.h"

namespace vboard {

namespace {

constexpr int kIdleMs = 200;

// Whether a daemon answers on the socket at `path` (connecting is how to tell a live socket
// from one left by a daemon that died).
bool SomeoneListens(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    // EAGAIN counts as live, because a full backlog still means that someone listens. errno is
    // read here, before close can change it.
    const bool live =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
        errno == EAGAIN;
    ::close(probe);
    return live;
}

// Whether the client has bytes or its hang-up waiting to be read.
bool Pending(int client) {
    pollfd p{client, POLLIN, 0};
    // A timeout of 0 only looks and never waits. poll reports a hang-up or an error without being
    // asked for it.
    return ::poll(&p, 1, 0) > 0;
}

// Waits ms milliseconds unless stopFd becomes readable first; false when stopping.
bool Sleep(int stopFd, std::chrono::milliseconds ms) {
    pollfd p{stopFd, POLLIN, 0};
    // Only a full wait gives 0; a readable stopFd gives 1.
    return ::poll(&p, 1, static_cast<int>(ms.count())) == 0;
}

}  // namespace

SocketServer::~SocketServer() {
    if (listenFd_ >= 0) ::close(listenFd_);
    struct stat info {};
    // Removes the path only while it still names the socket that Listen made. If another daemon
    // has put its own socket there, device or inode differ and the file stays.
    if (!unixPath_.empty() && ::lstat(unixPath_.c_str(), &info) == 0 &&
        info.st_dev == socketDevice_ && info.st_ino == socketInode_) {
        ::unlink(unixPath_.c_str());
    }
}

bool SocketServer::SendAll(int client, int stopFd, const std::vector<std::uint8_t>& bytes) {
    // One deadline covers the whole reply, so a client that takes a few bytes now and then cannot
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::min(sendTimeout_, idleTimeout_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end
        // the process. MSG_DONTWAIT leaves the waiting to poll below, where stopFd is watched as
        // well.
        const ssize_t n =
            ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only a full send buffer is worth waiting for; any other error ends the connection.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            log_("client dropped: it takes no replies");
            return false;
        }
        pollfd fds[2] = {{client, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        if (fds[1].revents) return false;
    }
    return true;
}

// Takes "unix:PATH" or "tcp:HOST:PORT". address_ is set only on success, and Serve later reads the
// kind of socket from its prefix.
bool SocketServer::Listen(const std::string& where, std::string& error) {
    if (where.rfind("unix:", 0) == 0) {
        const std::string path = where.substr(5);
        sockaddr_un address{};
        // The limit is >= because the terminating zero must fit too; it is copied along with the
        // path below.
        if (path.empty() || path.size() >= sizeof(address.sun_path)) {
            error = "socket path is empty or too long: " + path;
            return false;
        }
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // A socket left by a daemon that died may be replaced; a live one (another daemon
        // answers on it) and any other file are kept.
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (!S_ISSOCK(info.st_mode)) {
                error = path + " exists and is not a socket";
                return false;
            }
            if (SomeoneListens(address)) {
                error = path + ": another daemon is listening there";
                return false;
            }
            ::unlink(path.c_str());
        }
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 4) != 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        // Remembers which file bind created, for the destructor's comparison.
        if (::lstat(path.c_str(), &info) == 0) {
            socketDevice_ = info.st_dev;
            socketInode_ = info.st_ino;
        }
        // Set only now, so that after a failed first Listen the destructor removes nothing.
        unixPath_ = path;
        address_ = where;
        return true;
    }
    if (where.rfind("tcp:", 0) == 0) {
        const std::string rest = where.substr(4);
        // Without a colon both host and port stay empty, and the empty port fails to parse, which
        // leads to the usual error text.
        const std::size_t colon = rest.rfind(':');
        unsigned port = 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        const std::string host = colon == std::string::npos ? "" : rest.substr(0, colon);
        const std::string portText = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The end check refuses trailing text such as "80x", and the range check keeps the cast to
        // 16 bits below from cutting 70000 down to 4464.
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
        // Lets a restarted daemon bind its port again while old connections are still in
        // TIME_WAIT.
        if (listenFd_ >= 0) ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 4) != 0) {
            error = where + ": " + std::strerror(errno);
            return false;
        }
        // Port 0 makes the system choose one, so the real port is asked back for address_.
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
        // Wakes at least every 200 ms so that idle runs without any client.
        const int ready = ::poll(fds, 2, kIdleMs);
        if (ready < 0 && errno != EINTR) return;
        // After an interrupted poll revents is still 0 from the initialiser, so this test holds
        // and the loop goes on through idle.
        if (fds[1].revents) return;
        if (ready <= 0) {
            idle();
            continue;
        }
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // The client may have gone before it was accepted; that is no reason to stop serving.
        if (client < 0) continue;
        Serve(client, stopFd, idle);
        ::close(client);
        idle();
    }
}

// Returning is how a connection ends, whatever the cause; Run closes the client afterwards and
// sees a stop request in its own poll.
void SocketServer::Serve(int client, int stopFd, const std::function<void()>& idle) {
    const int number = ++connections_;
    log_("connection " + std::to_string(number) + " on " + address_);
    // Sends small replies at once instead of letting TCP hold them back to join them; a Unix
    // socket has no such option.
    if (address_.rfind("tcp:", 0) == 0) {
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    // A new one per connection, so no half-received frame or cached reply passes to the next
    // client. The board behind it keeps its state.
    LinkServer server(board_);
    auto lastIdle = std::chrono::steady_clock::now();
    auto lastHeard = lastIdle;
    std::uint8_t buffer[16384];
    while (true) {
        pollfd fds[3] = {{client, POLLIN, 0}, {stopFd, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 3, kIdleMs);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        // The client first: when it has just hung up, a client waiting behind it is the
        // next one, not a second one.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // 0 means that the client closed its side; below 0 is a real error, as the harmless
            // ones went round the loop above.
            if (n <= 0) return;
            lastHeard = std::chrono::steady_clock::now();
            for (const auto& reply :
                 server.Receive(std::span(buffer, static_cast<std::size_t>(n)))) {
                // Delays add up within a batch: two replies of 50 ms each leave after about 50 and
                // 100 ms. Nothing more is read from the client meanwhile.
                if (reply.delay.count() > 0 && !Sleep(stopFd, reply.delay)) return;
                if (!SendAll(client, stopFd, reply.bytes)) return;
            }
        }
        if ((fds[2].revents & POLLIN) && !Pending(client)) {
            // One client at a time: a second one is closed at once. But while the client
            // still has bytes or its hang-up waiting, it may be on its way out (its last
            // frame unanswered): those go first, so the one knocking is the next client.
            const int other = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (other >= 0) {
                log_("connection refused: a client is connected");
                ::close(other);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // Only received bytes renew lastHeard; replies sent do not.
        if (now - lastHeard > idleTimeout_) {
            log_("connection " + std::to_string(number) + " dropped: idle for " +
                 std::to_string(idleTimeout_.count() / 1000) + " s");
            return;
        }
        // Goes by the clock and not by poll's timeout, since a busy client would keep poll from
        // ever timing out and idle from running.
        if (now - lastIdle > std::chrono::milliseconds(kIdleMs)) {
            idle();
            lastIdle = now;
        }
    }
}

}  // namespace vboard
