// ferrowind-cli run as a user runs it: a child process against the throwaway server, real files.
#include "LoopbackProxy.h"
#include "TestServer.h"

#include "db/DbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <mysql.h>
#include <numeric>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

class CliTest : public DatabaseTest {
protected:
    QStringList login() const
    {
        const LoginValues values = db->login();
        return {QStringLiteral("-h"), values.server, QStringLiteral("-P"), m_port.isEmpty() ? values.port : m_port,
                QStringLiteral("-u"), values.user,   QStringLiteral("-D"), values.database};
    }
    QString m_port; // set: the program logs in through this port of the same host

    // The login options follow the arguments, unless the arguments hold "--no-login": then the
    // program finds the login values the windows saved, in a settings folder of the test's own.
    void start(QProcess& process, QStringList arguments, const QString& password = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), password.isNull() ? db->login().password : password);
        if (arguments.removeAll(QStringLiteral("--no-login")) == 0)
            arguments += login();
        else
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), savedLogin());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FERROWIND_CLI), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QString savedLogin()
    {
        const LoginValues values = db->login();
        QSettings settings(m_config.filePath(QStringLiteral("Quenbrook.ini")), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Ferrowind"));
        settings.setValue(QStringLiteral("MyServer"), values.server);
        settings.setValue(QStringLiteral("MyUser"), values.user);
        settings.setValue(QStringLiteral("MyPassword"), values.password);
        settings.setValue(QStringLiteral("MyDatabase"), values.database);
        settings.setValue(QStringLiteral("MyPort"), values.port);
        return m_config.path();
    }

    Outcome run(const QStringList& arguments, const QString& password = QString(), const QByteArray& input = {})
    {
        QProcess process;
        start(process, arguments, password);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // Statements the prepared-statement path does not take (triggers) go through a plain query.
    void sql(const QString& statement)
    {
        const QByteArray text = statement.toUtf8();
        MYSQL* mysql = db->connection().handle();
        if (mysql_real_query(mysql, text.constData(), text.size()))
            throw DbError(QString::fromUtf8(mysql_error(mysql)));
    }

    QList<QByteArray> column(const QString& statement)
    {
        sql(statement);
        MYSQL_RES* result = mysql_store_result(db->connection().handle());
        QList<QByteArray> values;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            values.append(row[0] ? QByteArray(row[0], qsizetype(lengths[0])) : QByteArray());
        }
        mysql_free_result(result);
        return values;
    }

    // The files below folder with their contents, by path relative to it.
    static QMap<QString, QByteArray> filesBelow(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            files.insert(QDir(folder).relativeFilePath(path),
                         file.open(QIODevice::ReadOnly) ? file.readAll() : "<dir>");
        }
        return files;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Every byte value, then a pattern, to the given length.
    static QByteArray bytesOf(qsizetype length, int seed)
    {
        QByteArray bytes(length, Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i)
            bytes[i] = char((i * 7 + seed + i / 251) & 0xff);
        return bytes;
    }

    QTemporaryDir m_config;

    void insertHex(const QString& table, const QByteArray& value)
    {
        sql(QStringLiteral("INSERT INTO %1 (data) VALUES (X'%2')").arg(table, QString::fromLatin1(value.toHex())));
    }
};

