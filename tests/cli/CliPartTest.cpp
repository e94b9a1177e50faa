// ferrowind-cli download over several sessions (--jobs) and in parts (--part), run as a child
// process against the throwaway server: the same files as one session in key order, parts that
// add up to the whole, a stop that reaches every session, and tables that cannot be shared out.
#include "CliFixture.h"
#include "LoopbackProxy.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace {

class CliPartTest : public CliFixture {
protected:
    // Keys with gaps and below zero, inserted out of key order; a NULL value, names that repeat
    // nowhere, and values of kinds --ext auto tells apart.
    void createPictures(const QString& keyType)
    {
        sql(QStringLiteral("CREATE TABLE pics (id %1 PRIMARY KEY, title VARCHAR(40), kind INT, data LONGBLOB)")
                .arg(keyType));
        for (int i = 0; i < 60; ++i) {
            const int id = (i * 37) % 60 * 2 - 31; // every other number from -31, shuffled
            const QString key =
                keyType.startsWith(QLatin1String("INT")) ? QString::number(id) : QStringLiteral("'k%1'").arg(id);
            const QByteArray value = i % 7 == 3 ? QByteArray()
                                     : i % 2    ? "\x89PNG\r\n\x1a\n" + patterned(1000 + i * 50, i)
                                                : patterned(3000 + i, i);
            sql(QStringLiteral("INSERT INTO pics VALUES (%1, 't%2', %3, %4)")
                    .arg(key)
                    .arg(i)
                    .arg(i % 4)
                    .arg(value.isEmpty() ? QStringLiteral("NULL") : "X'" + QString::fromLatin1(value.toHex()) + "'"));
        }
    }
};

// Four sessions write what one writes in key order, names and bytes; so does one part in each of
// three put together, whether the key is a number (modulo) or text (its hash), run once with one
// session and once with two.
TEST_F(CliPartTest, SharedOutDownloadsEqualOneSessionInKeyOrder)
{
    struct Case {
        QString keyType;
        QStringList options;
    };
    const QList<Case> cases{
        {QStringLiteral("INT"), {"--pad", "3"}},
        {QStringLiteral("INT"), {"--where", "kind <> 1", "--ext", "auto", "--verify"}},
        {QStringLiteral("VARCHAR(10)"), {"--name-from", "title", "--ext", "bin", "--where", "kind > 0"}},
    };
    for (const Case& c : cases) {
        sql("DROP TABLE IF EXISTS pics");
        createPictures(c.keyType);
        const std::string label = (c.keyType + ' ' + c.options.join(' ')).toStdString();
        QTemporaryDir out;
        const auto download = [&](const QString& dir, const QStringList& more) {
            const Outcome outcome = run(QStringList{"download", "pics", "data", out.filePath(dir)} + c.options + more);
            EXPECT_EQ(outcome.exitCode, 0) << label << ' ' << more.join(' ').toStdString() << outcome.err.toStdString();
            return filesBelow(out.filePath(dir));
        };
        const QMap<QString, QByteArray> whole = download("whole", {"--order-by", "id"});
        ASSERT_GT(whole.size(), 15) << label;
        EXPECT_EQ(download("jobs", {"--jobs", "4"}), whole) << label;

        QMap<QString, QByteArray> together;
        for (int part = 1; part <= 3; ++part) {
            const QString dir = QStringLiteral("part%1").arg(part);
            const QMap<QString, QByteArray> files =
                download(dir, {"--part", QStringLiteral("%1/3").arg(part), "--jobs", part == 2 ? "2" : "1"});
            EXPECT_GT(files.size(), 0) << label << ' ' << part;
            for (const auto& [name, bytes] : files.asKeyValueRange()) {
                EXPECT_FALSE(together.contains(name)) << label << ' ' << name.toStdString();
                together.insert(name, bytes);
            }
        }
        EXPECT_EQ(together, whole) << label;
    }
}

