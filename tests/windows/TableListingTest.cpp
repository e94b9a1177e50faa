/*
 * Tests the table list and the field list that follows its selection. It covers the name filter
 * and sort order, AddMySQLToList1 filling both lists from a scratch database, and how failures are
 * reported through scriptedDialogs by step code. The fixture connects entryClicked to
 * ListFieldsOfSelectedTable as the main window does. Other tests cut the listing's connection by
 * swapping its socket descriptor, or reach an unreachable port.
 */
#include "windows/TableListing.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "schema/Schema.h"
#include "widgets/NameList.h"
#include "widgets/WindowPointer.h"
#include "windows/FieldListing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(TableFilterTest, LeavesOutNamesBeginningWithSysInAnyCase)
{
    // Names that start with "sys" in any case are left out. Shorter names and names with "sys"
    // further in are kept, and so is the empty string.
    for (const char* name : {"sys", "SYS_log", "System", "sysdata"})
        EXPECT_FALSE(Schema::isListedTable(QString::fromUtf8(name))) << name;
    for (const char* name : {"my_sys", "asys", "sy", "", "s"})
        EXPECT_TRUE(Schema::isListedTable(QString::fromUtf8(name))) << name;
}

TEST(NameListTest, SortsAsPeopleRead)
{
    NameList list;
    for (const char* name : {"Zebra", "orders", "banana", "Cherry", "Accounts", "Apple", "apple"})
        list.addName(QString::fromUtf8(name));
    // The order ignores case, and "Apple" is listed ahead of "apple".
    EXPECT_EQ(list.names(), (QStringList{"Accounts", "Apple", "apple", "banana", "Cherry", "orders", "Zebra"}));
}

// A table list and its field list, wired as in the main window.
class TableListingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // With no scratch database from DatabaseTest::SetUp, nothing is wired.
        if (!db)
            return;
        // The label "List1_Click" is passed in and appears in the text of reported errors, as the
        // gone-table test checks.
        QObject::connect(&tables, &NameList::entryClicked, [this] {
            ListFieldsOfSelectedTable(tables, fields, db->login(), pointer, false, QStringLiteral("List1_Click"));
        });
    }
    QWidget window;
    // The pointer belongs to a hidden window; tests read its value to see whether the busy pointer
    // was restored.
    WindowPointer pointer{&window};
    NameList tables;
    NameList fields;
};

TEST_F(TableListingTest, ListsTablesInOrderAndTheFirstTablesFields)
{
    db->exec(QStringLiteral("CREATE TABLE orders (id INT, total DECIMAL(9,2))"));
    db->exec(QStringLiteral("CREATE TABLE Accounts (id INT, name VARCHAR(20), photo BLOB)"));
    db->exec(QStringLiteral("CREATE TABLE sys_audit (id INT)"));
    // "Accounts" sorts ahead of "orders" regardless of case, and sys_audit is filtered out. Row 0
    // becomes current, and its fields are listed in column order.
    AddMySQLToList1(&tables, db->login());
    EXPECT_EQ(tables.names(), (QStringList{"Accounts", "orders"}));
    EXPECT_EQ(tables.currentRow(), 0);
    EXPECT_EQ(fields.names(), (QStringList{"id", "name", "photo"}));
    EXPECT_EQ(pointer.value(), WindowPointer::Arrow);
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());

    // Changing the current row alone refreshes the field list.
    tables.setCurrentRow(1);
    EXPECT_EQ(fields.names(), (QStringList{"id", "total"}));
}

TEST_F(TableListingTest, ClickingTheSelectedTableAgainListsItsFieldsAgain)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT)"));
    AddMySQLToList1(&tables, db->login());
    ASSERT_EQ(fields.names(), QStringList{"id"});
    // The column is added after the first listing, so a field list that was not read again would
    // still show only "id".
    db->exec(QStringLiteral("ALTER TABLE pics ADD photo BLOB"));
    tables.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tables));
    // Clicking the row that is already current does not change the current row, so only the
    // entryClicked wiring can refresh the fields.
    QTest::mouseClick(tables.viewport(), Qt::LeftButton, {}, tables.visualItemRect(tables.item(0)).center());
    EXPECT_EQ(fields.names(), (QStringList{"id", "photo"}));
}

TEST_F(TableListingTest, NamesMadeByAnotherClientAreListedAsTheyAre)
{
    const LoginValues login = db->login();
    QProcess client;
    // The mariadb client needs the password joined to "-p" with no space. utf8mb4 keeps the
    // accented names intact on their way in.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                  QStringLiteral("-h"), login.server, QStringLiteral("-P"), login.port, QStringLiteral("-u"),
                  login.user, QStringLiteral("-p") + login.password, login.database, QStringLiteral("-e"),
                  QStringLiteral("CREATE TABLE `späť` (`vŕba` BLOB)")});
    ASSERT_TRUE(client.waitForFinished(30000));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    AddMySQLToList1(&tables, login);
    EXPECT_EQ(tables.names(), QStringList{QStringLiteral("späť")});
    EXPECT_EQ(fields.names(), QStringList{QStringLiteral("vŕba")});
}

// An empty database clears the table list and leaves no current row, but the field list keeps its
// old entries.
TEST_F(TableListingTest, AnEmptyDatabaseLeavesTheFieldListAsItWas)
{
    fields.addName(QStringLiteral("from before"));
    tables.addName(QStringLiteral("old table"));
    AddMySQLToList1(&tables, db->login());
    EXPECT_TRUE(tables.names().isEmpty());
    EXPECT_EQ(tables.currentRow(), -1);
    EXPECT_EQ(fields.names(), QStringList{"from before"});
}

