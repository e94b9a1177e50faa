// The benchmark's relay, which plays a slow link where the kernel cannot: what goes through it
// in either direction arrives whole and unchanged, and it does not arrive before the delay.

#include "BytePattern.h"

#include <QElapsedTimer>
#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A server on a free loopback port that sends back every byte it gets until the client closes.
class EchoServer {
public:
    EchoServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t size = sizeof a;
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 4);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int fd = accept(m_listener, nullptr, nullptr);
            char buffer[65536];
            for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
                for (ssize_t at = 0; at < got;)
                    at += std::max<ssize_t>(1, write(fd, buffer + at, size_t(got - at)));
            close(fd);
        });
    }
    ~EchoServer()
    {
        m_thread.join();
        close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

QByteArray readExactly(int fd, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype at = 0;
    for (ssize_t got; at < size && (got = read(fd, bytes.data() + at, size_t(size - at))) > 0;)
        at += got;
    bytes.truncate(at);
    return bytes;
}

TEST(RelayTest, CarriesBothDirectionsWholeAfterTheDelay)
{
    constexpr int DelayMs = 20;
    EchoServer echo;
    QProcess relay;
    relay.start(QStringLiteral(FERROWIND_RELAY),
                {QStringLiteral("0"), QString::number(echo.port()), QString::number(DelayMs), QStringLiteral("1000")});
    ASSERT_TRUE(relay.waitForReadyRead(10000)) << relay.readAllStandardError().toStdString();
    const int port = relay.readLine().trimmed().toInt();

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(write(fd, "a", 1), 1);
    EXPECT_EQ(readExactly(fd, 1), QByteArray("a"));

    // A round trip crosses the link twice: it cannot take less than two delays.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(write(fd, "b", 1), 1);
    EXPECT_EQ(readExactly(fd, 1), QByteArray("b"));
    EXPECT_GE(timer.elapsed(), 2 * DelayMs);

    // Every byte value, both ways at once, and the close passed on after the last byte.
    const QByteArray sent = patterned(3 << 20);
    std::thread writer([fd, &sent] {
        for (qsizetype at = 0; at < sent.size();)
            at += std::max<ssize_t>(1, write(fd, sent.constData() + at, size_t(sent.size() - at)));
        shutdown(fd, SHUT_WR);
    });
    const QByteArray back = readExactly(fd, sent.size() + 1);
    writer.join();
    close(fd);
    EXPECT_EQ(back.size(), sent.size());
    EXPECT_TRUE(back == sent);
    relay.kill();
    relay.waitForFinished();
}

} // namespace
