// Times Ferrowind's download and upload against the floor (small C programs on the same client
// library doing exactly the same job) and the MariaDB tools. Every side runs in a process of its
// own that logs in by itself, from the same starting state; rounds rotate which side goes first;
// the median and the spread of the rounds are reported with CPU time and peak memory, all taken
// the same way by `measure`. Run through scripts/bench, which starts a server.
//
// The downloads write into a RAM file system by default (--out chooses another folder): on
// this machine's disk (ext4 without a journal, online discard) deleting a file waits for the
// disk, and for a minute after many deletions creating a file costs up to ten times as much,
// so a run would pay for whatever ran before it, and a benchmark that writes a million files
// would spend most of its time deleting them.

#include "BenchCommon.h"
#include "Measured.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using namespace BenchCommon;

const QString Database = QStringLiteral("ferro_bench");
const QLatin1String BeforeMark("@before");

// One way of doing a workload's job.
struct Side {
    QString name;
    // Brings back the starting state, the same for every side, and gives the command to run.
    std::function<QStringList()> start;
    QString stdinPath;
    std::function<QString()> check; // empty: the whole job was done
    bool everyRound = true;         // false: the MariaDB tools, slow and there only to compare
};

struct Workload {
    QString label;
    qint64 count;
    qint64 size;
    QList<Side> sides; // Ferrowind first, the floor second, a MariaDB tool third, ferrowind-cli last
    double goal = 0;   // the largest median ratio to the floor that is acceptable (0: none)
};

struct Outcome {
    QString side;
    QList<Sample> samples;
};

class Bench {
public:
    Bench(QString work, QString out, int rounds, QString before)
        : m_work(std::move(work)), m_out(std::move(out)), m_rounds(rounds), m_before(std::move(before))
    {
        LoginValues values{env("FERROWIND_TEST_HOST"), env("FERROWIND_TEST_USER"), env("FERROWIND_TEST_PASSWORD"),
                           QString(), env("FERROWIND_TEST_PORT")};
        m_db.open(BuildConnectionString(values));
        m_db.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + Database);
        m_db.execute(QStringLiteral("USE ") + Database);
        qputenv("MYSQL_PWD", values.password.toUtf8());
    }

    double download(const QString& table, qint64 count, qint64 size, bool withClient, int rounds, double goal);
    void upload(const QString& table, qint64 count, qint64 size, double goal);
    void uploadIntoFullTable(qint64 count, qint64 size);
    void summary() const;

private:
    QList<Outcome> run(const Workload& w, int rounds);
    double report(const Workload& w, const QList<Outcome>& outcomes); // Ferrowind's median time
    QStringList clientArguments() const;
    QStringList cliLogin() const;
    Side downloadSide(const QString& name, const QString& table, qint64 count, qint64 size);
    Side uploadSide(const QString& name, const QString& table, qint64 base, qint64 count, qint64 size);
    QStringList makeFiles(const QString& name, qint64 count, qint64 size);

    QString program(const QString& name) const;
    void compareWithBefore(const Workload& w, const QList<Outcome>& outcomes);

    QString m_work;
    QString m_out; // where the downloads write
    int m_rounds;
    QString m_before; // an earlier build folder whose programs run beside today's; empty: none
    QStringList m_beforeSummary;
    Connection m_db;
    QStringList m_summary;
};

// A side named "NAME@before" runs the program of the earlier build.
QString Bench::program(const QString& side) const
{
    const bool before = side.endsWith(BeforeMark);
    const bool cli = side.startsWith(QLatin1String("ferrowind-cli"));
    if (!before)
        return cli ? QStringLiteral(FERROWIND_CLI) : tool(QStringLiteral("ferrowind_transfer"));
    return m_before + (cli ? QStringLiteral("/src/ferrowind-cli") : QStringLiteral("/bench/ferrowind_transfer"));
}