// Ctrl-C while every session waits on a server gone silent in the middle of the rows: the run
// ends at once, cancelled, and every file there is whole (no piece of a value, no temporary file).
TEST_F(CliPartTest, AStopReachesEverySession)
{
    sql("CREATE TABLE big (id INT PRIMARY KEY, data LONGBLOB)");
    for (int i = 1; i <= 40; ++i)
        sql(QStringLiteral("INSERT INTO big VALUES (%1, REPEAT(CHAR(%2), %3))").arg(i).arg(i + 64).arg(1000000 + i));
    LoopbackProxy proxy(db->login().port.toInt());
    m_port = QString::number(proxy.port());
    proxy.goSilentAfter(6000000); // a few rows, then every session waits in the middle of one
    QTemporaryDir out;
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(FERROWIND_CLI),
                  QStringList{"download", "big", "data", out.path(), "--jobs", "4", "--json"} + login());
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (QDir(out.path()).isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(20);
    QThread::msleep(500); // the sessions now wait on the silent proxy
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000)); // a session left alone waits 5000 s
    EXPECT_EQ(process.exitCode(), 130);
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_TRUE(summary["cancelled"].toBool());
    const QMap<QString, QByteArray> files = filesBelow(out.path());
    EXPECT_LT(files.size(), 40);
    EXPECT_EQ(summary["files"].toInt(), files.size());
    for (const auto& [name, bytes] : files.asKeyValueRange()) {
        const int row = name.toInt();
        EXPECT_EQ(bytes, QByteArray(1000000 + row, char(row + 64))) << name.toStdString();
    }
}

// A table the rows cannot be shared out by, and values that cannot be a part: one message, status
// 2, nothing written.
TEST_F(CliPartTest, WhatCannotBeSharedOutIsAUsageError)
{
    sql("CREATE TABLE loose (data LONGBLOB)");
    sql("CREATE TABLE pair (a INT, b INT, data LONGBLOB, PRIMARY KEY (a, b))");
    sql("CREATE TABLE keyed (id INT PRIMARY KEY, added INT, data LONGBLOB)");
    sql("INSERT INTO loose VALUES ('x')");
    sql("INSERT INTO pair VALUES (1, 1, 'x')");
    sql("INSERT INTO keyed VALUES (1, 1, 'x')");
    struct Case {
        QStringList arguments;
        QByteArray err;
    };
    const QList<Case> cases{
        {{"loose", "data", "--jobs", "4"},
         "--jobs 4 numbers the rows by the table's primary key, which must be one column: \"loose\" has no primary "
         "key"},
        {{"pair", "data", "--part", "1/2"},
         "--part 1/2 numbers the rows by the table's primary key, which must be one column: \"pair\" has a primary "
         "key of 2 columns"},
        {{"keyed", "data", "--jobs", "2", "--order-by", "added"},
         "--jobs 2 numbers the rows in the order of the primary key \"id\": --order-by \"added\" cannot be kept"},
        {{"keyed", "data", "--part", "1/2", "--order-by", "id DESC"}, "--order-by \"id DESC\" cannot be kept"},
        {{"keyed", "data", "--part", "0/3"}, "--part \"0/3\" is not K/N, part K of N parts with 1 <= K <= N"},
        {{"keyed", "data", "--part", "4/3"}, "--part \"4/3\" is not K/N"},
        {{"keyed", "data", "--part", "1/0"}, "--part \"1/0\" is not K/N"},
        {{"keyed", "data", "--part", "half"}, "--part \"half\" is not K/N"},
        {{"keyed", "data", "--jobs", "0"}, "--jobs"},
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        const QString dir = out.filePath(QStringLiteral("new"));
        const Outcome outcome =
            run(QStringList{"download"} + c.arguments.mid(0, 2) + QStringList{dir} + c.arguments.mid(2));
        EXPECT_EQ(outcome.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.err)) << c.arguments.join(' ').toStdString() << outcome.err.constData();
        EXPECT_FALSE(QFileInfo::exists(dir)) << c.arguments.join(' ').toStdString();
    }
    // With the key it names, --order-by is kept as it is.
    QTemporaryDir out;
    const Outcome keyed = run({"download", "keyed", "data", out.path(), "--jobs", "2", "--order-by", "ID", "--json"});
    EXPECT_EQ(keyed.exitCode, 0) << keyed.err.constData();
    EXPECT_EQ(filesBelow(out.path()), (QMap<QString, QByteArray>{{"1", "x"}}));
}

} // namespace
