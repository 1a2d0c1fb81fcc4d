// The daemon against clients of our own that break every rule: garbage, huge lengths, half
// frames, a client that never reads, "plug 0", a second daemon on the same socket. Whatever
// they do, the daemon keeps serving the next client and stops when told.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/daemon_process.h"
#include "support/temp_dir.h"
#include "tqlib/link_frame.h"
#include "tqlib/tqlib.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Daemon = pelvano::test::DaemonProcess;

// A raw client socket.
class RawClient {
public:
    explicit RawClient(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void Send(const std::vector<std::uint8_t>& bytes) {
        [[maybe_unused]] ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Sends without waiting; false once the daemon takes no more.
    bool TrySend(const std::vector<std::uint8_t>& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    }
    // Whether a reply arrives within `limit` (false also when the daemon closes instead).
    bool AnsweredWithin(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        std::uint8_t buffer[256];
        return ::poll(&p, 1, static_cast<int>(limit.count())) > 0 &&
               ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0;
    }
    // Whether the daemon has closed this connection (within `limit`).
    bool ClosedWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::uint8_t buffer[65536];
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

TqOptions SocketOptions(const std::string& where) {
    TqOptions options;
    options.board = where;
    options.replyTimeout = 200ms;
    return options;
}

// A client of the library greets the board and is answered.
bool Served(const std::string& socket) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        TqLink link(SocketOptions("unix:" + socket));
        if (link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]) != 0) {
            return true;
        }
        std::this_thread::sleep_for(30ms);
    }
    return false;
}

class HostileClients : public ::testing::Test {
protected:
    void SetUp() override {
        daemon = std::make_unique<Daemon>(
            std::vector<std::string>{"--listen", "unix:" + socket, "--idle-timeout", "1"});
        ASSERT_TRUE(Served(socket));
    }
    pelvano::test::TempDir dir;
    const std::string socket = (dir / "board.sock").string();
    std::unique_ptr<Daemon> daemon;
};

TEST_F(HostileClients, BadBytesNeverStopTheDaemon) {
    std::vector<std::uint8_t> garbage(100000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 131);
    // A header that claims the largest payload, and one that claims more than any.
    std::vector<std::uint8_t> huge = EncodeFrame(kEcho, 1, std::vector<std::uint8_t>(16));
    StoreU32(huge.data() + 4, 0xFFFFFFF0u);
    std::vector<std::uint8_t> half = EncodeFrame(kEcho, 2, std::vector<std::uint8_t>(4000));
    half.resize(half.size() / 2);
    for (const auto& bytes : {garbage, huge, half}) {
        {
            RawClient client(socket);
            ASSERT_TRUE(client.connected());
            client.Send(bytes);
        }
        EXPECT_TRUE(Served(socket));
    }
}

TEST_F(HostileClients, AnIdleOrDeafClientIsDropped) {
    {
        // Half a frame, then silence: dropped after the idle time-out, and the board is free.
        RawClient idle(socket);
        std::vector<std::uint8_t> half = EncodeFrame(kEcho, 1, std::vector<std::uint8_t>(100));
        half.resize(20);
        idle.Send(half);
        EXPECT_TRUE(idle.ClosedWithin(5s));
    }
    EXPECT_TRUE(Served(socket));

    // A client that sends and never reads fills the daemon's send buffer: it is dropped
    // rather than stalling the daemon, which still stops at once when told.
    RawClient deaf(socket);
    const std::vector<std::uint8_t> echo = EncodeFrame(kEcho, 3, std::vector<std::uint8_t>(4000));
    for (int i = 0; i < 4000 && deaf.TrySend(echo); ++i) {
    }
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(Served(socket));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(daemon->Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A client that leaves with its last frame unanswered (lost, damaged, half sent) while the
// next one already knocks: the daemon reads what the first left and its hang-up before it
// takes the knock for a second client, so the next one is served. The daemon is held still
// meanwhile, as a busy machine might hold it.
TEST_F(HostileClients, TheNextClientIsServedWhenThePreviousLeftAFrameUnanswered) {
    std::vector<std::uint8_t> hello;
    for (int value : kOpenValues) PutU32(hello, static_cast<std::uint32_t>(value));
    PutU8(hello, kProtocolVersion);
    std::vector<std::uint8_t> half = EncodeFrame(kEcho, 2, std::vector<std::uint8_t>(100));
    half.resize(30);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto leaving = std::make_unique<RawClient>(socket);
        ASSERT_TRUE(leaving->connected());
        leaving->Send(EncodeFrame(kEcho, 1, std::vector<std::uint8_t>(16)));
        ASSERT_TRUE(leaving->AnsweredWithin(2s));  // it is the daemon's client now
        std::this_thread::sleep_for(20ms);         // the daemon waits for its next frame

        daemon->Signal(SIGSTOP);
        leaving->Send(half);
        leaving.reset();
        RawClient next(socket);
        ASSERT_TRUE(next.connected());
        next.Send(EncodeFrame(kHello, 1, hello));
        daemon->Signal(SIGCONT);
        EXPECT_TRUE(next.AnsweredWithin(2s));
    }
}

TEST_F(HostileClients, ControlFramesAreServedWhileTheBoardIsUnplugged) {
    TqLink link(SocketOptions("unix:" + socket));
    ASSERT_EQ(link.Control("plug 0"), "ok");
    EXPECT_EQ(link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]), 0);
    EXPECT_EQ(link.Control("plug 1"), "ok");
    EXPECT_NE(link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]), 0);
}

TEST_F(HostileClients, ASecondDaemonNeitherStealsNorDeletesTheSocket) {
    Daemon second({"--listen", "unix:" + socket});
    EXPECT_EQ(second.Wait(), 2) << "the live socket is detected";
    EXPECT_TRUE(Served(socket));

    // A daemon that finds its socket replaced leaves the new one alone when it ends.
    fs::remove(socket);
    Daemon third({"--listen", "unix:" + socket});
    ASSERT_TRUE(Served(socket));
    EXPECT_EQ(daemon->Stop(), 0);
    EXPECT_TRUE(fs::exists(socket));
    EXPECT_TRUE(Served(socket));
    EXPECT_EQ(third.Stop(), 0);
    EXPECT_FALSE(fs::exists(socket));
}

}  // namespace
}  // namespace tq
