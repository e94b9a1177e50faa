// What ferrowind-cli checks before the first row moves, and the one JSON object a script reads on
// every way out: the program run as a child process against the throwaway server.
#include "AsOrdinaryUser.h"
#include "CliFixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonParseError>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SetUp makes a pics table with three rows, the second of which has NULL data, and a five-byte
// file "good". The upload case later stores that file as row 4.
class CliChecksTest : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        // title is a text field and label a binary one, which lets the --name-from cases tell the
        // two kinds apart.
        sql("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(20), label VARBINARY(40), "
            "data LONGBLOB)");
        // A label that a terminal would act on, were it printed raw.
        sql("INSERT INTO pics (title, label, data) VALUES ('one', X'1b5b324a6c6162656c', 'first'), "
            "('two', 'plain', NULL), ('three', 'x', 'third')");
        // The content "bytes" is what the download case expects for row 4: 5 bytes with its
        // SHA-256.
        writeFile(m_files.filePath("good"), "bytes");
    }

    // As a user runs it: the login on the command line, the password in MYSQL_PWD. As nobody, where
    // the test runs as root and a folder's rights are to count.
    Outcome run(QStringList arguments, bool asNobody = false, const QString& password = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A null password means the database's own password. Any other value, even a wrong one,
        // replaces it.
        environment.insert(QStringLiteral("MYSQL_PWD"), password.isNull() ? db->login().password : password);
        // Arguments that carry -D bring their own login, so login() is not added a second time.
        if (!arguments.contains(QStringLiteral("-D")))
            arguments += login();
        QProcess process;
        // Dropping to nobody matters only when running as root, because root ignores folder modes.
        // Otherwise the child runs as the current user.
        if (asNobody && geteuid() == 0) {
            // HOME points nowhere so that no option file from root's home is read.
            environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent")); // no ~/.my.cnf
            // The modifier runs in the child before exec. Groups and the gid are dropped before
            // setuid, because afterwards they could no longer be changed. If any call fails, the
            // child exits 126 instead of running the CLI as root.
            process.setChildProcessModifier([] {
                const gid_t none[] = {AsOrdinaryUser::Nobody};
                if (::setgroups(1, none) != 0 || ::setgid(AsOrdinaryUser::Nobody) != 0 ||
                    ::setuid(AsOrdinaryUser::Nobody) != 0)
                    ::_exit(126);
            });
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FERROWIND_CLI), arguments);
        // A run that times out or dies by a signal yields −1, which matches no expected status.
        const bool ended = process.waitForFinished(120000);
        return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Standard output holds exactly one JSON object and nothing else.
    static QJsonObject onlyObject(const QByteArray& out)
    {
        // Each check fails the test but still returns the object, so the caller's own checks also
        // report.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.constData();
        EXPECT_TRUE(document.isObject()) << out.constData();
        EXPECT_TRUE(out.endsWith("}\n")) << out.constData();
        return document.object();
    }

    // COUNT comes back as text, and the cases compare it with "3" to show that no row was written.
    QString rowsOfPics() { return QString::fromLatin1(column("SELECT COUNT(*) FROM pics").value(0)); }

    QTemporaryDir m_files;
};

TEST_F(CliChecksTest, ARunThatCannotStartEndsWithStatus2AndOneMessageWritingNothing)
{
    QTemporaryDir scratch;
    // QTemporaryDir makes the folder owner-only. 0755 lets nobody pass through to locked, so the
    // refusal comes from locked's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0); // nobody may look in
    const QString out = scratch.path() + "/out";
    const QString locked = scratch.path() + "/locked";
    ASSERT_TRUE(QDir().mkdir(out));
    ASSERT_TRUE(QDir().mkdir(locked));
    // With 0555, locked can be read and entered but not written.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const QString good = m_files.filePath("good");
    struct Case {
        QStringList arguments;
        QString message; // the one line on standard error, after "ferrowind-cli: "
        bool asNobody = false;
    };
    // Messages are matched as prefixes, so the system's reason after a path may vary. The locked
    // case runs as nobody.
    const QList<Case> cases{
        {{"download", "nosuch", "data", out}, "there is no table \"nosuch\" in the database"},
        {{"download", "pics", "photo", out},
         "the table \"pics\" has no field \"photo\"; its fields: data, id, label, title"},
        {{"download", "pics", "title", out}, "Selected field does not appear to be a blob."},
        {{"upload", "pics", "id", good}, "the field \"id\" cannot hold a file (Type: 3)"},
        {{"upload", "nosuch", "data", good}, "there is no table \"nosuch\" in the database"},
        {{"download", "pics", "data", out, "--name-from", "label"},
         "--name-from \"label\" is a binary field (Type: 204): names come from a text field"},
        {{"download", "pics", "data", out, "--name-from", "caption"},
         "the table \"pics\" has no field \"caption\" for --name-from"},
        {{"download", "pics", "data", locked}, "cannot create files in \"" + locked + "\": Permission denied", true},
        {{"download", "pics", "data", "/proc/self"}, "cannot create files in \"/proc/self\""},
        {{"download", "pics", "data", out, "-h", db->login().server, "-P", db->login().port, "-u", db->login().user,
          "-D", "nosuch_database"},
         "login failed: Unknown database 'nosuch_database'"},
    };
    for (const Case& c : cases) {
        // --json is added to every case, so both standard error and the JSON object are checked.
        const Outcome result = run(c.arguments + QStringList{"--json"}, c.asNobody);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 2) << label << result.err.constData();
        EXPECT_TRUE(result.err.startsWith("ferrowind-cli: " + c.message.toUtf8())) << label << result.err.constData();
        // Exactly one prefixed message line must appear, not one per failed check.
        EXPECT_EQ(result.err.count("ferrowind-cli: "), 1) << label << result.err.constData();
        EXPECT_FALSE(result.err.contains("\x1b")) << label; // the label's bytes are never shown raw
        const QJsonObject json = onlyObject(result.out);
        EXPECT_TRUE(json["error"].toString().startsWith(c.message)) << label << result.out.constData();
        EXPECT_FALSE(json["error"].toString().contains(" .")) << label << result.out.constData(); // no empty sentence
        EXPECT_EQ(json["rows"].toInt(), 0) << label;
        // Only the two empty folders remain below scratch, so no case created any file.
        EXPECT_EQ(filesBelow(scratch.path()), (QMap<QString, QByteArray>{{"out", "<dir>"}, {"locked", "<dir>"}}))
            << label;
        EXPECT_EQ(rowsOfPics(), QStringLiteral("3")) << label;
    }
}