TEST_F(CliTest, DownloadUploadDownloadIsByteIdentical)
{
    sql("CREATE TABLE first (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TABLE second (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    const QList<qsizetype> lengths{1, 10240, 10241, 3 * 1024 * 1024 + 5, 0, 300};
    for (int i = 0; i < lengths.size(); ++i)
        insertHex("first", bytesOf(lengths[i], i));
    sql("INSERT INTO first (data) VALUES (NULL)");
    QTemporaryDir one, two;

    const Outcome first = run({"download", "first", "data", one.path(), "--pad", "3", "--ext", "bin", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(first.json()["rows"].toInt(), 7);
    EXPECT_EQ(first.json()["skipped"].toInt(), 1);
    EXPECT_EQ(first.json()["files"].toInt(), 6);
    EXPECT_EQ(first.json()["bytes"].toInteger(), std::accumulate(lengths.begin(), lengths.end(), qsizetype(0)));
    const Outcome upload = run({"upload", "second", "data", one.path(), "--json"});
    ASSERT_EQ(upload.exitCode, 0) << upload.err.constData();
    EXPECT_EQ(upload.json()["rows"].toInt(), 5); // the empty file adds no row
    const Outcome second = run({"download", "second", "data", two.path(), "--pad", "3", "--ext", "bin"});
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();

    QList<QByteArray> downloaded = filesBelow(one.path()).values();
    downloaded.removeAll(QByteArray());
    EXPECT_EQ(filesBelow(two.path()).values(), downloaded);
    QList<QByteArray> expected;
    for (int i = 0; i < lengths.size(); ++i)
        if (lengths[i] > 0)
            expected.append(bytesOf(lengths[i], i));
    EXPECT_EQ(downloaded, expected);
}

TEST_F(CliTest, NamesFromAColumnStayInsideTheFolderAndNeverOverwrite)
{
    sql("CREATE TABLE named (id INT AUTO_INCREMENT PRIMARY KEY, name VARBINARY(100), data LONGBLOB)");
    const QList<std::pair<QByteArray, QByteArray>> rows{{"../x", "1"},
                                                        {"a/b", "2"},
                                                        {"", "3"},
                                                        {QByteArray(), "4"},
                                                        {"dup", "5"},
                                                        {"dup", "6"},
                                                        {"dup~2", "7"},
                                                        {"été", "8"},
                                                        {".", "9"},
                                                        {"..", "10"},
                                                        {QByteArray("n\0ul", 4), "11"},
                                                        {"/", "12"}};
    for (const auto& [name, data] : rows)
        sql(QStringLiteral("INSERT INTO named (name, data) VALUES (%1, X'%2')")
                .arg(name.isNull() ? QStringLiteral("NULL") : "X'" + QString::fromLatin1(name.toHex()) + "'",
                     QString::fromLatin1(data.toHex())));
    QTemporaryDir parent;
    const QString folder = parent.path() + "/out";
    QDir().mkpath(folder);

    const Outcome result =
        run({"download", "named", "data", folder, "--name-from", "name", "--ext", "e", "--pad", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QMap<QString, QByteArray> expected{
        {"out/_._x.e", "1"},  {"out/a_b.e", "2"},     {"out/03.e", "3"},  {"out/04.e", "4"}, {"out/dup.e", "5"},
        {"out/dup~2.e", "6"}, {"out/dup~2~2.e", "7"}, {"out/été.e", "8"}, {"out/_.e", "9"},  {"out/_..e", "10"},
        {"out/n_ul.e", "11"}, {"out/_~2.e", "12"},    {"out", "<dir>"}};
    EXPECT_EQ(filesBelow(parent.path()), expected);
}

TEST_F(CliTest, VerifyCatchesAValueTheServerChanged)
{
    sql("CREATE TABLE plain (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TABLE altered (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER alter_value BEFORE INSERT ON altered FOR EACH ROW SET NEW.data = CONCAT(NEW.data, 'x')");
    sql("CREATE TABLE keyless (data LONGBLOB)");
    QTemporaryDir files;
    writeFile(files.filePath("a"), bytesOf(20000, 1));
    writeFile(files.filePath("b"), bytesOf(5, 2));

    struct Case {
        const char* table;
        int exitCode;
        int verified;
        int failed;
        int rows;
    };
    for (const Case& c : {Case{"plain", 0, 2, 0, 2}, Case{"altered", 1, 0, 2, 2}, Case{"keyless", 1, 0, 0, 0}}) {
        const Outcome upload = run({"upload", c.table, "data", files.path(), "--verify", "--json"});
        EXPECT_EQ(upload.exitCode, c.exitCode) << c.table << upload.err.constData();
        EXPECT_EQ(upload.json()["verified"].toInt(), c.verified) << c.table;
        EXPECT_EQ(upload.json()["failed"].toArray().size(), c.failed) << c.table;
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.table)).value(0), QByteArray::number(c.rows))
            << c.table;
    }
    QTemporaryDir out;
    const Outcome download = run({"download", "altered", "data", out.path(), "--verify", "--json"});
    EXPECT_EQ(download.exitCode, 0) << download.err.constData();
    EXPECT_EQ(download.json()["verified"].toInt(), 2);
}

TEST_F(CliTest, InterruptLeavesNoPartialFileOrRow)
{
    // A view that hands out its rows slowly, so that the signal comes in the middle.
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", bytesOf(100000 + i, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER slow_insert BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(0.05)");
    QTemporaryDir files;
    QList<QByteArray> sent;
    for (int i = 0; i < 40; ++i) {
        sent.append(bytesOf(2 * 1024 * 1024 + i, i));
        writeFile(files.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))), sent.last());
    }

    QTemporaryDir out;
    struct Case {
        QStringList arguments;
        std::function<qsizetype()> done;
    };
    const QList<Case> cases{
        {{"download", "slow", "data", out.path(), "--json"}, [&] { return QDir(out.path()).count() - 2; }},
        {{"upload", "target", "data", files.path(), "--json"},
         [&] { return column("SELECT COUNT(*) FROM target").value(0).toLongLong(); }},
    };
    for (const Case& c : cases) {
        QProcess process;
        start(process, c.arguments);
        QElapsedTimer waited;
        waited.start();
        while (c.done() < 3 && waited.elapsed() < 20000)
            QThread::msleep(20);
        ::kill(pid_t(process.processId()), SIGINT);
        waited.restart();
        ASSERT_TRUE(process.waitForFinished(5000)) << c.arguments[0].toStdString();
        EXPECT_LT(waited.elapsed(), 2500) << c.arguments[0].toStdString(); // a second, and room for a busy machine
        EXPECT_EQ(process.exitCode(), 130) << c.arguments[0].toStdString();
        const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        EXPECT_TRUE(summary["cancelled"].toBool()) << c.arguments[0].toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains("interrupted")) << c.arguments[0].toStdString();
        EXPECT_GE(c.done(), 3) << c.arguments[0].toStdString();
        EXPECT_LT(c.done(), 40) << c.arguments[0].toStdString();
    }
    // Every file and every row is whole: the first ones, in order.
    const QMap<QString, QByteArray> written = filesBelow(out.path());
    for (const auto& [name, bytes] : written.asKeyValueRange()) {
        const int row = name.chopped(1).toInt(); // "<n>."
        EXPECT_EQ(bytes, bytesOf(100000 + row - 1, row - 1)) << name.toStdString();
    }
    EXPECT_EQ(column("SELECT data FROM target ORDER BY id"), sent.mid(0, column("SELECT data FROM target").size()));
}

