#include "windows/FieldListing.h"

#include "base/ErrorReport.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "schema/Schema.h"
#include "widgets/NameList.h"
#include "widgets/WindowPointer.h"

#include <QCoreApplication>

void ListFieldsOfSelectedTable(const NameList& tables, NameList& fields, const LoginValues& login,
                               WindowPointer& pointer, bool yields, const QString& handler)
{
    // A list click has no report of its own in the design; this one reports its first failure
    // with the handler's name and stops there, with the pointer back at the arrow.
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), handler));
    guard.setBeforeReport([&] { pointer.set(WindowPointer::Arrow); });
    Connection connection;
    QStringList names;
    const auto yield = [yields] {
        if (yields)
            QCoreApplication::processEvents();
    };
    guard.step(102,
               [&] {
                   pointer.set(WindowPointer::Busy);
                   yield();
               }) &&
        guard.step(108,
                   [&] {
                       connection.setMode(Connection::ModeReadWrite);
                       connection.open(BuildConnectionString(login));
                   }) &&
        guard.step(110, [&] { names = Schema::fieldNames(connection, tables.selectedName()); }) &&
        guard.step(112, [&] { fields.clear(); }) && guard.step(114, [&] {
            for (const QString& name : std::as_const(names)) {
                yield();
                fields.addName(name);
            }
        });
    pointer.set(WindowPointer::Arrow);
}
