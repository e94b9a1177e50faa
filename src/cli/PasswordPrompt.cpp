#include "cli/PasswordPrompt.h"

#include "base/Cancel.h"
#include "db/DbError.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Restores the terminal's echo however the reading ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        m_active = isatty(fd) && tcgetattr(fd, &m_saved) == 0;
        if (m_active) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(fd, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff()
    {
        if (m_active) {
            tcsetattr(m_fd, TCSAFLUSH, &m_saved);
            std::fputs("\n", stderr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

// One byte of standard input, or false at its end. The stop signals restart a read, so the wait
// is a poll, which they do end: Ctrl-C at the prompt stops the program with the echo back on.
bool readByte(char& byte)
{
    for (;;) {
        if (Cancel::requested())
            throw DbError(QStringLiteral("The password prompt was stopped."));
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready < 0 && errno != EINTR)
            throw DbError(QStringLiteral("Could not read the password."));
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno != EINTR)
            throw DbError(QStringLiteral("Could not read the password."));
        if (got >= 0)
            return got == 1;
    }
}

} // namespace

QString AskPassword()
{
    std::fputs("Enter password: ", stderr);
    std::fflush(stderr);
    std::string line;
    const EchoOff echoOff(STDIN_FILENO);
    for (char c; readByte(c) && c != '\n';)
        line.push_back(c);
    return QString::fromStdString(line);
}