TEST_F(CliTest, ExitStatusAndJson)
{
    sql("CREATE TABLE Pics (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), data LONGBLOB)");
    sql("CREATE TABLE apples (data LONGBLOB)");
    sql("CREATE TABLE sysinfo (data LONGBLOB)");
    sql("CREATE TABLE SysLog (data LONGBLOB)");
    sql("CREATE TABLE mysys (data LONGBLOB)");
    QTemporaryDir files;
    writeFile(files.filePath("good"), "bytes");
    const LoginValues values = db->login();
    writeFile(files.filePath("client.cnf"), "[client]\npassword=\"" + values.password.toUtf8() + "\"\n");
    writeFile(files.filePath("wrong.cnf"), "[client]\npassword=wrong\n");
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;               // expected in standard output
        QByteArray err;               // expected in standard error
        QString password = QString(); // MYSQL_PWD; null: the right one
        QByteArray input = {};
    };
    const QList<Case> cases{
        {{}, 2, "", "no command"},
        {{"--help"}, 0, "Usage: ferrowind-cli COMMAND", ""},
        {{"download", "--help"}, 0, "--name-from", ""},
        {{"frobnicate"}, 2, "", "unknown command"},
        {{"tables", "-psecret"}, 2, "", "never taken from the command line"},
        {{"download", "Pics", "data", "/nonexistent-folder"}, 2, "", "not a folder"},
        {{"tables", "--json"}, 2, "\"error\":\"login failed: ", "login failed", "wrong password"},
        {{"tables"}, 0, "apples\nmysys\nPics\n", ""},
        {{"tables", "-p"},
         0,
         "apples\nmysys\nPics\n",
         "Enter password",
         "wrong password",
         values.password.toUtf8() + "\n"},
        {{"tables", "--defaults-file", files.filePath("client.cnf")}, 0, "apples\nmysys\nPics\n", "", ""},
        {{"tables", "--defaults-file=" + files.filePath("client.cnf")}, 0, "apples\nmysys\nPics\n", "", ""},
        // The option file alone is a login option: the login the windows saved is not used.
        {{"tables", "--no-login", "--defaults-file", files.filePath("wrong.cnf")}, 2, "", "login failed", ""},
        {{"tables", "--json"}, 0, "[\"apples\",\"mysys\",\"Pics\"]\n", ""},
        {{"download", "Pics", "data", files.path(), "--pad", "-1"}, 2, "", "--pad takes a number"},
        {{"download", "Pics", "data", files.path(), "--pattern", "*"}, 2, "", "does not belong to \"download\""},
        {{"tables", "--no-login"}, 0, "apples\nmysys\nPics\n", "", "wrong password"},
        {{"fields", "Pics", "--json"}, 0, "[\"data\",\"id\",\"name\"]", ""},
        {{"download", "Pics", "name", files.path()}, 1, "", "does not appear to be a blob.\n\n"},
        {{"download", "nosuch", "data", files.path(), "--json"}, 1, "\"error\":", "nosuch"},
        {{"upload", "Pics", "data", files.filePath("good"), files.filePath("gone"), "--json"},
         1,
         "\"failed\":[{\"item\":\"" + files.filePath("gone").toUtf8() + "\",\"reason\":\"the file is not there\"}]",
         "gone: the file is not there"},
        {{"upload", "Pics", "data", files.filePath("good"), "--json", "--quiet"}, 0, "\"rows\":1", ""},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments, c.password, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << result.err.constData();
        EXPECT_TRUE(result.out.contains(c.out)) << c.arguments.join(' ').toStdString() << result.out.constData();
        EXPECT_TRUE(result.err.contains(c.err)) << c.arguments.join(' ').toStdString() << result.err.constData();
        if (c.arguments.contains("--quiet")) {
            EXPECT_EQ(result.err, QByteArray());
        }
    }
}

