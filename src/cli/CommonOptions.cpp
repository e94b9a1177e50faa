#include "cli/CommonOptions.h"

const OptionGroup& LoginOptions()
{
    static const OptionGroup group{
        QStringLiteral("Login"),
        QStringLiteral("Login (as the mariadb client):"),
        {
            {QStringLiteral("host"), QLatin1Char('h'), ValueKind::Text, QStringLiteral("HOST"),
             QStringLiteral("server (default: the option files', else localhost)")},
            {QStringLiteral("port"), QLatin1Char('P'), ValueKind::Text, QStringLiteral("PORT"), QStringLiteral("port")},
            {QStringLiteral("user"), QLatin1Char('u'), ValueKind::Text, QStringLiteral("USER"),
             QStringLiteral("user name")},
            {QStringLiteral("database"), QLatin1Char('D'), ValueKind::Text, QStringLiteral("DATABASE"),
             QStringLiteral("database")},
            {QStringLiteral("password"), QLatin1Char('p'), ValueKind::Flag, QString(),
             QStringLiteral("ask for the password, without echo (it is never taken\n"
                            "from the command line); otherwise MYSQL_PWD is used"),
             QString(), 0, 0,
             QStringLiteral("a password is never taken from the command line: -p asks for it, "
                            "or set MYSQL_PWD or use --defaults-file")},
            {QStringLiteral("defaults-file"), QChar(), ValueKind::ExistingFile, QStringLiteral("FILE"),
             QStringLiteral("read the [client] group of FILE only; without it the\n"
                            "usual option files' [client] group fills what is not given"),
             QStringLiteral("option file")},
        },
        QStringLiteral("  With no login option at all, the values saved by the login window are used.\n"),
    };
    return group;
}

const OptionGroup& OutputOptions()
{
    static const OptionGroup group{
        QStringLiteral("Output"),
        QStringLiteral("Output:"),
        {
            {QStringLiteral("json"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("one summary object on standard output")},
            {QStringLiteral("quiet"), QLatin1Char('q'), ValueKind::Flag, QString(),
             QStringLiteral("no progress and no summary on standard error")},
            {QStringLiteral("help"), QChar(), ValueKind::Flag, QString(), QStringLiteral("this text")},
            {QStringLiteral("version"), QLatin1Char('V'), ValueKind::Flag, QString(), QStringLiteral("the version")},
        },
    };
    return group;
}
