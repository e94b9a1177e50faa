// Times Ferrowind's download and upload next to the MariaDB tools doing the same work, and
// reports Ferrowind's peak resident memory. Run through scripts/bench, which starts a server.

#include "ChildProcess.h"
#include "base/Progress.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/RecordSet.h"
#include "download/BlobExport.h"
#include "upload/BlobImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

const QString Database = QStringLiteral("ferro_bench");
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr int Rounds = 3;

struct Case {
    QString name;
    int count;
    qint64 size;
    double goal;
};

LoginValues login()
{
    return LoginValues{qEnvironmentVariable("FERROWIND_TEST_HOST", QStringLiteral("127.0.0.1")),
                       qEnvironmentVariable("FERROWIND_TEST_USER"), qEnvironmentVariable("FERROWIND_TEST_PASSWORD"),
                       Database, qEnvironmentVariable("FERROWIND_TEST_PORT")};
}

void connect(Connection& connection, const QString& suffix = QString())
{
    LoginValues values = login();
    values.database.clear();
    connection.open(BuildConnectionString(values) + suffix);
    connection.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + Database);
    connection.execute(QStringLiteral("USE ") + Database);
}

qint64 scalar(Connection& connection, const QString& sql)
{
    RecordSet records = connection.execute(sql);
    return records.eof() ? 0 : records.field(0).value().toLongLong();
}

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void report(const Case& c, double ours, double theirs, long peakKiB, const QString& reference)
{
    const double ratio = ours / theirs;
    print(QStringLiteral("%1  %2 x %3 KiB: ferrowind %4 s, %5 %6 s, ratio %7 (goal <= %8), peak RSS %9 MiB")
              .arg(c.name, -8)
              .arg(c.count)
              .arg(c.size / KiB)
              .arg(ours, 0, 'f', 3)
              .arg(reference)
              .arg(theirs, 0, 'f', 3)
              .arg(ratio, 0, 'f', 2)
              .arg(c.goal, 0, 'f', 2)
              .arg(double(peakKiB) / 1024.0, 0, 'f', 1));
}

// ferrowind-cli's login options; the password goes through MYSQL_PWD.
QStringList cliLogin()
{
    const LoginValues values = login();
    qputenv("MYSQL_PWD", values.password.toUtf8());
    return {QStringLiteral("-h"), values.server, QStringLiteral("-P"), values.port,
            QStringLiteral("-u"), values.user,   QStringLiteral("-D"), values.database};
}

// The command line against the engine it drives (goal: within 5 %) and the MariaDB tool.
void reportCli(const Case& c, double cli, double engine, double tool)
{
    print(QStringLiteral("%1  %2 x %3 KiB: ferrowind-cli %4 s, against the engine %5 (goal <= 1.05), "
                         "against the tool %6")
              .arg(c.name, -8)
              .arg(c.count)
              .arg(c.size / KiB)
              .arg(cli, 0, 'f', 3)
              .arg(cli / engine, 0, 'f', 2)
              .arg(cli / tool, 0, 'f', 2));
}

// Rounds alternate which side goes first, so neither always meets the other's after-effects.
void alternate(int round, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    if (round % 2 == 0) {
        ours();
        theirs();
    } else {
        theirs();
        ours();
    }
}

// ---- download ----

void fillTable(Connection& connection, const Case& c)
{
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(c.name));
    if (scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.name)) == c.count)
        return;
    connection.execute(QStringLiteral("TRUNCATE TABLE %1").arg(c.name));
    connection.execute(QStringLiteral("INSERT INTO %1 (v) SELECT REPEAT(CHAR(seq MOD 251), %2) FROM seq_1_to_%3")
                           .arg(c.name)
                           .arg(c.size)
                           .arg(c.count));
}

int childDownload(const QString& table, const QString& folder)
{
    Connection connection;
    connect(connection);
    SaveBlobsToFiles(connection, table, QStringLiteral("v"), QStringLiteral("f"), folder, QStringLiteral("bin"));
    return 0;
}