TEST_F(CliTest, DownloadNumbersNamesAndVerifiesEveryRow)
{
    sql("CREATE TABLE rows3 (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), data LONGBLOB)");
    sql("INSERT INTO rows3 (name, data) VALUES ('a', 'one'), ('b', NULL), ('c', 'three')");
    // Each read of the view's value differs, so that the server's hash never matches the bytes sent.
    sql("CREATE FUNCTION tick() RETURNS INT NOT DETERMINISTIC RETURN (@tick := COALESCE(@tick, 0) + 1)");
    sql("CREATE VIEW changing AS SELECT CONCAT(data, tick()) AS data FROM rows3 WHERE data IS NOT NULL");
    struct Case {
        QStringList options;
        QMap<QString, QByteArray> files;
        int verified;
        int failed;
    };
    const QList<Case> cases{
        {{"rows3"}, {{"1.", "one"}, {"3.", "three"}}, 0, 0}, // a NULL uses up its number
        {{"rows3", "--verify", "--name-from", "name"}, {{"a.", "one"}, {"c.", "three"}}, 2, 0},
        {{"changing", "--verify"}, {}, 0, 2},
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        const Outcome result =
            run(QStringList{"download", c.options[0], "data", out.path(), "--json"} + c.options.mid(1));
        const std::string label = c.options.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.failed ? 1 : 0) << label << result.err.constData();
        EXPECT_EQ(filesBelow(out.path()), c.files) << label;
        EXPECT_EQ(result.json()["verified"].toInt(), c.verified) << label;
        EXPECT_EQ(result.json()["failed"].toArray().size(), c.failed) << label;
    }
}