// ferrowind-cli logs in as the mariadb client does; the password comes from MYSQL_PWD.
QStringList Bench::cliLogin() const
{
    return {QStringLiteral("-h"), env("FERROWIND_TEST_HOST"), QStringLiteral("-P"), env("FERROWIND_TEST_PORT"),
            QStringLiteral("-u"), env("FERROWIND_TEST_USER"), QStringLiteral("-D"), Database};
}

QStringList Bench::clientArguments() const
{
    return {QStringLiteral("--no-defaults"), QStringLiteral("-h"), env("FERROWIND_TEST_HOST"), QStringLiteral("-P"),
            env("FERROWIND_TEST_PORT"),      QStringLiteral("-u"), env("FERROWIND_TEST_USER")};
}

// Ferrowind, the floor and ferrowind-cli run every round; the MariaDB tools, slow and there
// only to compare, the first three. Each round starts with the next side in turn. Short runs are the most at the
// mercy of whatever else the machine does, so when the two main sides took less than ten
// seconds for all their rounds, they get twice as many rounds again.
QList<Outcome> Bench::run(const Workload& w, int rounds)
{
    constexpr int OtherRounds = 3;
    constexpr double ShortRuns = 10;
    QList<Outcome> outcomes;
    for (const Side& side : w.sides)
        outcomes.append(Outcome{side.name, {}});
    double mainSides = 0;
    int planned = rounds;
    const qsizetype n = w.sides.size();
    for (int round = 0; round < planned; ++round) {
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype index = (k + round) % n;
            const Side& side = w.sides[index];
            if (!side.everyRound && round >= OtherRounds)
                continue;
            const QStringList command = side.start();
            const Sample sample = measured(command.first(), command.mid(1), side.stdinPath);
            QString problem = sample.status != 0 ? QStringLiteral("exit status %1").arg(sample.status) : side.check();
            if (!problem.isEmpty())
                print(QStringLiteral("  !! %1, %2: %3").arg(w.label, side.name, problem));
            outcomes[index].samples.append(sample);
            if (index < 2)
                mainSides += sample.wall;
        }
        if (round + 1 == rounds && mainSides < ShortRuns)
            planned = 3 * rounds;
    }
    return outcomes;
}

// The middle of a side's rounds, with their spread.
struct Summary {
    double wall = 0, fastest = 0, slowest = 0, cpu = 0;
    long peakKiB = 0;
};

Summary summarize(const Outcome& o)
{
    QList<double> walls, cpus;
    Summary s;
    for (const Sample& sample : o.samples) {
        walls.append(sample.wall);
        cpus.append(sample.cpu);
        s.peakKiB = std::max(s.peakKiB, sample.peakKiB);
    }
    s.wall = median(walls);
    s.cpu = median(cpus);
    s.fastest = *std::min_element(walls.begin(), walls.end());
    s.slowest = *std::max_element(walls.begin(), walls.end());
    return s;
}

QString mib(long kib)
{
    return QStringLiteral("%1 MiB").arg(double(kib) / 1024, 0, 'f', 1);
}

// Each program of today's build against the same program of the earlier build, in the same rounds.
void Bench::compareWithBefore(const Workload& w, const QList<Outcome>& outcomes)
{
    if (m_before.isEmpty())
        return;
    QString line = QStringLiteral("| %1 |").arg(w.label);
    for (const QString& name : {QStringLiteral("ferrowind"), QStringLiteral("ferrowind-cli")}) {
        const Outcome* now = nullptr;
        const Outcome* before = nullptr;
        for (const Outcome& o : outcomes) {
            if (o.side == name)
                now = &o;
            else if (o.side == name + BeforeMark)
                before = &o;
        }
        const Summary a = summarize(*now), b = summarize(*before);
        line += QStringLiteral(" %1 s | %2 s | **%3** | %4 |")
                    .arg(b.wall, 0, 'f', 3)
                    .arg(a.wall, 0, 'f', 3)
                    .arg(a.wall / b.wall, 0, 'f', 2)
                    .arg(a.cpu / b.cpu, 0, 'f', 2);
    }
    m_beforeSummary.append(line);
}