TEST_F(TableListingTest, AwkwardTableNamesListTheirFields)
{
    // Spaces, a reserved word and a doubled backquote each need quoting when fields are listed.
    // The list shows the single backquote the doubled one stands for in SQL.
    db->exec(QStringLiteral("CREATE TABLE `my pictures` (a INT, `the photo` BLOB)"));
    db->exec(QStringLiteral("CREATE TABLE `select` (b INT)"));
    db->exec(QStringLiteral("CREATE TABLE `back``quote` (c INT)"));
    AddMySQLToList1(&tables, db->login());
    ASSERT_EQ(tables.names(), (QStringList{"back`quote", "my pictures", "select"}));
    EXPECT_EQ(fields.names(), QStringList{"c"});
    tables.setCurrentRow(1);
    EXPECT_EQ(fields.names(), (QStringList{"a", "the photo"}));
    tables.setCurrentRow(2);
    EXPECT_EQ(fields.names(), QStringList{"b"});
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
}

TEST_F(TableListingTest, ATableThatHasGoneIsReportedAndThePointerComesBack)
{
    db->exec(QStringLiteral("CREATE TABLE a (x INT)"));
    db->exec(QStringLiteral("CREATE TABLE b (y INT)"));
    AddMySQLToList1(&tables, db->login());
    // Table b is dropped after the listing, so selecting it makes listing its fields fail.
    db->exec(QStringLiteral("DROP TABLE b"));
    QList<int> pointerWhileShown;
    // Records the pointer at the moment each box is shown: the busy pointer has to be dropped
    // before the box appears.
    scriptedDialogs().whileShown([&](const auto&) { pointerWhileShown.append(pointer.value()); });
    tables.setCurrentRow(1);
    EXPECT_EQ(pointerWhileShown, QList<int>{WindowPointer::Arrow}) << "the box must not show the busy pointer";
    const QStringList shown = scriptedDialogs().messageTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("doesn't exist"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("in Tarnwick11/7/2013.Form2.List1_Click at line ")));
    EXPECT_EQ(pointer.value(), WindowPointer::Arrow);
}

TEST_F(TableListingTest, AnUnreachableServerIsReportedStepByStepWithoutEndlessLoop)
{
    LoginValues unreachable = db->login();
    // Port 1 is unreachable. The five steps are reported once each, in order, and the call
    // returns.
    unreachable.port = QStringLiteral("1");
    AddMySQLToList1(&tables, unreachable);
    EXPECT_EQ(scriptedDialogs().messageSteps(), (QStringList{"106", "108", "112", "126", "128"}));
}

// The sockets the process holds open now.
QSet<int> openSockets()
{
    // Reads the /proc/self/fd links, which works only on Linux. The zeroed buffer and the size−1
    // limit keep the link text NUL-terminated, and a "socket:" target marks a socket.
    QSet<int> sockets;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target,
                       sizeof target - 1) > 0 &&
            QByteArray(target).startsWith("socket:"))
            sockets.insert(fd.toInt());
    }
    return sockets;
}

// The listing loses its connection halfway through a list longer than the client library reads
// ahead: the row it cannot move past is reported once, and the listing ends with what it has.
TEST_F(TableListingTest, ARowThatCannotBePassedEndsTheListing)
{
    // Each view is named "v", a four-digit index and 55 "x"s, for example index 7 gives "v0007"
    // followed by the x's: 60 characters per name.
    constexpr int Views = 400; // about 30 kB of names
    for (int i = 0; i < Views; ++i)
        db->exec(
            QStringLiteral("CREATE VIEW v%1%2 AS SELECT 1 AS a").arg(i, 4, 10, QLatin1Char('0')).arg(QString(55, 'x')));
    const QSet<int> before = openSockets();
    // During the first yield the only socket opened since `before` is the listing's connection.
    // dup2 puts /dev/null on that descriptor number, so later reads fail while the number stays
    // valid.
    QTimer::singleShot(0, &tables, [&] { // runs in the listing's first yield, its connection open
        const QList<int> listing = (openSockets() - before).values();
        ASSERT_EQ(listing.size(), 1);
        const int dead = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::dup2(dead, listing.first()), listing.first());
        ::close(dead);
    });
    int reports = 0;
    scriptedDialogs().whileShown([&](const auto&) {
        // More than ten boxes means the listing is looping. _Exit ends the process at once, since
        // a hang would never report the failure.
        if (++reports > 10) { // the listing goes round and round: end the test rather than hang
            ADD_FAILURE() << "the listing went on past a row it cannot move past";
            std::_Exit(1);
        }
    });
    AddMySQLToList1(&tables, db->login());
    // One report with step 120, and the rows read before the cut stay listed: more than none,
    // fewer than all 400.
    EXPECT_EQ(scriptedDialogs().reportedSteps(), QStringList{"120"});
    EXPECT_GT(tables.count(), 0);
    EXPECT_LT(tables.count(), Views);
}

TEST_F(TableListingTest, ListingFieldsReadsNoRow)
{
    db->exec(QStringLiteral("CREATE TABLE big (id INT, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO big VALUES (1, REPEAT('x', 1000000)), (2, REPEAT('y', 1000000))"));
    // The field listing opens its own connection; the server counts what it sent to everyone.
    auto sentByServer = [this] {
        // Bytes_sent counts traffic to every client. value(0).value(1) is the first row's second
        // column, the counter.
        return db->rows(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Bytes_sent'")).value(0).value(1).toLongLong();
    };
    const qint64 start = sentByServer();
    AddMySQLToList1(&tables, db->login());
    EXPECT_EQ(fields.names(), (QStringList{"id", "photo"}));
    // Two rows of 1,000,000 bytes each, so a total under 100000 shows that neither row was sent.
    EXPECT_LT(sentByServer() - start, 100000) << "rows were sent";
}

} // namespace