TEST_F(CliTest, ControlCharactersInNamesAndMessagesAreShownEscaped)
{
    // A name too long for the file system fails its row, and the message quotes it.
    sql("CREATE TABLE named (name VARBINARY(400), data LONGBLOB)");
    sql("INSERT INTO named VALUES (CONCAT(X'1b5b324a', REPEAT('n', 300), X'09c29bc3a9'), 'x')");
    QTemporaryDir out;
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray shown; // in standard error
    };
    const QList<Case> cases{
        {{"download", "named", "data", out.path(), "--name-from", "name", "--json"}, 1, "\\x1b[2Jnnn"},
        {{"download", "named", "data", out.path(), "--name-from", "name", "--json"}, 1, "nn\\t\\u009bé"},
        {{"download", "named", "data", "/no\x1b]0;where\x07"}, 2, "\"/no\\x1b]0;where\\x07\" is not a folder"},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        EXPECT_TRUE(result.err.contains(c.shown)) << label << result.err.constData();
        // Nothing in either output is a control character but the line ends.
        for (const QByteArray& output : {result.err, result.out})
            for (const char* raw : {"\x1b", "\x07", "\t", "\xc2\x9b"})
                EXPECT_FALSE(output.contains(raw)) << label << output.constData();
    }
    const Outcome json = run(cases[0].arguments);
    const QJsonArray failed = json.json()["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].toObject()["reason"].toString().contains(QStringLiteral("\x1b[2Jnnn"))); // the name itself
}

TEST_F(CliTest, ASessionKilledMidDownloadIsCountedAsAFailedRow)
{
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", bytesOf(100000, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    QTemporaryDir out;
    QProcess process;
    start(process, {"download", "slow", "data", out.path(), "--json"});
    QElapsedTimer waited;
    waited.start();
    while (QDir(out.path()).count() - 2 < 3 && waited.elapsed() < 20000)
        QThread::msleep(20);
    const QByteArray id = column(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                                "AND INFO LIKE 'Select%slow%' AND ID <> CONNECTION_ID()")
                                     .arg(db->name()))
                              .value(0);
    ASSERT_FALSE(id.isEmpty());
    sql("KILL CONNECTION " + id);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray failed = summary["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["item"].toString(), QStringLiteral("row %1").arg(summary["rows"].toInt() + 1));
    EXPECT_FALSE(summary["error"].toString().isEmpty());
    EXPECT_FALSE(summary["cancelled"].toBool());
    EXPECT_TRUE(process.readAllStandardError().contains(" 1 failed"));
}

// The stop cuts the session off: a server that went silent, at the login or halfway, holds nothing up.
TEST_F(CliTest, AStopEndsTheRunPromptlyWhenTheServerIsSilent)
{
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", bytesOf(100000, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER slow_insert BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(0.05)");
    QTemporaryDir files, out;
    for (int i = 0; i < 40; ++i)
        writeFile(files.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))), bytesOf(1024 * 1024, i));
    struct Case {
        const char* phase;
        QStringList arguments;
        int signal;
        std::function<qsizetype()> done; // null: silent from the start
    };
    const QList<Case> cases{
        {"login", {"download", "slow", "data", out.path(), "--json"}, SIGHUP, nullptr},
        {"download",
         {"download", "slow", "data", out.path(), "--json"},
         SIGINT,
         [&] { return QDir(out.path()).count() - 2; }},
        {"upload",
         {"upload", "target", "data", files.path(), "--json"},
         SIGTERM,
         [&] { return column("SELECT COUNT(*) FROM target").value(0).toLongLong(); }},
    };
    for (const Case& c : cases) {
        LoopbackProxy proxy(db->login().port.toInt());
        m_port = QString::number(proxy.port());
        if (!c.done)
            proxy.goSilent();
        QProcess process;
        start(process, c.arguments);
        QElapsedTimer waited;
        waited.start();
        while (c.done && c.done() < 2 && waited.elapsed() < 20000)
            QThread::msleep(20);
        proxy.goSilent();
        QThread::msleep(500); // the program now waits on the server
        ::kill(pid_t(process.processId()), c.signal);
        waited.restart();
        ASSERT_TRUE(process.waitForFinished(20000)) << c.phase;
        EXPECT_LT(waited.elapsed(), 5000) << c.phase; // it waited 30 s and more before
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.phase;
        EXPECT_EQ(process.exitCode(), 130) << c.phase;
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.contains("(interrupted)")) << c.phase << err.constData();
        EXPECT_FALSE(err.contains("Lost connection")) << c.phase << err.constData();
        const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        EXPECT_TRUE(summary["cancelled"].toBool()) << c.phase;
        // Cut off while the server stored a row, the upload cannot tell whether it is there.
        for (const QJsonValue& failure : summary["failed"].toArray())
            EXPECT_TRUE(failure.toObject()["reason"].toString().contains(QStringLiteral("may have been stored")))
                << c.phase;
    }
}