double Bench::report(const Workload& w, const QList<Outcome>& outcomes)
{
    const Summary floor = summarize(outcomes[1]);
    print(w.label);
    for (const Outcome& o : outcomes) {
        const Summary s = summarize(o);
        print(QStringLiteral("  %1 %2 s (%3 - %4)  %5 x floor   CPU %6 s  %7 x floor   %8 ms a row   peak %9   "
                             "%10 runs")
                  .arg(o.side, -10)
                  .arg(s.wall, 0, 'f', 3)
                  .arg(s.fastest, 0, 'f', 3)
                  .arg(s.slowest, 0, 'f', 3)
                  .arg(s.wall / floor.wall, 0, 'f', 2)
                  .arg(s.cpu, 0, 'f', 3)
                  .arg(s.cpu / floor.cpu, 0, 'f', 2)
                  .arg(w.count ? s.wall * 1000 / double(w.count) : 0.0, 0, 'f', 4)
                  .arg(mib(s.peakKiB))
                  .arg(o.samples.size()));
    }
    const Summary ours = summarize(outcomes[0]);
    if (w.goal > 0)
        print(QStringLiteral("  goal: Ferrowind at most %1 x floor: %2")
                  .arg(w.goal, 0, 'f', 2)
                  .arg(ours.wall <= w.goal * floor.wall ? QStringLiteral("met") : QStringLiteral("NOT met")));
    QString cli = QStringLiteral("-");
    for (const Outcome& o : outcomes)
        if (o.side == QLatin1String("ferrowind-cli"))
            cli = QString::number(summarize(o).wall / ours.wall, 'f', 2);
    QString other = QStringLiteral("- | -");
    if (outcomes.size() > 2 && !w.sides[2].everyRound) {
        const Summary s = summarize(outcomes[2]);
        other = QStringLiteral("%1 s (%2) | %3")
                    .arg(s.wall, 0, 'f', 3)
                    .arg(ours.wall / s.wall, 0, 'f', 2)
                    .arg(outcomes[2].side);
    }
    m_summary.append(QStringLiteral("| %1 | %2 s (%3 - %4) | %5 s | **%6** | %7 | %8 | %9 | %10 |")
                         .arg(w.label)
                         .arg(ours.wall, 0, 'f', 3)
                         .arg(ours.fastest, 0, 'f', 3)
                         .arg(ours.slowest, 0, 'f', 3)
                         .arg(floor.wall, 0, 'f', 3)
                         .arg(ours.wall / floor.wall, 0, 'f', 2)
                         .arg(ours.cpu / floor.cpu, 0, 'f', 2)
                         .arg(mib(ours.peakKiB), other, cli));
    return ours.wall;
}

// ---- download ----

// Each run writes into a new, empty folder of its own, flushed to disk first, and the folder goes
// once the files are counted.
Side Bench::downloadSide(const QString& name, const QString& table, qint64 count, qint64 size)
{
    const auto folder = std::make_shared<QString>();
    const auto runs = std::make_shared<int>(0);
    Side side;
    side.name = name;
    QStringList command;
    if (name.startsWith(QLatin1String("ferrowind-cli"))) {
        command = QStringList{program(name), QStringLiteral("download"), QStringLiteral("--quiet")} + cliLogin() +
                  QStringList{table, QStringLiteral("v")};
    } else if (name.startsWith(QLatin1String("ferrowind"))) {
        command = {program(name), QStringLiteral("download"), Database, table};
    } else if (name == QLatin1String("floor")) {
        command = {tool(QStringLiteral("floor_download")), Database, table};
    } else {
        command = QStringList{tool(QStringLiteral("split_rows")), QString(), QStringLiteral("mariadb")} +
                  clientArguments() + quickSelect(Database, table);
    }
    side.everyRound = name != QLatin1String("mariadb");
    side.start = [this, folder, runs, name, table, command] {
        *folder = m_out + QStringLiteral("/%1/%2-%3")
                              .arg(table, QString(name).replace(QLatin1Char('@'), QLatin1Char('-')))
                              .arg(++*runs);
        QDir().mkpath(*folder);
        ::sync(); // the previous run's files are on disk before this one starts
        QStringList line = command;
        if (line[1].isEmpty())
            line[1] = *folder; // the splitter's first argument
        else
            line.append(*folder);
        return line;
    };
    side.check = [folder, count, size] {
        const QFileInfoList files = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden);
        qint64 total = 0;
        for (const QFileInfo& file : files)
            total += file.size();
        QDir(*folder).removeRecursively();
        if (files.size() != count || total != count * size)
            return QStringLiteral("%1 files, %2 bytes written").arg(files.size()).arg(total);
        return QString();
    };
    return side;
}

