// Socket streams to a pelvano-vboard: Unix-domain sockets and TCP on the loopback interface.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "tqlib/transport.h"

namespace tq {

namespace {

// Milliseconds left until the deadline, for poll().
int MillisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A passed deadline must give 0, because poll() waits without limit on a negative timeout.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// A non-blocking stream socket whose waits all go through poll() with a time limit. fd_ is owned
// here and is -1 while disconnected; a fatal error in Send or Receive closes it, so later calls
// fail until Connect runs again.
class SocketTransport final : public Transport {
public:
    SocketTransport(int family, sockaddr_storage address, socklen_t length,
                    std::chrono::milliseconds connectTimeout)
        : family_(family), address_(address), length_(length), connectTimeout_(connectTimeout) {}
    ~SocketTransport() override { Disconnect(); }

    bool Connect() override {
        Disconnect();
        fd_ = ::socket(family_, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return false;
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), length_) != 0) {
            if (errno != EINPROGRESS && errno != EAGAIN) {
                Disconnect();
                return false;
            }
            // poll() wakes for a failed connection as well as a finished one, so SO_ERROR has to
            // tell which it was; no wake within the timeout is a failure too.
            pollfd p{fd_, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            if (::poll(&p, 1, static_cast<int>(connectTimeout_.count())) != 1 ||
                ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                Disconnect();
                return false;
            }
        }
        // Small frames should go out at once instead of waiting to be merged; Unix sockets have no
        // such option.
        if (family_ == AF_INET) {
            int one = 1;
            ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        }
        return true;
    }

    void Disconnect() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Sends every byte or fails. One deadline covers the whole buffer, however many pieces the
    // socket takes: if 20 of 28 bytes go first, the loop continues at offset 20.
    bool Send(std::span<const std::uint8_t> bytes) override {
        if (fd_ < 0) return false;
        std::size_t sent = 0;
        const Deadline deadline = std::chrono::steady_clock::now() + connectTimeout_;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would
            // end the process by default.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, MillisecondsLeft(deadline)) == 1) continue;
            }
            // Part of a frame may be out already, so the stream cannot be reused.
            Disconnect();
            return false;
        }
        return true;
    }

    // Waits for data and appends at most one read's worth, up to 16384 bytes. True with nothing
    // added means the time ran out or the wait was interrupted; false means there is no connection
    // any more.
    bool Receive(std::vector<std::uint8_t>& out, Deadline deadline) override {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready == 0 || (ready < 0 && errno == EINTR)) return true;
        if (ready < 0) {
            Disconnect();
            return false;
        }
        std::uint8_t buffer[16384];
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        Disconnect();  // the daemon closed the connection
        return false;
    }

    // Throws away what has already arrived without waiting. A closed or broken connection just
    // ends the loop and is left for the next Send or Receive to find.
    void Drain() override {
        if (fd_ < 0) return;
        std::uint8_t buffer[4096];
        while (::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
        }
    }

private:
    int family_;
    sockaddr_storage address_;
    socklen_t length_;
    std::chrono::milliseconds connectTimeout_;
    int fd_ = -1;
};

}  // namespace

namespace {

// The socket address a board setting names; false with the reason when it names none.
bool ParseBoardAddress(const std::string& where, sockaddr_storage& storage, socklen_t& length,
                       std::string& why) {
    storage = {};
    if (where.rfind("unix:", 0) == 0) {
        const std::string path = where.substr(5);
        auto* address = reinterpret_cast<sockaddr_un*>(&storage);
        // The size must stay below the array's, because the copy below includes the terminating
        // zero.
        if (path.empty() || path.size() >= sizeof(address->sun_path)) {
            why = "the socket path after \"unix:\" is empty or longer than " +
                  std::to_string(sizeof(address->sun_path) - 1) + " bytes";
            return false;
        }
        address->sun_family = AF_UNIX;
        std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
        length = sizeof(sockaddr_un);
        return true;
    }
    if (where.rfind("tcp:", 0) == 0) {
        const std::string rest = where.substr(4);
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string::npos) {
            why = "expected tcp:127.0.0.1:PORT";
            return false;
        }
        std::string host = rest.substr(0, colon);
        if (host == "localhost") host = "127.0.0.1";
        unsigned port = 0;
        const std::string portText = rest.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // from_chars stops at the first character that is no digit, so "70x" is caught by end and
        // not by error.
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 ||
            port > 65535) {
            why = "the port must be a number from 1 to 65535";
            return false;
        }
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, host.c_str(), &address->sin_addr) != 1) {
            why = "\"" + host + "\" is no IPv4 address";
            return false;
        }
        // The link never leaves this machine: only 127.0.0.0/8 is accepted.
        if ((ntohl(address->sin_addr.s_addr) >> 24) != 127) {
            // In host order the first number of the address is the top byte, so 0x7F000001 shifts
            // down to 127 and does not end here.
            why = "only loopback addresses (127.x.x.x) are used";
            return false;
        }
        length = sizeof(sockaddr_in);
        return true;
    }
    why = "expected embedded, unix:PATH or tcp:127.0.0.1:PORT";
    return false;
}

}  // namespace

// Empty when the setting is usable. It runs the same parser as MakeSocketTransport, so the two
// agree; "embedded" is answered first because the parser knows only sockets. Nothing is connected.
std::string BoardSettingProblem(const std::string& where) {
    if (where == "embedded") return {};
    sockaddr_storage storage{};
    socklen_t length = 0;
    std::string why;
    return ParseBoardAddress(where, storage, length, why) ? std::string() : why;
}

// Null for a setting the parser rejects. The socket is opened later, by Connect; connectTimeout
// also limits each Send.
std::unique_ptr<Transport> MakeSocketTransport(const std::string& where,
                                               std::chrono::milliseconds connectTimeout) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    std::string why;
    if (!ParseBoardAddress(where, storage, length, why)) return nullptr;
    return std::make_unique<SocketTransport>(storage.ss_family, storage, length, connectTimeout);
}

}  // namespace tq
