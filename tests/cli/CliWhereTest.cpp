// The rows ferrowind-cli's download selects with --where and orders with --order-by, run as a user
// runs it: a child process against the throwaway server, real files.
#include "CliFixture.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace {

// Downloads from a five-row table named shop through the real program, with the password passed in
// the environment, then checks the files written, the exit status and the output.
class CliWhereTest : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        // Ids with gaps, so that a number that follows the id would show.
        sql("CREATE TABLE shop (id INT PRIMARY KEY, name VARCHAR(40), price INT, data LONGBLOB)");
        // Ids 3, 7, 12, 20 and 25 have prices 5, 40, 15, 25 and 90. Row 20 has a NULL value, so it
        // is skipped but still takes a number. The name 'a;b#c' holds characters that the --where
        // checks refuse outside quotes.
        sql("INSERT INTO shop VALUES (3, 'lamp', 5, 'v3'), (7, 'desk', 40, 'v7'), (12, 'a;b#c', 15, 'v12'), "
            "(20, 'chair', 25, NULL), (25, 'bed', 90, 'v25')");
    }

    Outcome run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), db->login().password);
        // The login options go after the caller's arguments, and the password goes only in
        // MYSQL_PWD.
        return runCli(arguments + login(), environment);
    }

    static QString sha(const QByteArray& value)
    {
        // Lowercase hex SHA-256, the form the expected JSON records are built from.
        return QString::fromLatin1(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex());
    }

    // The row count as text. The error cases compare it with "5" to show that no statement changed
    // the table.
    QString shopRows() { return QString::fromLatin1(column("SELECT COUNT(*) FROM shop").value(0)); }
};

TEST_F(CliWhereTest, SelectedRowsAreNumberedFromOneInTheirOrder)
{
    struct Case {
        QStringList options;
        QMap<QString, QByteArray> files;
    };
    // For "price > 10" the files follow id order: ids 7, 12 and 25 become 1, 2 and 4, and NULL row
    // 20 takes 3. With price DESC the order is 25, 7, 20 (NULL), 12. Ordered by name it is a;b#c,
    // bed, chair (NULL), desk, lamp. "Price" with a capital is accepted. The last case names the
    // files from the name column instead of numbers.
    const QList<Case> cases{
        {{"--where", "price > 10"}, {{"1", "v7"}, {"2", "v12"}, {"4", "v25"}}}, // the NULL uses up 3
        {{"--where", "price > 10", "--order-by", "price DESC"}, {{"1", "v25"}, {"2", "v7"}, {"4", "v12"}}},
        {{"--order-by", "name"}, {{"1", "v12"}, {"2", "v25"}, {"4", "v7"}, {"5", "v3"}}},
        {{"--order-by", "Price", "--where", "id IN (3, 25)"}, {{"1", "v3"}, {"2", "v25"}}},
        // Separators and comment marks inside quoted text are the condition's own.
        {{"--where", "name = 'a;b#c' OR name = \"--  /*\" OR `name` = 'it''s'"}, {{"1", "v12"}}},
        {{"--where", "price < 20", "--name-from", "name", "--verify", "--order-by", "id desc"},
         {{"a;b#c", "v12"}, {"lamp", "v3"}}},
    };
    for (const Case& c : cases) {
        // A fresh directory per case, so files from an earlier case cannot match.
        QTemporaryDir out;
        const Outcome result = run(QStringList{"download", "shop", "data", out.path()} + c.options);
        const std::string label = c.options.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 0) << label << result.err.constData();
        // The whole name-to-content map is compared, so any extra file, for instance one for the
        // NULL row, fails the case.
        EXPECT_EQ(filesBelow(out.path()), c.files) << label;
    }
}

