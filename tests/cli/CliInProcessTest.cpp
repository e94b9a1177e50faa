// ferrowind-cli's commands run in this process, from the command line to the output, against the
// throwaway server and real files; CliTest keeps what only a child process shows.
#include "CliFixture.h"
#include "InProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <numeric>

namespace {

// Runs each command through RunInProcess instead of a child process, so the password has to travel
// through this process's own environment; the Outcome it returns has the same shape as runCli's,
// so the StatusCase tables serve here as well.
class CliInProcessTest : public CliFixture {
protected:
    // The login options follow the arguments; the password comes through MYSQL_PWD (null: the
    // right one), as for a user.
    Outcome run(const QStringList& arguments, const QString& password = QString())
    {
        // Both the old value and whether it was set are kept, because a variable set to empty and
        // one never set are restored differently; without the restore, later tests would log in
        // with whatever password this case chose.
        const QByteArray saved = qgetenv("MYSQL_PWD");
        const bool wasSet = qEnvironmentVariableIsSet("MYSQL_PWD");
        // A null password means the test account's right one, while an empty but non-null one sets
        // MYSQL_PWD to empty.
        qputenv("MYSQL_PWD", (password.isNull() ? db->login().password : password).toUtf8());
        const InProcessOutcome outcome = RunInProcess(arguments + login());
        if (wasSet)
            qputenv("MYSQL_PWD", saved);
        else
            qunsetenv("MYSQL_PWD");
        return {outcome.exitCode, outcome.out, outcome.err};
    }
};

TEST_F(CliInProcessTest, StatusOutputAndJson)
{
    QTemporaryDir files;
    createStatusExamples(files);
    // The two --defaults-file rows pass an empty, non-null password as their fifth field, so
    // MYSQL_PWD is empty and the right password has to come from client.cnf. The table list sorts
    // without regard to case, giving apples, mysys, Pics.
    const QList<StatusCase> cases{
        {{"download", "--help"}, 0, "--name-from", ""},
        {{"frobnicate"}, 2, "", "unknown command"},
        {{"download", "Pics", "data", files.filePath("good")}, 2, "", "not a folder"},
        {{"tables"}, 0, "apples\nmysys\nPics\n", ""},
        {{"tables", "--defaults-file", files.filePath("client.cnf")}, 0, "apples\nmysys\nPics\n", "", ""},
        {{"tables", "--defaults-file=" + files.filePath("client.cnf")}, 0, "apples\nmysys\nPics\n", "", ""},
        {{"tables", "--json"}, 0, "[\"apples\",\"mysys\",\"Pics\"]\n", ""},
        {{"download", "Pics", "data", files.path(), "--pad", "-1"}, 2, "", "--pad takes a number"},
        {{"download", "Pics", "data", files.path(), "--pattern", "*"}, 2, "", "does not belong to \"download\""},
        {{"fields", "Pics", "--json"}, 0, "[\"data\",\"id\",\"name\"]", ""},
        {{"download", "Pics", "name", files.path()}, 2, "", "does not appear to be a blob.\n\n"},
        {{"download", "nosuch", "data", files.path(), "--json"}, 2, "\"error\":", "nosuch"},
        {{"upload", "Pics", "data", files.filePath("good"), files.filePath("gone"), "--json"},
         1,
         "\"failed\":[{\"item\":\"" + files.filePath("gone").toUtf8() + "\",\"reason\":\"the file is not there\"}]",
         "gone: the file is not there"},
    };
    // Output is checked with contains, so an empty expected string matches any output and checks
    // nothing.
    for (const StatusCase& c : cases) {
        const Outcome result = run(c.arguments, c.password);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << result.err.constData();
        EXPECT_TRUE(result.out.contains(c.out)) << c.arguments.join(' ').toStdString() << result.out.constData();
        EXPECT_TRUE(result.err.contains(c.err)) << c.arguments.join(' ').toStdString() << result.err.constData();
    }
}

TEST_F(CliInProcessTest, DownloadUploadDownloadIsByteIdentical)
{
    sql("CREATE TABLE first (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TABLE second (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    // Six values, one of them empty, plus the NULL row inserted next: seven rows, of which only
    // the NULL is skipped while the empty value still becomes a file.
    const QList<qsizetype> lengths{1, 10240, 10241, 3 * 1024 * 1024 + 5, 0, 300};
    for (int i = 0; i < lengths.size(); ++i)
        insertHex("first", patterned(lengths[i], i));
    sql("INSERT INTO first (data) VALUES (NULL)");
    QTemporaryDir one, two;

    const Outcome first = run({"download", "first", "data", one.path(), "--pad", "3", "--ext", "bin", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    // 7 rows are the 6 values and the NULL; 1 skipped is the NULL; 6 files, which --pad 3 names
    // 001 to 006.
    EXPECT_EQ(first.json()["rows"].toInt(), 7);
    EXPECT_EQ(first.json()["skipped"].toInt(), 1);
    EXPECT_EQ(first.json()["files"].toInt(), 6);
    // The byte count is the sum of the lengths: 1 + 10240 + 10241 + 3145733 + 0 + 300 = 3166515.
    EXPECT_EQ(first.json()["bytes"].toInteger(), std::accumulate(lengths.begin(), lengths.end(), qsizetype(0)));
    EXPECT_EQ(filesBelow(one.path()).keys(),
              (QStringList{"001.bin", "002.bin", "003.bin", "004.bin", "005.bin", "006.bin"}));
    const Outcome upload = run({"upload", "second", "data", one.path(), "--json"});
    ASSERT_EQ(upload.exitCode, 0) << upload.err.constData();
    EXPECT_EQ(upload.json()["rows"].toInt(), 5); // the empty file adds no row
    const Outcome second = run({"download", "second", "data", two.path(), "--pad", "3", "--ext", "bin"});
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();

    // QMap orders by file name, so the values come in row order; dropping the empty 005.bin leaves
    // the five values the upload turned into rows, which the second download must give back in the
    // same order.
    QList<QByteArray> downloaded = filesBelow(one.path()).values();
    downloaded.removeAll(QByteArray());
    EXPECT_EQ(filesBelow(two.path()).values(), downloaded);
    QList<QByteArray> expected;
    for (int i = 0; i < lengths.size(); ++i)
        if (lengths[i] > 0)
            expected.append(patterned(lengths[i], i));
    EXPECT_EQ(downloaded, expected);
}

// --name-from takes file names from a column: a slash or NUL byte becomes "_", as does a leading
// dot ("." gives "_", "../x" gives "_._x"); empty and NULL names fall back to the row number
// padded to two; a taken name gets "~2", so "dup", "dup", "dup~2" become dup, dup~2, dup~2~2, and
// "/" turned "_" clashes with "." to give "_~2".
TEST_F(CliInProcessTest, NamesFromAColumnStayInsideTheFolderAndNeverOverwrite)
{
    sql("CREATE TABLE named (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100) CHARACTER SET utf8mb4, data "
        "LONGBLOB)");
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
    // Names go in as hex literals so the NUL byte, the dots and the UTF-8 reach the server
    // unchanged; a null QByteArray becomes SQL NULL.
    for (const auto& [name, data] : rows)
        sql(QStringLiteral("INSERT INTO named (name, data) VALUES (%1, X'%2')")
                .arg(name.isNull() ? QStringLiteral("NULL") : "X'" + QString::fromLatin1(name.toHex()) + "'",
                     QString::fromLatin1(data.toHex())));
    // The output folder sits inside another, so filesBelow(parent) would also list any file
    // written beside or above it; "out" itself appears as "<dir>".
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

TEST_F(CliInProcessTest, VerifyCatchesAValueTheServerChanged)
{
    sql("CREATE TABLE plain (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TABLE altered (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    // The trigger appends 'x' to every inserted value, so what the server stores never matches the
    // uploaded file.
    sql("CREATE TRIGGER alter_value BEFORE INSERT ON altered FOR EACH ROW SET NEW.data = CONCAT(NEW.data, 'x')");
    sql("CREATE TABLE keyless (data LONGBLOB)");
    QTemporaryDir files;
    writeFile(files.filePath("a"), patterned(20000, 1));
    writeFile(files.filePath("b"), patterned(5, 2));

    struct Case {
        const char* table;
        int exitCode;
        int verified;
        int failed;
        int rows;
    };
    // plain verifies both files; altered fails both yet keeps its two rows and ends with 1;
    // keyless ends with 2 and writes no row.
    for (const Case& c : {Case{"plain", 0, 2, 0, 2}, Case{"altered", 1, 0, 2, 2}, Case{"keyless", 2, 0, 0, 0}}) {
        const Outcome upload = run({"upload", c.table, "data", files.path(), "--verify", "--json"});
        EXPECT_EQ(upload.exitCode, c.exitCode) << c.table << upload.err.constData();
        EXPECT_EQ(upload.json()["verified"].toInt(), c.verified) << c.table;
        EXPECT_EQ(upload.json()["failed"].toArray().size(), c.failed) << c.table;
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.table)).value(0), QByteArray::number(c.rows))
            << c.table;
    }
    QTemporaryDir out;
    // A download verifies against what is stored now, so both altered rows pass even though the
    // upload's check failed.
    const Outcome download = run({"download", "altered", "data", out.path(), "--verify", "--json"});
    EXPECT_EQ(download.exitCode, 0) << download.err.constData();
    EXPECT_EQ(download.json()["verified"].toInt(), 2);
}

TEST_F(CliInProcessTest, DownloadNumbersNamesAndVerifiesEveryRow)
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
    // The NULL in the second row uses up number 2 without a file; the view's empty map shows that
    // a file failing verification is not left in the folder.
    const QList<Case> cases{
        {{"rows3"}, {{"1", "one"}, {"3", "three"}}, 0, 0}, // a NULL uses up its number
        {{"rows3", "--verify", "--name-from", "name"}, {{"a", "one"}, {"c", "three"}}, 2, 0},
        {{"changing", "--verify"}, {}, 0, 2},
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        const Outcome result =
            run(QStringList{"download", c.options[0], "data", out.path(), "--json"} + c.options.mid(1));
        const std::string label = c.options.join(' ').toStdString();
        // A run with any failed row ends with 1, otherwise with 0.
        EXPECT_EQ(result.exitCode, c.failed ? 1 : 0) << label << result.err.constData();
        EXPECT_EQ(filesBelow(out.path()), c.files) << label;
        EXPECT_EQ(result.json()["verified"].toInt(), c.verified) << label;
        EXPECT_EQ(result.json()["failed"].toArray().size(), c.failed) << label;
    }
}

TEST_F(CliInProcessTest, ControlCharactersInNamesAndMessagesAreShownEscaped)
{
    // A name too long for the file system fails its row, and the message quotes it.
    sql("CREATE TABLE named (name VARCHAR(400) CHARACTER SET utf8mb4, data LONGBLOB)");
    // The name is an ESC [2J sequence, 300 'n', a tab, U+009B encoded as C2 9B, and é, over 300
    // bytes in all, so writing its file fails.
    sql("INSERT INTO named VALUES (CONCAT(X'1b5b324a', REPEAT('n', 300), X'09c29bc3a9'), 'x')");
    QTemporaryDir out;
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray shown; // in standard error
    };
    // A regular file whose name holds an ESC ] ... BEL sequence is given where a folder is
    // expected, which ends with 2 and quotes the escaped path.
    const QString notAFolder = writeFile(out.filePath("no\x1b]0;where\x07"), "a file");
    const QList<Case> cases{
        {{"download", "named", "data", out.path(), "--name-from", "name", "--json"}, 1, "\\x1b[2Jnnn"},
        {{"download", "named", "data", out.path(), "--name-from", "name", "--json"}, 1, "nn\\t\\u009bé"},
        {{"download", "named", "data", notAFolder}, 2, "/no\\x1b]0;where\\x07\" is not a folder"},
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
    // Standard output carries the JSON so that the loop found no raw control byte in it, yet once
    // parsed the failure's reason holds the name's real bytes, ESC included.
    const Outcome json = run(cases[0].arguments);
    const QJsonArray failed = json.json()["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].toObject()["reason"].toString().contains(QStringLiteral("\x1b[2Jnnn"))); // the name itself
}

} // namespace
