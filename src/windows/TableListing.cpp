#include "windows/TableListing.h"

#include "base/ErrorReport.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/RecordSet.h"
#include "schema/Schema.h"
#include "widgets/NameList.h"

#include <QCoreApplication>

void AddMySQLToList1(NameList* list, const LoginValues& login)
{
    Guard guard(ErrorReport::location(QStringLiteral("MySQL"), QStringLiteral("AddMySQLToList1")));
    Connection connection;
    RecordSet tables;
    guard.step(104, [&] { connection.setCursorLocation(Connection::UseClient); });
    guard.step(106, [&] { connection.open(BuildConnectionString(login)); });
    guard.step(108, [&] { tables = Schema::openTableList(connection); });
    guard.step(110, [&] { list->clear(); });
    // Rows are read until the last one; when the rows cannot be read at all, there is no loop.
    bool more = false;
    guard.step(112, [&] { more = !tables.eof(); });
    while (more) {
        guard.step(114, [] { QCoreApplication::processEvents(); });
        QString name;
        // A filter that fails lets the add run, as every failed test of a handler does.
        const bool listed = guard.test(116, [&] {
            name = Schema::tableName(tables);
            return Schema::isListedTable(name);
        });
        if (listed)
            guard.step(118, [&] { list->addName(name); });
        // A row that cannot be passed ends the loop: it would fail the same way again.
        more = guard.step(120, [&] { tables.moveNext(); }) && !tables.eof();
    }
    guard.step(124, [&] {
        if (list->count() > 0)
            list->setCurrentRow(0);
    });
    guard.step(126, [&] { tables.close(); });
    guard.step(128, [&] { connection.close(); });
}