TEST_F(CliChecksTest, EveryWayOutPrintsOneJsonObject)
{
    QTemporaryDir out;
    const QString good = m_files.filePath("good"), gone = m_files.filePath("gone");
    struct Case {
        QStringList arguments;
        int exitCode;
        QString error; // how the "error" begins; empty: there is none
        QJsonArray items;
        // The default is a null string, so run falls back to the database's password.
        QString password = QString();
    };
    // The cases run in order, and the download expects row 4, which the upload case before it
    // stores. --pad 2 names the files 01, 03 and 04, and the NULL row 2 is skipped. A missing file
    // gives exit 1 with no top-level error.
    const QList<Case> cases{
        {{"download", "pics", "data", "--json"}, 2, "download takes TABLE FIELD DIR", {}},
        {{"download", "--json", "pics", "data", out.path(), "--frobnicate"}, 2, "unknown option \"--frobnicate\"", {}},
        {{"tables", "--json"}, 2, "login failed: ", {}, "wrong password"},
        {{"download", "pics", "nodata", out.path(), "--json"}, 2, "the table \"pics\" has no field \"nodata\"", {}},
        {{"upload", "pics", "data", good, gone, "--json"},
         1,
         "",
         {QJsonObject{{"status", "done"}, {"file", good}, {"bytes", 5}, {"key", 4}},
          QJsonObject{{"status", "failed"}, {"file", gone}, {"reason", "the file is not there"}}}},
        {{"download", "pics", "data", out.path(), "--json", "--verify", "--pad", "2"},
         0,
         "",
         {QJsonObject{
              {"status", "done"},
              {"row", 1},
              {"file", out.filePath("01")},
              {"bytes", 5},
              {"sha256", QString::fromLatin1(QCryptographicHash::hash("first", QCryptographicHash::Sha256).toHex())}},
          QJsonObject{{"status", "skipped"}, {"row", 2}, {"reason", "the value is NULL"}},
          QJsonObject{
              {"status", "done"},
              {"row", 3},
              {"file", out.filePath("03")},
              {"bytes", 5},
              {"sha256", QString::fromLatin1(QCryptographicHash::hash("third", QCryptographicHash::Sha256).toHex())}},
          QJsonObject{
              {"status", "done"},
              {"row", 4},
              {"file", out.filePath("04")},
              {"bytes", 5},
              {"sha256", QString::fromLatin1(QCryptographicHash::hash("bytes", QCryptographicHash::Sha256).toHex())}}}},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments, false, c.password);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << label << result.err.constData();
        const QJsonObject json = onlyObject(result.out);
        // command echoes the first argument even when the rest of the arguments are rejected.
        EXPECT_EQ(json["command"].toString(), c.arguments[0]) << label;
        if (c.error.isEmpty()) {
            EXPECT_FALSE(json.contains("error")) << label << result.out.constData();
        } else {
            EXPECT_TRUE(json["error"].toString().startsWith(c.error)) << label << result.out.constData();
        }
        // Items are compared whole, so their order and every field must match. Runs that stop
        // before any row give an empty array.
        EXPECT_EQ(json["items"].toArray(), c.items) << label << result.out.constData();
    }
}

} // namespace
