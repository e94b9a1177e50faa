#include "cli/Login.h"

#include "base/Cancel.h"
#include "base/Settings.h"
#include "cli/Arguments.h"
#include "cli/CommonOptions.h"
#include "db/Connection.h"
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

QString askPassword()
{
    std::fputs("Enter password: ", stderr);
    std::fflush(stderr);
    std::string line;
    const EchoOff echoOff(STDIN_FILENO);
    for (char c; readByte(c) && c != '\n';)
        line.push_back(c);
    return QString::fromStdString(line);
}

} // namespace

CliLogin ResolveLogin(const Arguments& arguments)
{
    CliLogin login;
    const QList<Option>& loginOptions = LoginOptions().options;
    const bool anyGiven = std::any_of(loginOptions.begin(), loginOptions.end(),
                                      [&](const Option& option) { return arguments.has(option.name); });
    if (!anyGiven) {
        login.values.server = Settings::get(Settings::Key::Server, QStringLiteral("localhost"));
        login.values.user = Settings::get(Settings::Key::User);
        login.values.password = Settings::get(Settings::Key::Password);
        login.values.database = Settings::get(Settings::Key::Database);
        login.values.port = Settings::get(Settings::Key::Port, QStringLiteral("3306"));
        return login;
    }
    login.readOptionFiles = true;
    login.optionFile = arguments.value(QStringLiteral("defaults-file"));
    login.values.server = arguments.value(QStringLiteral("host"));
    login.values.port = arguments.value(QStringLiteral("port"));
    login.values.user = arguments.value(QStringLiteral("user"));
    login.values.database = arguments.value(QStringLiteral("database"));
    if (arguments.has(QStringLiteral("password")))
        login.values.password = askPassword();
    else
        login.values.password = qEnvironmentVariable("MYSQL_PWD");
    return login;
}

void PrepareConnection(Connection& connection, const CliLogin& login)
{
    if (login.readOptionFiles)
        connection.readOptionFile(login.optionFile, QStringLiteral("client"));
    connection.setLoginStop(&Cancel::requested); // a stop signal never waits on a silent server
}
