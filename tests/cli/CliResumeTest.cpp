// ferrowind-cli's download run again, as a child process against the throwaway server:
// --skip-existing leaves each file that holds its row's value and writes the others anew, and
// --dry-run writes nothing (DIR included) and names what it would write.
#include "CliFixture.h"

#include <QJsonArray>
#include <QTimeZone>
#include <functional>
#include <sys/stat.h>

namespace {

const QDateTime Old = QDateTime::fromSecsSinceEpoch(981173106, QTimeZone::utc());

struct Kept {
    ino_t inode = 0;
    QByteArray bytes;
};

Kept keptOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return {status.st_ino, readFile(path)};
}

// Backdated, so that a file written anew shows by its time as well as by its inode.
void backdate(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(Old, QFileDevice::FileModificationTime))
        << path.toStdString();
}

class CliResumeTest : public CliFixture {
protected:
    Outcome run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), db->login().password);
        return runCli(arguments + login(), environment);
    }
};

// Rows 1, 3 and 4 hold values and row 2 is NULL. A case with `change` starts from a first download
// into DIR, every file backdated, then changed so; without, DIR is not there.
TEST_F(CliResumeTest, SkipExistingAndDryRunLeaveFilesUntouched)
{
    const QMap<QString, QByteArray> values{{"1", patterned(1000, 1)}, {"3", patterned(20000, 2)}, {"4", "tiny"}};
    sql("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    insertHex("pics", values["1"]);
    sql("INSERT INTO pics (data) VALUES (NULL)");
    insertHex("pics", values["3"]);
    insertHex("pics", values["4"]);

    const auto rewrite = [](const QString& name, QByteArray bytes) {
        return [name, bytes](const QString& dir) {
            writeFile(dir + name, bytes);
            backdate(dir + name);
        };
    };
    const QString Null = QStringLiteral("skipped: the value is NULL");
    const QString There = QStringLiteral("skipped: already there");
    struct Case {
        const char* label;
        QStringList arguments;
        std::function<void(const QString& dir)> change; // null: DIR is not there
        QStringList rewritten;                          // the files written anew; the others stay as they were
        QMap<qint64, QString> items;                    // with --json: each row's record, "done" or "skipped: why"
        QString plan = {};                              // a dry run's lines, "DIR/" standing for DIR
    };
    QByteArray sameSize = values["3"];
    sameSize[12345] = char(sameSize[12345] ^ 0x20);
    const QList<Case> cases{
        {"run again: every file rewritten",
         {"--json"},
         [](const QString&) {},
         {"1", "3", "4"},
         {{1, "done"}, {2, Null}, {3, "done"}, {4, "done"}}},
        {"skip-existing: nothing rewritten",
         {"--skip-existing", "--json"},
         [](const QString&) {},
         {},
         {{1, There}, {2, Null}, {3, There}, {4, There}}},
        {"skip-existing: a file of another size rewritten",
         {"--skip-existing", "--json"},
         rewrite("3", "shorter"),
         {"3"},
         {{1, There}, {2, Null}, {3, "done"}, {4, There}}},
        {"skip-existing without --verify: the size is what tells",
         {"--skip-existing", "--json"},
         rewrite("3", sameSize),
         {},
         {{1, There}, {2, Null}, {3, There}, {4, There}}},
        {"skip-existing --verify: a file of the same size but other bytes rewritten",
         {"--skip-existing", "--verify", "--json"},
         rewrite("3", sameSize),
         {"3"},
         {{1, There}, {2, Null}, {3, "done"}, {4, There}}},
        {"skip-existing: a missing file written",
         {"--skip-existing", "--json"},
         [](const QString& dir) { QFile::remove(dir + "4"); },
         {"4"},
         {{1, There}, {2, Null}, {3, There}, {4, "done"}}},
        {"dry run: DIR not made",
         {"--dry-run"},
         nullptr,
         {},
         {},
         "would write \"DIR/1\" (row 1, 1000 bytes)\nwould skip row 2: the value is NULL\n"
         "would write \"DIR/3\" (row 3, 20000 bytes)\nwould write \"DIR/4\" (row 4, 4 bytes)\n"},
        {"dry run with skip-existing: nothing written",
         {"--dry-run", "--skip-existing", "--verify", "--json"},
         rewrite("3", sameSize),
         {},
         {{1, There}, {2, Null}, {4, There}},
         "would skip \"DIR/1\" (row 1): already there\nwould skip row 2: the value is NULL\n"
         "would write \"DIR/3\" (row 3, 20000 bytes)\nwould skip \"DIR/4\" (row 4): already there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir top;
        const QString dir = top.filePath(QStringLiteral("out/pics"));
        QMap<QString, Kept> before;
        if (c.change) {
            ASSERT_EQ(run({"download", "pics", "data", dir, "--quiet"}).exitCode, 0);
            for (const QString& name : values.keys())
                backdate(dir + "/" + name);
            c.change(dir + "/");
            for (const QString& name : QDir(dir).entryList(QDir::Files))
                before.insert(name, keptOf(dir + "/" + name));
        }

        const Outcome outcome = run(QStringList{"download", "pics", "data", dir} + c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const bool json = c.arguments.contains("--json");
        if (json) {
            QMap<qint64, QString> items;
            for (const QJsonValue& item : outcome.json()["items"].toArray()) {
                const QJsonObject record = item.toObject();
                const QString status = record["status"].toString();
                items.insert(record["row"].toInteger(),
                             status == "skipped" ? status + ": " + record["reason"].toString() : status);
                if (status == "skipped" && record["row"].toInteger() != 2) { // a file of its own
                    EXPECT_EQ(record["file"].toString(), dir + "/" + QString::number(record["row"].toInteger()));
                }
            }
            EXPECT_EQ(items, c.items) << outcome.out.toStdString();
            EXPECT_EQ(outcome.json()["skipped"].toInt(), c.items.values().count(Null) + c.items.values().count(There));
        }
        if (!c.plan.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(json ? outcome.err.left(outcome.err.indexOf("download:")) : outcome.out),
                      QString(c.plan).replace("DIR/", dir + "/"));
        }

        if (!c.change) {
            EXPECT_FALSE(QFileInfo::exists(top.filePath("out"))) << "a dry run made a folder";
            continue;
        }
        // Every file holds its value, but one changed and left; those kept are the very same files.
        QMap<QString, QByteArray> expected = values;
        for (const auto& [name, kept] : before.asKeyValueRange())
            if (!c.rewritten.contains(name))
                expected[name] = kept.bytes;
        EXPECT_EQ(filesBelow(dir), expected);
        for (const QString& name : values.keys()) {
            const QFileInfo info(dir + "/" + name);
            const bool kept = before.contains(name) && keptOf(info.filePath()).inode == before[name].inode &&
                              info.lastModified() == Old;
            EXPECT_EQ(kept, !c.rewritten.contains(name)) << name.toStdString();
        }
    }
}

} // namespace
