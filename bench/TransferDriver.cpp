// Ferrowind's side of the benchmark: one transfer through the same engines as the windows, in a
// process of its own that logs in with its own connection, as the program does for each run.
//   ferrowind_transfer download DATABASE TABLE FOLDER   every value of `v` into FOLDER/f<n>.bin
//   ferrowind_transfer upload DATABASE TABLE LIST       each file named in LIST into a new row
// The server comes from FERROWIND_TEST_HOST, _PORT, _USER and _PASSWORD.

#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/TransferSession.h"
#include "download/BlobExport.h"
#include "upload/BlobImport.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// As the upload window does: the event loop runs each time the upload asks whether to stop.
class EventLoopProgress : public TransferObserver {
public:
    bool shouldStop() override
    {
        QCoreApplication::processEvents();
        return false;
    }
};

QString connectionString(const QString& database)
{
    return BuildConnectionString(LoginValues{
        qEnvironmentVariable("FERROWIND_TEST_HOST"), qEnvironmentVariable("FERROWIND_TEST_USER"),
        qEnvironmentVariable("FERROWIND_TEST_PASSWORD"), database, qEnvironmentVariable("FERROWIND_TEST_PORT")});
}

int download(const QString& database, const QString& table, const QString& folder)
{
    Connection connection;
    OpenTransferSession(connection, connectionString(database), SessionUse::Read);
    const ExportOutcome outcome =
        SaveBlobsToFiles(connection, table, QStringLiteral("v"), QStringLiteral("f"), folder, QStringLiteral("bin"));
    return outcome.binary ? 0 : 1;
}

int upload(const QString& database, const QString& table, const QString& listFile)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + listFile.toStdString());
    const QStringList paths = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Connection connection;
    OpenTransferSession(connection, connectionString(database), SessionUse::Upload);
    EventLoopProgress progress;
    for (const QString& path : paths)
        StoreFileAsBlob(connection, table, QStringLiteral("v"), path, progress);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("download"))
            return download(args[2], args[3], args[4]);
        if (args.size() == 5 && args[1] == QLatin1String("upload"))
            return upload(args[2], args[3], args[4]);
        std::fprintf(stderr, "usage: ferrowind_transfer download|upload DATABASE TABLE FOLDER|LIST\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
