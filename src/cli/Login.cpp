#include "cli/Login.h"

#include "base/Settings.h"
#include "cli/Arguments.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <cstdio>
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

QString askPassword()
{
    std::fputs("Enter password: ", stderr);
    std::fflush(stderr);
    std::string line;
    {
        const EchoOff echoOff(STDIN_FILENO);
        for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
            line.push_back(char(c));
    }
    if (std::ferror(stdin))
        throw DbError(QStringLiteral("Could not read the password."));
    return QString::fromStdString(line);
}

} // namespace

CliLogin ResolveLogin(const Arguments& arguments)
{
    CliLogin login;
    const QStringList loginOptions{QStringLiteral("host"),     QStringLiteral("port"),
                                   QStringLiteral("user"),     QStringLiteral("database"),
                                   QStringLiteral("password"), QStringLiteral("defaults-file")};
    const bool anyGiven =
        std::any_of(loginOptions.begin(), loginOptions.end(), [&](const QString& name) { return arguments.has(name); });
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
}