void benchDownload(const QString& self, const QString& work)
{
    const QList<Case> cases{{QStringLiteral("d_1m"), 200, MiB, 1.10},
                            {QStringLiteral("d_256m"), 2, 256 * MiB, 1.10},
                            {QStringLiteral("d_4k"), 20000, 4 * KiB, 1.5}};
    Connection connection;
    connect(connection);
    const LoginValues values = login();
    qputenv("MYSQL_PWD", values.password.toUtf8());
    for (const Case& c : cases) {
        fillTable(connection, c);
        const QString folder = work + QStringLiteral("/") + c.name;
        double ours = 1e9, theirs = 1e9, cli = 1e9;
        long peak = 0;
        for (int round = 0; round < Rounds; ++round) {
            const auto runOurs = [&] {
                QDir(folder).removeRecursively();
                QDir().mkpath(folder);
                const ChildRun run = runChild(self, {QStringLiteral("--child-download"), c.name, folder});
                if (run.exitCode != 0)
                    print(QStringLiteral("ferrowind download failed for %1").arg(c.name));
                ours = std::min(ours, run.seconds);
                peak = std::max(peak, run.peakKiB);
            };
            const auto runTheirs = [&] {
                const ChildRun client = runChild(
                    QStringLiteral("mariadb"),
                    {QStringLiteral("--no-defaults"), QStringLiteral("-h"), values.server, QStringLiteral("-P"),
                     values.port, QStringLiteral("-u"), values.user, QStringLiteral("--quick"), QStringLiteral("--raw"),
                     QStringLiteral("--max-allowed-packet=1G"), QStringLiteral("--skip-column-names"),
                     QStringLiteral("-e"), QStringLiteral("SELECT v FROM %1.%2").arg(Database, c.name)},
                    work + QStringLiteral("/client.out"));
                theirs = std::min(theirs, client.seconds);
            };
            const auto runCli = [&] {
                QDir(folder).removeRecursively();
                QDir().mkpath(folder);
                const ChildRun run =
                    runChild(QStringLiteral(FERROWIND_CLI),
                             QStringList{QStringLiteral("download"), c.name, QStringLiteral("v"), folder,
                                         QStringLiteral("--prefix"), QStringLiteral("f"), QStringLiteral("--ext"),
                                         QStringLiteral("bin"), QStringLiteral("--quiet")} +
                                 cliLogin());
                if (run.exitCode != 0)
                    print(QStringLiteral("ferrowind-cli download failed for %1").arg(c.name));
                cli = std::min(cli, run.seconds);
            };
            alternate(
                round,
                [&] {
                    runOurs();
                    runCli();
                },
                runTheirs);
        }
        report(c, ours, theirs, peak, QStringLiteral("mariadb client"));
        reportCli(c, cli, ours, theirs);
        QDir(folder).removeRecursively();
        QFile::remove(work + QStringLiteral("/client.out"));
    }
}

// ---- upload ----

class NoProgress : public Progress {};