// A stop cuts the session off while the server stores a row, which it may finish all the same:
// the file is reported as neither stored nor not stored.
TEST_F(CliTest, AStopWhileARowIsStoredLeavesItsOutcomeOpen)
{
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER slow_store BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(1.5)");
    QTemporaryDir files;
    writeFile(files.filePath("a"), "first");
    writeFile(files.filePath("b"), "second");
    const QString storing =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                       "AND (INFO LIKE 'INSERT%' OR INFO LIKE '%SLEEP(1.5)%') AND ID <> CONNECTION_ID()")
            .arg(db->name());
    QProcess process;
    start(process, {"upload", "target", "data", files.path(), "--json"});
    QElapsedTimer waited;
    waited.start();
    while (column(storing).value(0) == "0" && waited.elapsed() < 20000)
        QThread::msleep(20);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 130);
    while (column(storing).value(0) != "0" && waited.elapsed() < 20000) // the server's own pace
        QThread::msleep(20);
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(summary["files"].toInt(), 0);
    const QJsonArray failed = summary["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].toObject()["reason"].toString().contains(QStringLiteral("may have been stored")));
    EXPECT_EQ(column("SELECT COUNT(*) FROM target").value(0), QByteArray("1")); // it was
}

// On a terminal: what is typed is not shown, and Ctrl-C at the prompt stops with the echo back on.
TEST_F(CliTest, PasswordPromptOnATerminal)
{
    const QByteArray password = db->login().password.toUtf8();
    std::vector<QByteArray> arguments;
    for (const QString& argument : QStringList{QStringLiteral(FERROWIND_CLI), "tables", "-p"} + login())
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& each : arguments)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    struct Case {
        QByteArray typed;
        int exitCode;
    };
    for (const Case& c : {Case{password + "\n", 0}, Case{"\x03", 130}}) {
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) { // only calls that are safe after a fork, up to the exec
            ::unsetenv("MYSQL_PWD");
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Type once the program has turned the echo off (or after a while, when it never does).
        QElapsedTimer waited;
        waited.start();
        termios settings{};
        while (waited.elapsed() < 3000 && (tcgetattr(terminal, &settings) != 0 || (settings.c_lflag & ECHO)))
            QThread::msleep(10);
        ASSERT_EQ(::write(terminal, c.typed.constData(), size_t(c.typed.size())), c.typed.size());
        // Read what the terminal shows until the program ends, or end it after a while.
        QByteArray shown;
        char buffer[4096];
        int status = 0;
        waited.restart();
        pollfd output{terminal, POLLIN, 0};
        while (::waitpid(child, &status, WNOHANG) == 0 && waited.elapsed() < 10000)
            if (::poll(&output, 1, 20) > 0)
                if (const ssize_t got = ::read(terminal, buffer, sizeof buffer); got > 0)
                    shown.append(buffer, got);
        if (waited.elapsed() >= 10000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        for (ssize_t got; ::poll(&output, 1, 0) > 0 && (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        ASSERT_EQ(tcgetattr(terminal, &settings), 0);
        ::close(terminal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status << shown.constData();
        EXPECT_TRUE(shown.contains("Enter password")) << shown.constData();
        EXPECT_FALSE(shown.contains(password)) << shown.constData();
        EXPECT_TRUE(settings.c_lflag & ECHO);
    }
}

} // namespace
