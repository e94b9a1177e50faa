#include "cli/Commands.h"

#include "base/Cancel.h"
#include "base/FileError.h"
#include "base/TransferObserver.h"
#include "cli/Arguments.h"
#include "cli/Help.h"
#include "cli/Login.h"
#include "cli/Output.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "download/BlobExport.h"
#include "download/DownloadRun.h"
#include "fs/FolderWalk.h"
#include "schema/Schema.h"
#include "upload/UploadRun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

namespace {

void printOut(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
}

int usageError(const QString& text)
{
    PrintError(text);
    PrintError(QStringLiteral("\"ferrowind-cli --help\" lists the commands and options"));
    return ExitStatus::UsageOrLogin;
}

// Why the operands cannot do, or the empty text.
QString checkOperands(const Arguments& arguments)
{
    const QString& command = arguments.command;
    const qsizetype count = arguments.operands.size();
    if (command == QLatin1String("tables") && count != 0)
        return QStringLiteral("tables takes no operand");
    if (command == QLatin1String("fields") && count != 1)
        return QStringLiteral("fields takes one TABLE");
    if (command == QLatin1String("download")) {
        if (count != 3)
            return QStringLiteral("download takes TABLE FIELD DIR");
        if (!QFileInfo(arguments.operands[2]).isDir())
            return QStringLiteral("\"%1\" is not a folder").arg(arguments.operands[2]);
        bool ok = true;
        const int pad = arguments.value(QStringLiteral("pad"), QStringLiteral("0")).toInt(&ok);
        if (!ok || pad < 0 || pad > 40)
            return QStringLiteral("--pad takes a number of digits from 0 to 40");
    }
    if (command == QLatin1String("upload") && count < 3)
        return QStringLiteral("upload takes TABLE FIELD and at least one PATH");
    if (arguments.has(QStringLiteral("defaults-file")) &&
        !QFileInfo(arguments.value(QStringLiteral("defaults-file"))).isFile())
        return QStringLiteral("the option file \"%1\" is not there")
            .arg(arguments.value(QStringLiteral("defaults-file")));
    return QString();
}

void printNames(QStringList names, bool json)
{
    std::sort(names.begin(), names.end(), Schema::lessForPeople);
    if (json) {
        printOut(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    for (const QString& name : std::as_const(names))
        printOut(name.toUtf8() + '\n');
}

// A transfer: its report, shown as it goes and summed up at the end.
class Transfer {
public:
    explicit Transfer(const Arguments& arguments)
        : m_arguments(arguments), m_watcher(!arguments.has(QStringLiteral("quiet")))
    {}
    TransferReport report;
    ConsoleWatcher& watcher() { return m_watcher; }

    int finish(const QString& fatal = QString())
    {
        m_watcher.finish();
        // A failure that follows a stop signal is the signal's doing (a session it cut off, say).
        report.cancelled = report.cancelled || Cancel::requested();
        const QString error = report.cancelled ? QString() : fatal;
        const double seconds = m_watcher.seconds();
        if (!error.isEmpty())
            PrintError(error);
        if (!m_arguments.has(QStringLiteral("quiet")) || report.cancelled)
            std::fprintf(stderr, "%s\n", SummaryLine(m_arguments.command, report, seconds).toLocal8Bit().constData());
        if (m_arguments.has(QStringLiteral("json")))
            printOut(SummaryJson(m_arguments.command, report, seconds, error));
        if (report.cancelled)
            return ExitStatus::Interrupted;
        return error.isEmpty() && report.failures.isEmpty() ? ExitStatus::Done : ExitStatus::SomeFailed;
    }

private:
    const Arguments& m_arguments;
    ConsoleWatcher m_watcher;
};

int download(Connection& connection, const Arguments& arguments)
{
    DownloadOptions options;
    options.table = arguments.operands[0];
    options.field = arguments.operands[1];
    options.folder = arguments.operands[2];
    options.prefix = arguments.value(QStringLiteral("prefix"));
    options.extension = arguments.value(QStringLiteral("ext"));
    options.pad = arguments.value(QStringLiteral("pad"), QStringLiteral("0")).toInt();
    options.nameFrom = arguments.value(QStringLiteral("name-from"));
    options.verify = arguments.has(QStringLiteral("verify"));
    Transfer transfer(arguments);
    try {
        int type = 0;
        if (!RunDownload(connection, options, transfer.report, transfer.watcher(), type))
            return transfer.finish(NotBinaryMessage(type).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    } catch (const DbError& error) {
        return transfer.finish(error.message());
    } catch (const FileError& error) {
        return transfer.finish(error.message());
    }
    return transfer.finish();
}

QStringList expandPaths(const Arguments& arguments)
{
    const QString pattern = arguments.value(QStringLiteral("pattern"), QStringLiteral("*"));
    const bool recurse = arguments.has(QStringLiteral("recursive"));
    TransferObserver noProgress;
    QStringList paths;
    for (const QString& path : arguments.operands.mid(2)) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            paths += FolderUploadFiles(path, pattern, recurse, noProgress);
        else
            paths.append(path);
    }
    return paths;
}

int upload(Connection& connection, const Arguments& arguments)
{
    UploadOptions options;
    options.table = arguments.operands[0];
    options.field = arguments.operands[1];
    options.verify = arguments.has(QStringLiteral("verify"));
    Transfer transfer(arguments);
    try {
        RunUpload(connection, options, expandPaths(arguments), transfer.report, transfer.watcher());
    } catch (const DbError& error) {
        return transfer.finish(error.message());
    }
    return transfer.finish();
}

// Names the session to the stop signals, which cut it off (base/Cancel.h), for as long as it is open.
class SessionCutOff {
public:
    explicit SessionCutOff(const Connection& connection) { Cancel::setSessionSocket(connection.socket()); }
    ~SessionCutOff() { Cancel::setSessionSocket(-1); }
    SessionCutOff(const SessionCutOff&) = delete;
    SessionCutOff& operator=(const SessionCutOff&) = delete;
};

} // namespace

int RunCommand(const Arguments& arguments)
{
    if (!arguments.error.isEmpty())
        return usageError(arguments.error);
    if (arguments.has(QStringLiteral("help"))) {
        const QString help = HelpText(arguments.command);
        if (help.isEmpty())
            return usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.command));
        printOut(help.toUtf8());
        return ExitStatus::Done;
    }
    if (arguments.command.isEmpty())
        return usageError(QStringLiteral("no command given"));
    if (HelpText(arguments.command).isEmpty())
        return usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.command));
    if (const QString problem = checkOperands(arguments); !problem.isEmpty())
        return usageError(problem);

    Connection connection;
    try {
        const CliLogin login = ResolveLogin(arguments);
        PrepareConnection(connection, login);
        connection.setMode(3);
        connection.setCommandTimeout(5000);
        connection.setConnectionTimeout(30);
        const bool uploading = arguments.command == QLatin1String("upload");
        connection.open(BuildConnectionString(login.values) + (uploading ? UploadOption : QString()));
    } catch (const DbError& error) {
        if (Cancel::requested())
            return Transfer(arguments).finish();
        PrintError(QStringLiteral("login failed: ") + error.message());
        if (arguments.has(QStringLiteral("json")))
            printOut(SummaryJson(arguments.command, TransferReport(), 0,
                                 QStringLiteral("login failed: ") + error.message()));
        return ExitStatus::UsageOrLogin;
    }

    const SessionCutOff cutOff(connection);
    const bool json = arguments.has(QStringLiteral("json"));
    try {
        if (arguments.command == QLatin1String("tables"))
            printNames(Schema::tableNames(connection), json);
        else if (arguments.command == QLatin1String("fields"))
            printNames(Schema::fieldNames(connection, arguments.operands[0]), json);
        else if (arguments.command == QLatin1String("download"))
            return download(connection, arguments);
        else
            return upload(connection, arguments);
    } catch (const DbError& error) {
        if (Cancel::requested())
            return Transfer(arguments).finish();
        PrintError(error.message());
        return ExitStatus::SomeFailed;
    }
    return ExitStatus::Done;
}
