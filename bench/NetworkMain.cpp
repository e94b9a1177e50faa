// The transfers over a slow link: the server and every client on one machine, the link between
// them given a delay and a rate, either by the kernel (netem on the loopback device) or, where
// the kernel has no netem, by `relay`. Run through `scripts/bench network`, which puts all of it
// in a private network namespace whose only device is loopback.
//
// Each workload at each delay gets a table: the link floor (the bytes of the values at the rate
// plus the round trips no client can avoid: TCP handshake, server greeting, authentication and
// one statement), then each side's time and its ratio to the link floor. A side that the built
// program does not know (ferrowind-cli says "unknown option") is shown as such; a side still
// running at the time limit is stopped and shown as "over N s".

#include "BenchCommon.h"
#include "Measured.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using namespace BenchCommon;

const QString Database = QStringLiteral("ferro_net");
constexpr double RateMbit = 100;
constexpr int UnavoidableRoundTrips = 4;

// Runs a program to its end; its output, or an exception naming it when it fails.
QString runOrThrow(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("%1 %2 failed: %3")
                .arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAll()).trimmed())
                .toStdString());
    return QString::fromUtf8(process.readAll());
}

// One way of doing a workload's job.
struct Side {
    QString name;
    std::function<QStringList(const QString& port)> command; // the program and its arguments
    QString stdinPath;
    std::function<void()> reset;           // brings back the starting state
    std::function<QString()> check;        // empty: the whole job was done
    std::function<void()> cleanUp = [] {}; // after the check
};

// What a workload compares: every way of doing its job, or ferrowind-cli (and the mariadb client)
// with and without protocol compression, on values that compress well or not at all.
enum class Compare { Sides, Compression };

struct Workload {
    QString label;
    qint64 count;
    qint64 size;
    QList<Side> sides;
};

// The link between the clients and the server for one delay; gone when destroyed.
class Shaper {
public:
    Shaper(bool netem, int delayMs, const QString& serverPort) : m_netem(netem)
    {
        const QString rate = QString::number(RateMbit, 'f', 0);
        if (m_netem) {
            runOrThrow(QStringLiteral("tc"),
                       {QStringLiteral("qdisc"), QStringLiteral("replace"), QStringLiteral("dev"), QStringLiteral("lo"),
                        QStringLiteral("root"), QStringLiteral("netem"), QStringLiteral("delay"),
                        QStringLiteral("%1ms").arg(delayMs), QStringLiteral("rate"), rate + QStringLiteral("mbit"),
                        QStringLiteral("limit"), QStringLiteral("100000")});
            m_port = serverPort;
            print(QStringLiteral("netem on lo: %1 ms each way, %2 Mbit/s (one queue for both directions)")
                      .arg(delayMs)
                      .arg(rate));
            return;
        }
        // The check's verdict is shown, not obeyed: on a busy machine the stream may come out
        // slow because the reader was not running, not because the link was.
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(tool(QStringLiteral("relay")), {QStringLiteral("check"), QString::number(delayMs), rate});
        check.waitForFinished(-1);
        print(QString::fromUtf8(check.readAll()).trimmed());
        m_relay.start(tool(QStringLiteral("relay")), {QStringLiteral("0"), serverPort, QString::number(delayMs), rate});
        if (!m_relay.waitForReadyRead(10000))
            throw std::runtime_error("the relay did not start");
        m_port = QString::fromUtf8(m_relay.readLine()).trimmed();
    }

    ~Shaper()
    {
        if (m_netem) {
            QProcess::execute(QStringLiteral("tc"),
                              {QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"),
                               QStringLiteral("lo"), QStringLiteral("root")});
        } else {
            m_relay.kill();
            m_relay.waitForFinished();
        }
    }

    QString port() const { return m_port; } // where the clients connect

private:
    bool m_netem;
    QProcess m_relay;
    QString m_port;
};

class NetworkBench {
public:
    NetworkBench(QString work, QString out, int rounds, int limit)
        : m_work(std::move(work)), m_out(std::move(out)), m_rounds(rounds), m_limit(limit)
    {
        LoginValues values{env("FERROWIND_TEST_HOST"), env("FERROWIND_TEST_USER"), env("FERROWIND_TEST_PASSWORD"),
                           QString(), env("FERROWIND_TEST_PORT")};
        m_db.open(BuildConnectionString(values));
        m_db.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + Database);
        m_db.execute(QStringLiteral("USE ") + Database);
        qputenv("MYSQL_PWD", values.password.toUtf8());
    }

    Workload upload(const QString& table, qint64 count, qint64 size, Compare compare = Compare::Sides,
                    bool random = false);
    Workload download(const QString& table, qint64 count, qint64 size, Compare compare = Compare::Sides,
                      bool random = false);
    void run(const Workload& w, int delayMs, const QString& port);