double Bench::download(const QString& table, qint64 count, qint64 size, bool withClient, int rounds, double goal)
{
    m_db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(table));
    if (scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) != count) {
        m_db.execute(QStringLiteral("TRUNCATE TABLE %1").arg(table));
        m_db.execute(QStringLiteral("INSERT INTO %1 (v) SELECT REPEAT(CHAR(seq MOD 251), %2) FROM seq_1_to_%3")
                         .arg(table)
                         .arg(size)
                         .arg(count));
    }
    const QString label = count ? QStringLiteral("download %1 x %2").arg(countText(count), sizeText(size))
                                : QStringLiteral("download of an empty table");
    Workload w{label, count, size, {}, goal};
    w.sides = {downloadSide(QStringLiteral("ferrowind"), table, count, size),
               downloadSide(QStringLiteral("floor"), table, count, size)};
    if (withClient)
        w.sides.append(downloadSide(QStringLiteral("mariadb"), table, count, size));
    w.sides.append(downloadSide(QStringLiteral("ferrowind-cli"), table, count, size));
    if (!m_before.isEmpty())
        w.sides += {downloadSide(QStringLiteral("ferrowind") + BeforeMark, table, count, size),
                    downloadSide(QStringLiteral("ferrowind-cli") + BeforeMark, table, count, size)};
    const QList<Outcome> outcomes = run(w, rounds);
    compareWithBefore(w, outcomes);
    return report(w, outcomes);
}

// ---- upload ----

QStringList Bench::makeFiles(const QString& name, qint64 count, qint64 size)
{
    const QString folder = env("FERROWIND_TEST_FILES") + QLatin1Char('/') + name;
    return BenchCommon::makeFiles(folder, count, size);
}

// The rows above `base` are the ones a run adds; every side starts without them.
Side Bench::uploadSide(const QString& name, const QString& table, qint64 base, qint64 count, qint64 size)
{
    const QString list = m_work + QStringLiteral("/%1.list").arg(table);
    QStringList command;
    Side side;
    side.name = name;
    if (name.startsWith(QLatin1String("ferrowind-cli"))) { // the folder of the files, in name order
        command = QStringList{program(name), QStringLiteral("upload"), QStringLiteral("--quiet")} + cliLogin() +
                  QStringList{table, QStringLiteral("v"), env("FERROWIND_TEST_FILES") + QLatin1Char('/') + table};
    } else if (name.startsWith(QLatin1String("ferrowind"))) { // also the full- and empty-table sides
        command = {program(name), QStringLiteral("upload"), Database, table, list};
    } else if (name == QLatin1String("floor")) {
        command = {tool(QStringLiteral("floor_upload")), Database, table, list};
    } else { // the server reads the files from its own disk, one statement per file
        side.everyRound = false;
        command = QStringList{QStringLiteral("mariadb")} + clientArguments() + QStringList{Database};
        side.stdinPath = m_work + QStringLiteral("/%1.sql").arg(table);
    }
    side.start = [this, table, base, command] {
        m_db.execute(base == 0 ? QStringLiteral("TRUNCATE TABLE %1").arg(table)
                               : QStringLiteral("DELETE FROM %1 WHERE id > %2").arg(table).arg(base));
        ::sync();
        return command;
    };
    side.check = [this, table, base, count, size] {
        const qint64 rows = scalar(m_db, QStringLiteral("SELECT COUNT(v) FROM %1 WHERE id > %2").arg(table).arg(base));
        const qint64 bytes = scalar(
            m_db, QStringLiteral("SELECT COALESCE(SUM(LENGTH(v)), 0) FROM %1 WHERE id > %2").arg(table).arg(base));
        if (rows != count || bytes != count * size)
            return QStringLiteral("%1 rows, %2 bytes stored").arg(rows).arg(bytes);
        return QString();
    };
    return side;
}