QStringList makeFiles(const QString& folder, const Case& c)
{
    QDir().mkpath(folder);
    QStringList paths;
    QByteArray block(MiB, Qt::Uninitialized);
    for (int i = 0; i < c.count; ++i) {
        const QString path = folder + QStringLiteral("/%1.bin").arg(i);
        paths.append(path);
        if (QFileInfo(path).size() == c.size)
            continue;
        for (qint64 b = 0; b < block.size(); ++b)
            block[b] = char((b * 31 + i) & 0xFF);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 left = c.size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    return paths;
}

int childUpload(const QString& table, const QString& listFile)
{
    QFile list(listFile);
    list.open(QIODevice::ReadOnly);
    const QStringList paths = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Connection connection;
    connect(connection, UploadOption);
    NoProgress progress;
    for (const QString& path : paths)
        StoreFileAsBlob(connection, table, QStringLiteral("v"), path, progress);
    return 0;
}

double uploadByFerrowind(const QString& self, const QString& table, const QStringList& paths, const QString& work,
                         long& peak)
{
    const QString listFile = work + QStringLiteral("/upload.list");
    QFile list(listFile);
    list.open(QIODevice::WriteOnly);
    list.write(paths.join(QLatin1Char('\n')).toUtf8());
    list.close();
    const ChildRun run = runChild(self, {QStringLiteral("--child-upload"), table, listFile});
    if (run.exitCode != 0)
        print(QStringLiteral("ferrowind upload failed for %1").arg(table));
    peak = std::max(peak, run.peakKiB);
    return run.seconds;
}

void benchUpload(const QString& self, const QString& work, const QString& files)
{
    const QList<Case> cases{{QStringLiteral("u_1m"), 200, MiB, 1.25},
                            {QStringLiteral("u_256m"), 2, 256 * MiB, 1.25},
                            {QStringLiteral("u_4k"), 1000, 4 * KiB, 1.25}};
    Connection connection;
    connect(connection);
    QStringList smallFiles;
    for (const Case& c : cases) {
        const QStringList paths = makeFiles(files + QStringLiteral("/") + c.name, c);
        connection.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)")
                .arg(c.name));
        double ours = 1e9, theirs = 1e9, cli = 1e9;
        long peak = 0;
        for (int round = 0; round < Rounds; ++round) {
            const auto runOurs = [&] {
                connection.execute(QStringLiteral("TRUNCATE TABLE %1").arg(c.name));
                ours = std::min(ours, uploadByFerrowind(self, c.name, paths, work, peak));
                if (scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.name)) != c.count)
                    print(QStringLiteral("ferrowind stored the wrong number of rows in %1").arg(c.name));
            };
            const auto runTheirs = [&] {
                connection.execute(QStringLiteral("TRUNCATE TABLE %1").arg(c.name));
                theirs =
                    std::min(theirs, seconds([&] {
                                 for (const QString& path : paths)
                                     connection.execute(
                                         QStringLiteral("INSERT INTO %1 (v) SELECT LOAD_FILE('%2')").arg(c.name, path));
                             }));
                if (scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v IS NOT NULL").arg(c.name)) !=
                    c.count)
                    print(QStringLiteral("the server could not load the files (secure_file_priv?)"));
            };
            const auto runCli = [&] {
                connection.execute(QStringLiteral("TRUNCATE TABLE %1").arg(c.name));
                const ChildRun run = runChild(QStringLiteral(FERROWIND_CLI),
                                              QStringList{QStringLiteral("upload"), c.name, QStringLiteral("v")} +
                                                  paths + QStringList{QStringLiteral("--quiet")} + cliLogin());
                if (run.exitCode != 0 ||
                    scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.name)) != c.count)
                    print(QStringLiteral("ferrowind-cli upload failed for %1").arg(c.name));
                cli = std::min(cli, run.seconds);
            };
            alternate(
                round,
                [&] {
                    runOurs();
                    runCli();
                },
                runTheirs);
        }
        report(c, ours, theirs, peak, QStringLiteral("LOAD_FILE"));
        reportCli(c, cli, ours, theirs);
        connection.execute(QStringLiteral("TRUNCATE TABLE %1").arg(c.name));
        if (c.size == 4 * KiB)
            smallFiles = paths;
    }

    // The same small files into an empty table and into one that already holds 100,000 rows of
    // 1 KiB, in alternating rounds: the cost of a file must not grow with the table.
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS u_empty (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)"));
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS u_full (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)"));
    if (scalar(connection, QStringLiteral("SELECT COUNT(*) FROM u_full")) < 100000) {
        connection.execute(QStringLiteral("TRUNCATE TABLE u_full"));
        connection.execute(QStringLiteral("INSERT INTO u_full (v) SELECT REPEAT('x', 1024) FROM seq_1_to_100000"));
    }
    double empty = 1e9, full = 1e9;
    long peak = 0;
    for (int round = 0; round < Rounds; ++round) {
        connection.execute(QStringLiteral("TRUNCATE TABLE u_empty"));
        empty = std::min(empty, uploadByFerrowind(self, QStringLiteral("u_empty"), smallFiles, work, peak));
        full = std::min(full, uploadByFerrowind(self, QStringLiteral("u_full"), smallFiles, work, peak));
        connection.execute(QStringLiteral("DELETE FROM u_full WHERE id > 100000"));
    }
    const double perFileEmpty = empty / smallFiles.size();
    const double perFileFull = full / smallFiles.size();
    print(QStringLiteral("u_full    1000 x 4 KiB into 100,000 rows: %1 ms per file, empty table %2 ms per file, "
                         "change %3 % (goal within 10 %)")
              .arg(perFileFull * 1000, 0, 'f', 3)
              .arg(perFileEmpty * 1000, 0, 'f', 3)
              .arg((perFileFull / perFileEmpty - 1) * 100, 0, 'f', 1));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("--child-download"))
            return childDownload(args[2], args[3]);
        if (args.size() == 4 && args[1] == QLatin1String("--child-upload"))
            return childUpload(args[2], args[3]);

        const QString what = args.size() > 1 ? args[1] : QStringLiteral("all");
        const QString files = qEnvironmentVariable("FERROWIND_TEST_FILES");
        if (files.isEmpty() || qEnvironmentVariableIsEmpty("FERROWIND_TEST_PORT")) {
            print(QStringLiteral("usage: scripts/bench [download|upload|all]"));
            return 2;
        }
        const QString work = files + QStringLiteral("/work");
        QDir().mkpath(work);
        const QString self = QCoreApplication::applicationFilePath();
        if (what == QLatin1String("download") || what == QLatin1String("all"))
            benchDownload(self, work);
        if (what == QLatin1String("upload") || what == QLatin1String("all"))
            benchUpload(self, work, files);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
