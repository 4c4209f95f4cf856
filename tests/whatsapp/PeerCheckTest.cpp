/*
 * Checks that the client sends nothing unless the socket path, the owner of the socket file and
 * the process behind it are as expected. Each case makes one of these wrong, calls sendDraftSync
 * off the main thread, and expects the same refusal plus proof from the listener's side that
 * nothing arrived. For the wrong process a forked child with another user id does the listening
 * and reports back through a pipe.
 */
#include "WhatsAppTestSupport.h"

#include "support/FakeWhatsAppService.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::WhatsAppRPCClient;
using nlohmann::json;

namespace {

// Serves as user id and as group id.
constexpr uid_t kNobody = 65534;

// The three refusals look alike to the caller: a socket error from "connect()" with EACCES. A
// failed ASSERT leaves just this helper, so the calling test goes on to its own checks.
void expectRefusedBeforeWriting(const RPCOutcome<SendResult> &outcome)
{
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::SocketError);
    EXPECT_EQ(outcome.error->errnoValue, EACCES);
    EXPECT_EQ(outcome.error->op, QStringLiteral("connect()"));
}

// A listener run by another user: a child process binds the socket file (so the file is ours),
// drops to "nobody", listens, and reports through a pipe how many bytes the first client wrote.
class ForeignListener {
public:
    explicit ForeignListener(const QString &path)
    {
        int ready[2];
        if (::pipe(m_report) != 0 || ::pipe(ready) != 0)
            return;
        // Encoded before the fork, so the child needs no Qt calls and gets by with system calls
        // and a memcpy.
        const QByteArray encoded = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_report[0]);
            ::close(ready[0]);
            // The order matters. bind() comes first, while the process is still ours, so the file
            // has our owner. setgid() precedes setuid(), because the group can no longer be
            // changed once the user is given up. listen() comes last, as Linux shows a client the
            // credentials the listener had at that moment.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::listen(fd, 4) != 0)
                ::_exit(3);
            (void)::write(ready[1], "r", 1);
            // Takes one client and counts until it closes, so the total goes out only after that
            // client is done.
            const int client = ::accept(fd, nullptr, nullptr);
            long total = 0;
            char buffer[512];
            for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;)
                total += n;
            (void)::write(m_report[1], &total, sizeof total);
            ::_exit(0);
        }
        ::close(m_report[1]);
        ::close(ready[1]);
        char byte = 0;
        // Waits until the child listens. If the child fails it exits, the last write end closes,
        // and read() returns 0, which leaves m_ready false instead of hanging.
        m_ready = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ForeignListener()
    {
        // The child may still be blocked in accept() or read(), so it is killed, then reaped so
        // that no zombie stays behind.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_report[0]);
    }
    bool ready() const { return m_ready; }
    // Blocks until the child reports, so a client must have connected and closed before. Returns
    // -1 if the child ended without a report, which keeps that apart from a true 0.
    long bytesReceived()
    {
        long total = -1;
        if (::read(m_report[0], &total, sizeof total) != sizeof total)
            return -1;
        return total;
    }

private:
    pid_t m_pid = -1;
    int m_report[2] = { -1, -1 };
    bool m_ready = false;
};

TEST(PeerCheck, ALinkToTheServiceSocketIsRefusedBeforeAnyByte)
{
    QTemporaryDir dir;
    FakeWhatsAppService service;
    ASSERT_TRUE(service.listen(dir.filePath(QStringLiteral("real.sock"))));
    service.setReply(QStringLiteral("sendDraft"), FakeRpcReply::ok({ { "ok", true } }));
    const QString link = dir.filePath(QStringLiteral("daemon.sock"));
    ASSERT_TRUE(QFile::link(service.socketPath(), link));

    CallOptions options;
    options.socketPath = link;
    expectRefusedBeforeWriting(
        watest::offMainThread([&] { return sendDraftSync(QStringLiteral("d-1"), options); }));
    // The link is refused before connecting, not just before writing: the service has not even
    // seen a connection.
    EXPECT_EQ(service.connectionsAccepted(), 0);

    // The same service through its own file answers.
    options.socketPath = service.socketPath();
    // The counter-check: same service, same call, so it was the link that caused the refusal.
    const auto direct = watest::offMainThread([&] { return sendDraftSync(QStringLiteral("d-1"), options); });
    EXPECT_TRUE(direct.value);
}

TEST(PeerCheck, AnotherUsersSocketFileOrPeerGetsNoRequest)
{
    // Giving a file away and changing the user id both need root.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs to act as another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    CallOptions options;
    options.timeoutMs = 5000;

    // A socket file that belongs to someone else, even with our own listener behind it.
    FakeWhatsAppService service;
    ASSERT_TRUE(service.listen(dir.filePath(QStringLiteral("theirs.sock"))));
    // The listener still runs as us, so the owner of the file is the one thing that is wrong here.
    ASSERT_EQ(::lchown(QFile::encodeName(service.socketPath()).constData(), kNobody, kNobody), 0);
    options.socketPath = service.socketPath();
    expectRefusedBeforeWriting(
        watest::offMainThread([&] { return sendDraftSync(QStringLiteral("d-1"), options); }));
    EXPECT_EQ(service.connectionsAccepted(), 0);

    // Our file, but the process listening on it runs as someone else.
    const QString foreign = dir.filePath(QStringLiteral("foreign.sock"));
    // The file alone looks right in this case and the peer is known only once connected. That is
    // why the test counts bytes here and not connections.
    ForeignListener listener(foreign);
    ASSERT_TRUE(listener.ready());
    options.socketPath = foreign;
    expectRefusedBeforeWriting(
        watest::offMainThread([&] { return sendDraftSync(QStringLiteral("secret-draft"), options); }));
    EXPECT_EQ(listener.bytesReceived(), 0) << "not one byte of the request reached the other user";
}

} // namespace