TEST_F(CliWhereTest, JsonRecordsNumberTheSelectedRowsAndVerifyTheirHashes)
{
    QTemporaryDir out;
    const Outcome result = run({"download", "shop", "data", out.path(), "--where", "price BETWEEN 10 AND 50",
                                "--order-by", "price", "--verify", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    // "price BETWEEN 10 AND 50" selects ids 12 (15), 20 (25, NULL) and 7 (40), and ordered by
    // price they become rows 1, 2 and 3. "bytes" is 3 for "v12" and 2 for "v7". The NULL row gets
    // a skipped record with no file or hash.
    const QJsonArray expected{
        QJsonObject{{"status", "done"}, {"row", 1}, {"file", out.filePath("1")}, {"bytes", 3}, {"sha256", sha("v12")}},
        QJsonObject{{"status", "skipped"}, {"row", 2}, {"reason", "the value is NULL"}},
        QJsonObject{{"status", "done"}, {"row", 3}, {"file", out.filePath("3")}, {"bytes", 2}, {"sha256", sha("v7")}},
    };
    // Only the "items" array of the summary on standard output is compared, and it must match
    // exactly.
    EXPECT_EQ(result.json()["items"].toArray(), expected) << result.out.constData();
}

TEST_F(CliWhereTest, AConditionOrColumnThatCannotBeUsedEndsWithStatus2WritingNothing)
{
    struct Case {
        QStringList options;
        QString message; // how the one line on standard error begins, after "ferrowind-cli: "
    };
    // The first two are refused by the server, the rest by checks on the text before any query.
    // The --order-by "colour" message is a prefix, so its field list is checked only up to "data,
    // id".
    const QList<Case> cases{
        {{"--where", "price >"}, "the server refuses --where \"price >\": You have an error in your SQL syntax"},
        {{"--where", "colour = 'red'"}, "the server refuses --where \"colour = 'red'\": Unknown column 'colour'"},
        {{"--order-by", "colour"}, "the table \"shop\" has no field \"colour\" for --order-by; its fields: data, id"},
        {{"--order-by", ""}, "--order-by takes a column"},
        {{"--where", "1; DELETE FROM shop"}, "--where \"1; DELETE FROM shop\" holds a \";\""},
        {{"--where", "1 -- and the rest"}, "--where \"1 -- and the rest\" holds a comment (\"-- \")"},
        {{"--where", "1 # and the rest"}, "--where \"1 # and the rest\" holds a comment (\"#\")"},
        {{"--where", "/*!1*/ 1"}, "--where \"/*!1*/ 1\" holds a comment (\"/*\")"},
        {{"--where", "0) OR (1"}, "--where \"0) OR (1\" closes a parenthesis it did not open"},
        {{"--where", "(price > 1"}, "--where \"(price > 1\" leaves a parenthesis open"},
        {{"--where", "name = 'lamp"}, "--where \"name = 'lamp\" leaves a quote (') open"},
        {{"--where", "id = ?"}, "--where \"id = ?\" holds a \"?\""},
        {{"--where", " "}, "--where \" \" is empty"},
        // Read with backslash escapes this is one quoted text; without them (as the server reads it
        // under NO_BACKSLASH_ESCAPES) the ")" closes early and "-- " hides the rest.
        {{"--where", "name = 'a\\' OR 1) -- '"}, "--where \"name = 'a\\' OR 1) -- '\" closes a parenthesis"},
    };
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out"); // made by a run that starts, so it must stay missing
    for (const Case& c : cases) {
        // With --json, each refusal must show both on standard error and in the JSON summary.
        const Outcome result = run(QStringList{"download", "shop", "data", out, "--json"} + c.options);
        const std::string label = c.options.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 2) << label << result.err.constData();
        EXPECT_TRUE(result.err.startsWith("ferrowind-cli: " + c.message.toUtf8())) << label << result.err.constData();
        // The message appears exactly once on standard error, so it is not printed twice.
        EXPECT_EQ(result.err.count(c.message.toUtf8()), 1) << label << result.err.constData();
        EXPECT_TRUE(result.json()["error"].toString().startsWith(c.message)) << label << result.out.constData();
        EXPECT_TRUE(filesBelow(scratch.path()).isEmpty()) << label;
        // Five rows remain, so the DELETE inside "1; DELETE FROM shop" never reached the server.
        EXPECT_EQ(shopRows(), QStringLiteral("5")) << label;
    }
}

} // namespace
