/*
 * Declares the options every command takes on top of its own, in four groups: login, connection,
 * encryption and output. Each group is a function-local static, built on the first call and
 * returned by reference, so the pointers CommonOptionGroups keeps stay valid for the whole run. An
 * option gives its long name, its letter (QChar() for none), its kind, the name its value shows in
 * the help, and its help text, split into lines with "\n".
 */
#include "cli/CommonOptions.h"

// A group holds its name, its heading in the help and its options. Login and encryption add a
// closing note of lines indented by two spaces and ended by "\n"; connection and output have none.
const OptionGroup& LoginOptions()
{
    // -p is a flag whose last field holds a refusal. The parser therefore reads the rest of
    // "-pSECRET" as its value, and a flag given a value yields that refusal instead of "takes no
    // value"; "--password=x" gets the same refusal. The defaults files are ExistingFile, so
    // ReadValues turns away a path that is not a regular file with "the option file ... is not
    // there".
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
                            "from the command line); otherwise MYSQL_PWD's, else an\n"
                            "option file's"),
             QString(), 0, 0,
             QStringLiteral("a password is never taken from the command line: -p asks for it, "
                            "or set MYSQL_PWD or use --defaults-file")},
            {QStringLiteral("defaults-file"), QChar(), ValueKind::ExistingFile, QStringLiteral("FILE"),
             QStringLiteral("read FILE only, not the usual option files"), QStringLiteral("option file")},
            {QStringLiteral("defaults-extra-file"), QChar(), ValueKind::ExistingFile, QStringLiteral("FILE"),
             QStringLiteral("read FILE too, after the system's option files and\n"
                            "before ~/.my.cnf"),
             QStringLiteral("option file")},
            {QStringLiteral("no-defaults"), QChar(), ValueKind::Flag, QString(), QStringLiteral("read no option file")},
            {QStringLiteral("saved-login"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("log in as the login window last did; -h -P -u -D -p\n"
                            "given beside it still win")},
        },
        QStringLiteral("  The option files' groups [client], [client-server], [client-mariadb] and\n"
                       "  [ferrowind-cli] are read on every run (/etc/my.cnf, /etc/mysql/my.cnf,\n"
                       "  ~/.my.cnf, ...); the command line wins over MYSQL_PWD, which wins over them.\n"),
    };
    return group;
}

const OptionGroup& ConnectionOptions()
{
    // Socket and protocol are plain Text, so ReadValues accepts any value they are given.
    static const OptionGroup group{
        QStringLiteral("Connection"),
        QStringLiteral("Connection:"),
        {
            {QStringLiteral("socket"), QLatin1Char('S'), ValueKind::Text, QStringLiteral("PATH"),
             QStringLiteral("the server's local socket; connect through it")},
            {QStringLiteral("protocol"), QChar(), ValueKind::Text, QStringLiteral("PROTOCOL"),
             QStringLiteral("tcp or socket (default: the local socket for\n"
                            "localhost with no port or 3306, else TCP)")},
            {QStringLiteral("compress"), QLatin1Char('C'), ValueKind::Flag, QString(),
             QStringLiteral("compress the session, whatever the server")},
        },
    };
    return group;
}

const OptionGroup& EncryptionOptions()
{
    // Every certificate, key and list path here is Text, not ExistingFile, so ReadValues does not
    // look for the file. --ssl and --skip-ssl are both plain flags; the note states the rule
    // between them.
    static const OptionGroup group{
        QStringLiteral("Encryption"),
        QStringLiteral("Encryption (TLS is used whenever the server offers it):"),
        {
            {QStringLiteral("ssl"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("ask for TLS (the default; undoes an option file's\n"
                            "skip-ssl)")},
            {QStringLiteral("skip-ssl"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("never ask for TLS: a plain session")},
            {QStringLiteral("ssl-ca"), QChar(), ValueKind::Text, QStringLiteral("FILE"),
             QStringLiteral("the CA certificates (PEM) the server's must verify\n"
                            "against")},
            {QStringLiteral("ssl-capath"), QChar(), ValueKind::Text, QStringLiteral("DIR"),
             QStringLiteral("a folder of CA certificates (PEM)")},
            {QStringLiteral("ssl-cert"), QChar(), ValueKind::Text, QStringLiteral("FILE"),
             QStringLiteral("this client's certificate (PEM)")},
            {QStringLiteral("ssl-key"), QChar(), ValueKind::Text, QStringLiteral("FILE"),
             QStringLiteral("this client's private key (PEM)")},
            {QStringLiteral("ssl-crl"), QChar(), ValueKind::Text, QStringLiteral("FILE"),
             QStringLiteral("a list of revoked certificates (PEM)")},
            {QStringLiteral("ssl-crlpath"), QChar(), ValueKind::Text, QStringLiteral("DIR"),
             QStringLiteral("a folder of lists of revoked certificates")},
            {QStringLiteral("ssl-cipher"), QChar(), ValueKind::Text, QStringLiteral("CIPHERS"),
             QStringLiteral("the TLS ciphers allowed")},
            {QStringLiteral("ssl-verify-server-cert"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("the server's certificate must verify and name\n"
                            "the host; a server without TLS is refused")},
        },
        QStringLiteral("  Each --ssl-* option implies --ssl; --skip-ssl cannot go with them.\n"),
    };
    return group;
}

const OptionGroup& OutputOptions()
{
    // help and version lift the check that each option belongs to the command. json, given before
    // any "--", makes a usage error come out as JSON too.
    static const OptionGroup group{
        QStringLiteral("Output"),
        QStringLiteral("Output:"),
        {
            {QStringLiteral("json"), QChar(), ValueKind::Flag, QString(),
             QStringLiteral("one JSON object on standard output, errors included:\n"
                            "  a record per item, then the summary")},
            {QStringLiteral("quiet"), QLatin1Char('q'), ValueKind::Flag, QString(),
             QStringLiteral("no progress and no summary on standard error")},
            {QStringLiteral("help"), QChar(), ValueKind::Flag, QString(), QStringLiteral("this text")},
            {QStringLiteral("version"), QLatin1Char('V'), ValueKind::Flag, QString(), QStringLiteral("the version")},
        },
    };
    return group;
}

const QList<const OptionGroup*>& CommonOptionGroups()
{
    // Built once, in this order; each call here makes its group exist before its address is taken.
    static const QList<const OptionGroup*> groups{&LoginOptions(), &ConnectionOptions(), &EncryptionOptions(),
                                                  &OutputOptions()};
    return groups;
}