private:
    void endOtherSessions();
    QStringList login(const QString& port, const QString& portOption) const;
    QStringList cli(const QString& port) const;
    QStringList dumperLogin(const QString& port) const;

    QString m_work;
    QString m_out;
    int m_rounds;
    int m_limit;
    Connection m_db;
};

// A side stopped at the time limit may leave its statement running in the server: it ends here,
// before the next side's starting state is made.
void NetworkBench::endOtherSessions()
{
    QList<qint64> others;
    RecordSet ids = m_db.execute(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> "
                                                "CONNECTION_ID() AND USER = SUBSTRING_INDEX(USER(), '@', 1)"));
    for (; !ids.eof(); ids.moveNext())
        others.append(ids.field(0).value().toLongLong());
    ids.close();
    for (const qint64 id : others) {
        try {
            m_db.execute(QStringLiteral("KILL %1").arg(id));
        } catch (const DbError&) {
            // It ended by itself meanwhile.
        }
    }
}

QStringList NetworkBench::login(const QString& port, const QString& portOption) const
{
    return {QStringLiteral("-h"), env("FERROWIND_TEST_HOST"), portOption, port,
            QStringLiteral("-u"), env("FERROWIND_TEST_USER")};
}

// ferrowind-cli logs in as the mariadb client does; the password comes from MYSQL_PWD.
QStringList NetworkBench::cli(const QString& port) const
{
    return login(port, QStringLiteral("-P")) + QStringList{QStringLiteral("-D"), Database};
}

// mydumper and myloader read no MYSQL_PWD. They report errors only: a warning for every value
// larger than a statement would bury the tables.
QStringList NetworkBench::dumperLogin(const QString& port) const
{
    return login(port, QStringLiteral("-P")) +
           QStringList{QStringLiteral("-p"), env("FERROWIND_TEST_PASSWORD"), QStringLiteral("-v"), QStringLiteral("1")};
}

// The floor programs take the server's port from the environment, as the tests do.
QStringList floorCommand(const QString& port)
{
    return {QStringLiteral("env"), QStringLiteral("FERROWIND_TEST_PORT=") + port};
}

qint64 folderBytes(const QString& folder, qsizetype* files = nullptr)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    qint64 total = 0;
    for (const QFileInfo& file : entries)
        total += file.size();
    if (files)
        *files = entries.size();
    return total;
}

// The label of a workload: what it moves and, when it compares compression, of what values.
QString workloadLabel(const char* kind, qint64 count, qint64 size, Compare compare, bool random)
{
    const QString label = QStringLiteral("%1 %2 x %3").arg(QLatin1String(kind), countText(count), sizeText(size));
    if (compare == Compare::Sides)
        return label;
    return label + (random ? QStringLiteral(" of random bytes") : QStringLiteral(" that compress well"));
}

// ferrowind-cli's sides: with --jobs 4 beside one session, or with -C beside none.
QList<QStringList> cliVariants(Compare compare)
{
    return {QStringList{}, compare == Compare::Sides ? QStringList{QStringLiteral("--jobs"), QStringLiteral("4")}
                                                     : QStringList{QStringLiteral("-C")}};
}