void Bench::upload(const QString& table, qint64 count, qint64 size, double goal)
{
    const QStringList paths = makeFiles(table, count, size);
    QString script;
    for (const QString& path : paths)
        script += QStringLiteral("INSERT INTO %1 (v) SELECT LOAD_FILE('%2');\n").arg(table, path);
    writeText(m_work + QStringLiteral("/%1.list").arg(table), paths.join(QLatin1Char('\n')));
    writeText(m_work + QStringLiteral("/%1.sql").arg(table), script);
    m_db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(table));
    Workload w{QStringLiteral("upload %1 x %2").arg(countText(count), sizeText(size)), count, size, {}, goal};
    w.sides = {uploadSide(QStringLiteral("ferrowind"), table, 0, count, size),
               uploadSide(QStringLiteral("floor"), table, 0, count, size),
               uploadSide(QStringLiteral("LOAD_FILE"), table, 0, count, size),
               uploadSide(QStringLiteral("ferrowind-cli"), table, 0, count, size)};
    if (!m_before.isEmpty())
        w.sides += {uploadSide(QStringLiteral("ferrowind") + BeforeMark, table, 0, count, size),
                    uploadSide(QStringLiteral("ferrowind-cli") + BeforeMark, table, 0, count, size)};
    const QList<Outcome> outcomes = run(w, m_rounds);
    compareWithBefore(w, outcomes);
    report(w, outcomes);
}

// The same small files into a table that holds 100,000 rows and into an empty one: the cost of
// a file must not grow with the table.
void Bench::uploadIntoFullTable(qint64 count, qint64 size)
{
    const QStringList paths = makeFiles(QStringLiteral("u_4k"), count, size);
    for (const QString& table : {QStringLiteral("u_full"), QStringLiteral("u_empty")}) {
        m_db.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, v LONGBLOB)").arg(table));
        writeText(m_work + QStringLiteral("/%1.list").arg(table), paths.join(QLatin1Char('\n')));
    }
    if (scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM u_full")) < 100000) {
        m_db.execute(QStringLiteral("TRUNCATE TABLE u_full"));
        m_db.execute(QStringLiteral("INSERT INTO u_full (v) SELECT REPEAT('x', 1024) FROM seq_1_to_100000"));
    }
    // Both tables lose the rows of the previous run the same way.
    m_db.execute(QStringLiteral("INSERT INTO u_empty (id, v) VALUES (100000, NULL)"));
    Workload w{QStringLiteral("upload %1 x %2, full table").arg(countText(count), sizeText(size)), count, size, {}};
    w.sides = {uploadSide(QStringLiteral("ferrowind-full"), QStringLiteral("u_full"), 100000, count, size),
               uploadSide(QStringLiteral("ferrowind-empty"), QStringLiteral("u_empty"), 100000, count, size)};
    const QList<Outcome> outcomes = run(w, m_rounds);
    QList<double> full, empty;
    for (const Sample& s : outcomes[0].samples)
        full.append(s.wall);
    for (const Sample& s : outcomes[1].samples)
        empty.append(s.wall);
    const double change = median(full) / median(empty) - 1;
    print(QStringLiteral("%1 (%2 rounds)\n  into 100,000 rows %3 s, into an empty table %4 s: %5 % (goal within 10 %)")
              .arg(w.label)
              .arg(outcomes[0].samples.size())
              .arg(median(full), 0, 'f', 3)
              .arg(median(empty), 0, 'f', 3)
              .arg(change * 100, 0, 'f', 1));
}