Workload NetworkBench::upload(const QString& table, qint64 count, qint64 size, Compare compare, bool random)
{
    const QString folder = env("FERROWIND_TEST_FILES") + QLatin1Char('/') + table;
    const QStringList paths = makeFiles(folder, count, size, random);
    const QString list = m_work + QStringLiteral("/%1.list").arg(table);
    const QString script = m_work + QStringLiteral("/%1.sql").arg(table);
    const QString dump = m_work + QStringLiteral("/%1.dump").arg(table);
    QString statements;
    for (const QString& path : paths)
        statements += QStringLiteral("INSERT INTO %1 (v) SELECT LOAD_FILE('%2');\n").arg(table, path);
    writeText(list, paths.join(QLatin1Char('\n')));
    writeText(script, statements);
    m_db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    m_db.execute(QStringLiteral("CREATE TABLE %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(table));

    // myloader loads a dump of the files: the floor stores them once, before any delay, and
    // mydumper dumps the rows in four parts, one per thread; the table is there, so its schema
    // goes from the dump.
    if (compare == Compare::Sides) {
        runOrThrow(tool(QStringLiteral("floor_upload")), {Database, table, list});
        QDir(dump).removeRecursively();
        runOrThrow(QStringLiteral("mydumper"),
                   dumperLogin(env("FERROWIND_TEST_PORT")) +
                       QStringList{QStringLiteral("-B"), Database, QStringLiteral("-T"), table, QStringLiteral("-t"),
                                   QStringLiteral("4"), QStringLiteral("-r"), QString::number((count + 3) / 4),
                                   QStringLiteral("-o"), dump});
        for (const QString& schema : QDir(dump).entryList({QStringLiteral("*-schema*.sql")}))
            QFile::remove(dump + QLatin1Char('/') + schema);
    }

    Workload w{workloadLabel("upload", count, size, compare, random), count, size, {}};
    const auto reset = [this, table] {
        endOtherSessions();
        m_db.execute(QStringLiteral("TRUNCATE TABLE %1").arg(table));
        ::sync();
    };
    const auto check = [this, table, count, size] {
        const qint64 rows = scalar(m_db, QStringLiteral("SELECT COUNT(v) FROM %1").arg(table));
        const qint64 bytes = scalar(m_db, QStringLiteral("SELECT COALESCE(SUM(LENGTH(v)), 0) FROM %1").arg(table));
        return rows == count && bytes == count * size ? QString()
                                                      : QStringLiteral("%1 rows, %2 bytes stored").arg(rows).arg(bytes);
    };
    auto side = [&](const QString& name, std::function<QStringList(const QString&)> command,
                    const QString& stdinPath = QString()) {
        w.sides.append(Side{name, std::move(command), stdinPath, reset, check});
    };
    for (const QStringList& extra : cliVariants(compare))
        side((QStringList{QStringLiteral("ferrowind-cli")} + extra).join(QLatin1Char(' ')),
             [this, table, folder, extra](const QString& port) {
                 return QStringList{QStringLiteral(FERROWIND_CLI), QStringLiteral("upload"),
                                    QStringLiteral("--quiet")} +
                        extra + cli(port) + QStringList{table, QStringLiteral("v"), folder};
             });
    if (compare == Compare::Compression)
        return w;
    side(QStringLiteral("C floor"), [table, list](const QString& port) {
        return floorCommand(port) + QStringList{tool(QStringLiteral("floor_upload")), Database, table, list};
    });
    side(
        QStringLiteral("mariadb, LOAD_FILE"),
        [this](const QString& port) {
            return QStringList{QStringLiteral("mariadb"), QStringLiteral("--no-defaults")} +
                   login(port, QStringLiteral("-P")) + QStringList{Database};
        },
        script);
    for (const int threads : {1, 4})
        side(QStringLiteral("myloader -t %1").arg(threads), [this, dump, threads](const QString& port) {
            return QStringList{QStringLiteral("myloader")} + dumperLogin(port) +
                   QStringList{QStringLiteral("-B"),    Database, QStringLiteral("-d"), dump, QStringLiteral("-t"),
                               QString::number(threads)};
        });
    return w;
}

Workload NetworkBench::download(const QString& table, qint64 count, qint64 size, Compare compare, bool random)
{
    m_db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(table));
    if (scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) != count) {
        m_db.execute(QStringLiteral("TRUNCATE TABLE %1").arg(table));
        if (random) { // from files of random bytes, stored by the floor
            const QString list = m_work + QStringLiteral("/%1.list").arg(table);
            writeText(list, makeFiles(env("FERROWIND_TEST_FILES") + QLatin1Char('/') + table, count, size, true)
                                .join(QLatin1Char('\n')));
            runOrThrow(tool(QStringLiteral("floor_upload")), {Database, table, list});
        } else {
            m_db.execute(QStringLiteral("INSERT INTO %1 (v) SELECT REPEAT(CHAR(seq MOD 251), %2) FROM seq_1_to_%3")
                             .arg(table)
                             .arg(size)
                             .arg(count));
        }
    }
    Workload w{workloadLabel("download", count, size, compare, random), count, size, {}};
    // Each run writes into a new, empty folder, which goes once checked.
    const QString folder = m_out + QLatin1Char('/') + table;
    const auto reset = [folder] {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ::sync();
    };
    const auto cleanUp = [folder] { QDir(folder).removeRecursively(); };
    const auto everyRow = [folder, count, size] {
        qsizetype files = 0;
        const qint64 total = folderBytes(folder, &files);
        return files == count && total == count * size
                   ? QString()
                   : QStringLiteral("%1 files, %2 bytes written").arg(files).arg(total);
    };
    // A dump holds the values escaped in INSERT statements: at least their bytes.
    const auto dumped = [folder, count, size] {
        const qint64 total = folderBytes(folder);
        return total >= count * size ? QString() : QStringLiteral("a dump of %1 bytes").arg(total);
    };
    auto side = [&](const QString& name, std::function<QStringList(const QString&)> command,
                    std::function<QString()> check) {
        w.sides.append(Side{name, std::move(command), QString(), reset, std::move(check), cleanUp});
    };
    for (const QStringList& extra : cliVariants(compare))
        side((QStringList{QStringLiteral("ferrowind-cli")} + extra).join(QLatin1Char(' ')),
             [this, table, folder, extra](const QString& port) {
                 return QStringList{QStringLiteral(FERROWIND_CLI), QStringLiteral("download"),
                                    QStringLiteral("--quiet")} +
                        extra + cli(port) + QStringList{table, QStringLiteral("v"), folder};
             },
             everyRow);
    if (compare == Compare::Sides)
        side(
            QStringLiteral("C floor"),
            [table, folder](const QString& port) {
                return floorCommand(port) +
                       QStringList{tool(QStringLiteral("floor_download")), Database, table, folder};
            },
            everyRow);
    const QList<QStringList> clientVariants =
        compare == Compare::Sides ? QList<QStringList>{{}} : QList<QStringList>{{}, {QStringLiteral("--compress")}};
    for (const QStringList& extra : clientVariants)
        side((QStringList{QStringLiteral("mariadb --quick")} + extra).join(QLatin1Char(' ')),
             [this, table, folder, extra](const QString& port) {
                 return QStringList{tool(QStringLiteral("split_rows")), folder, QStringLiteral("mariadb"),
                                    QStringLiteral("--no-defaults")} +
                        login(port, QStringLiteral("-P")) + extra + quickSelect(Database, table);
             },
             everyRow);
    if (compare == Compare::Compression)
        return w;
    for (const int threads : {1, 4})
        side(
            QStringLiteral("mydumper -t %1").arg(threads),
            [this, table, folder, threads, count](const QString& port) {
                QStringList command = QStringList{QStringLiteral("mydumper")} + dumperLogin(port) +
                                      QStringList{QStringLiteral("-B"), Database,
                                                  QStringLiteral("-T"), table,
                                                  QStringLiteral("-t"), QString::number(threads),
                                                  QStringLiteral("-o"), folder};
                if (threads > 1) // without parts, one table is one thread's work
                    command += {QStringLiteral("-r"), QString::number((count + threads - 1) / threads)};
                return command;
            },
            dumped);
    return w;
}