void Bench::summary() const
{
    print(QStringLiteral("\n| workload | Ferrowind median (spread) | floor | ratio | CPU ratio | Ferrowind peak RSS | "
                         "other (Ferrowind / other) | other is | ferrowind-cli / engine |"));
    print(QStringLiteral("|---|---|---|---|---|---|---|---|---|"));
    for (const QString& line : m_summary)
        print(line);
    if (m_beforeSummary.isEmpty())
        return;
    print(QStringLiteral("\nToday's build against %1 (median wall time; now / before, also for CPU time):")
              .arg(m_before));
    print(
        QStringLiteral("| workload | Ferrowind before | now | ratio | CPU ratio | ferrowind-cli before | now | ratio | "
                       "CPU ratio |"));
    print(QStringLiteral("|---|---|---|---|---|---|---|---|---|"));
    for (const QString& line : m_beforeSummary)
        print(line);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 7;
    bool million = false;
    QString outRoot = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QString();
    QString what = QStringLiteral("all");
    QString before;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--million"))
            million = true;
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outRoot = args[++i];
        else if (args[i] == QLatin1String("--before") && i + 1 < args.size())
            before = QDir(args[++i]).absolutePath();
        else
            what = args[i];
    }
    const QString files = env("FERROWIND_TEST_FILES");
    if (files.isEmpty() || env("FERROWIND_TEST_PORT").isEmpty() ||
        !QStringList{QStringLiteral("all"), QStringLiteral("download"), QStringLiteral("upload")}.contains(what)) {
        print(QStringLiteral("usage: scripts/bench [download|upload|all] [--rounds N] [--million] [--out FOLDER] "
                             "[--before BUILD]"));
        return 2;
    }
    try {
        const QString work = files + QStringLiteral("/../work");
        QDir().mkpath(work);
        QTemporaryDir out((outRoot.isEmpty() ? work : outRoot) + QStringLiteral("/ferrowind-bench-XXXXXX"));
        if (!out.isValid())
            throw std::runtime_error("cannot create a folder in " + outRoot.toStdString());
        print(QStringLiteral("downloads write into %1").arg(out.path()));
        if (!before.isEmpty() && !QFileInfo(before + QStringLiteral("/bench/ferrowind_transfer")).isExecutable())
            throw std::runtime_error("no earlier build in " + before.toStdString());
        Bench bench(QDir(work).absolutePath(), out.path(), rounds, before);
        if (what != QLatin1String("upload")) {
            bench.download(QStringLiteral("d_1m"), 200, MiB, true, rounds, 1.10);
            bench.download(QStringLiteral("d_4k"), 20000, 4 * KiB, true, rounds, 1.10);
            bench.download(QStringLiteral("d_512m"), 1, 512 * MiB, true, rounds, 1.10);
            // A row must cost the same however many rows there are. What a run costs without any
            // row (start, login, statement) is taken off first.
            const double start = bench.download(QStringLiteral("d_none"), 0, KiB, false, rounds, 0);
            const double rows10k = bench.download(QStringLiteral("d_1k_10k"), 10000, KiB, false, rounds, 0);
            const double rows100k =
                bench.download(QStringLiteral("d_1k_100k"), 100000, KiB, false, std::min(rounds, 5), 0);
            const double perRow10k = (rows10k - start) / 10000;
            const double perRow100k = (rows100k - start) / 100000;
            print(QStringLiteral("a row of 100,000: %1 ms, of 10,000: %2 ms (the run without rows taken off): %3 % "
                                 "(goal within 10 %)")
                      .arg(perRow100k * 1000, 0, 'f', 4)
                      .arg(perRow10k * 1000, 0, 'f', 4)
                      .arg((perRow100k / perRow10k - 1) * 100, 0, 'f', 1));
            if (million)
                bench.download(QStringLiteral("d_1k_1m"), 1000000, KiB, false, 1, 0);
        }
        if (what != QLatin1String("download")) {
            bench.upload(QStringLiteral("u_1m"), 200, MiB, 1.10);
            bench.upload(QStringLiteral("u_4k"), 1000, 4 * KiB, 1.10);
            bench.upload(QStringLiteral("u_256m"), 1, 256 * MiB, 1.10);
            bench.uploadIntoFullTable(1000, 4 * KiB);
        }
        bench.summary();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