void NetworkBench::run(const Workload& w, int delayMs, const QString& port)
{
    const qint64 bytes = w.count * w.size;
    const double roundTrip = 2.0 * delayMs / 1000;
    const double floor = UnavoidableRoundTrips * roundTrip + double(bytes) * 8 / (RateMbit * 1e6);
    print(QStringLiteral("\n%1, round trip %2 ms, %3 Mbit/s\n\n| side | time | x link floor |\n|---|---|---|")
              .arg(w.label)
              .arg(2 * delayMs)
              .arg(RateMbit, 0, 'f', 0));
    print(QStringLiteral("| link floor: %1 round trips + %2 bytes | %3 s | 1.00 |")
              .arg(UnavoidableRoundTrips)
              .arg(countText(bytes))
              .arg(floor, 0, 'f', 3));
    for (const Side& side : w.sides) {
        QList<double> walls;
        QString shown;
        for (int round = 0; round < m_rounds && shown.isEmpty(); ++round) {
            side.reset();
            const QStringList command = side.command(port);
            const Sample sample = measured(command.first(), command.mid(1), side.stdinPath, m_limit);
            if (sample.status == 2 && sample.errors.contains(QLatin1String("unknown option"))) {
                shown = QStringLiteral("| %1 | not in this build | |").arg(side.name);
                continue;
            }
            std::fputs(qPrintable(sample.errors), stderr);
            if (sample.status == 124)
                shown = QStringLiteral("| %1 | over %2 s | over %3 |")
                            .arg(side.name)
                            .arg(m_limit)
                            .arg(m_limit / floor, 0, 'f', m_limit / floor < 10 ? 2 : 0);
            else if (const QString problem =
                         sample.status != 0 ? QStringLiteral("exit status %1").arg(sample.status) : side.check();
                     !problem.isEmpty())
                shown = QStringLiteral("| %1 | failed: %2 | |").arg(side.name, problem);
            else
                walls.append(sample.wall);
            side.cleanUp();
        }
        if (shown.isEmpty()) {
            const double wall = median(walls);
            shown =
                QStringLiteral("| %1 | %2 s | %3 |").arg(side.name).arg(wall, 0, 'f', 3).arg(wall / floor, 0, 'f', 2);
        }
        print(shown);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QList<int> delays{5, 25};
    int rounds = 1;
    int limit = 120;
    QString only; // upload, download or compression: that kind of workload only
    QString outRoot = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QString();
    bool usage = args.value(0) != QLatin1String("network");
    for (qsizetype i = 1; i < args.size() && !usage; ++i) {
        const QString value = args.value(i + 1);
        if (args[i] == QLatin1String("--delay") && value.toInt() > 0)
            delays = {value.toInt()};
        else if (args[i] == QLatin1String("--rounds") && value.toInt() > 0)
            rounds = value.toInt();
        else if (args[i] == QLatin1String("--limit") && value.toInt() > 0)
            limit = value.toInt();
        else if (args[i] == QLatin1String("--out") && !value.isEmpty())
            outRoot = value;
        else if (args[i] == QLatin1String("--only") &&
                 (value == QLatin1String("upload") || value == QLatin1String("download") ||
                  value == QLatin1String("compression")))
            only = value;
        else
            usage = true;
        ++i;
    }
    const QString files = env("FERROWIND_TEST_FILES");
    const QString shaper = env("FERROWIND_BENCH_SHAPER");
    if (usage || files.isEmpty() || env("FERROWIND_TEST_PORT").isEmpty() ||
        (shaper != QLatin1String("netem") && shaper != QLatin1String("relay"))) {
        print(QStringLiteral("usage: scripts/bench network [--delay MS] [--rounds N] [--limit SECONDS] [--out FOLDER] "
                             "[--only upload|download|compression]"));
        return 2;
    }
    try {
        const QString work = QDir(files + QStringLiteral("/../work")).absolutePath();
        QDir().mkpath(work);
        QTemporaryDir out((outRoot.isEmpty() ? work : outRoot) + QStringLiteral("/ferrowind-netbench-XXXXXX"));
        if (!out.isValid())
            throw std::runtime_error("cannot create a folder in " + outRoot.toStdString());
        NetworkBench bench(work, out.path(), rounds, limit);
        print(QStringLiteral("Preparing the tables and files..."));
        QList<Workload> workloads;
        const auto wanted = [&only](const char* kind) { return only.isEmpty() || only == QLatin1String(kind); };
        if (wanted("upload"))
            workloads << bench.upload(QStringLiteral("u_4k"), 1000, 4 * KiB)
                      << bench.upload(QStringLiteral("u_1m"), 200, MiB);
        if (wanted("download"))
            workloads << bench.download(QStringLiteral("d_4k"), 20000, 4 * KiB)
                      << bench.download(QStringLiteral("d_1m"), 200, MiB);
        if (wanted("compression"))
            for (const bool random : {false, true})
                workloads << bench.upload(random ? QStringLiteral("cu_random") : QStringLiteral("cu_pattern"), 200, MiB,
                                          Compare::Compression, random)
                          << bench.download(random ? QStringLiteral("cd_random") : QStringLiteral("cd_pattern"), 200,
                                            MiB, Compare::Compression, random);
        for (const int delay : delays) {
            print(QStringLiteral("\n## One-way delay %1 ms").arg(delay));
            Shaper link(shaper == QLatin1String("netem"), delay, env("FERROWIND_TEST_PORT"));
            for (const Workload& w : workloads)
                bench.run(w, delay, link.port());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
