#include "windows/FieldListing.h"

#include "widgets/NameList.h"
#include "base/ErrorReport.h"
#include "widgets/WindowPointer.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

#include <QCoreApplication>

void ListFieldsOfSelectedTable(const NameList& tables, NameList& fields, const LoginValues& login,
                               WindowPointer& pointer, bool yields, const QString& handler)
{
    const QString location = ErrorReport::location(QStringLiteral("Form2"), handler);
    int step = 100;
    try {
        Connection connection;
        RecordSet records;
        step = 102;
        pointer.set(WindowPointer::Busy);
        if (yields)
            QCoreApplication::processEvents();
        step = 108;
        connection.setMode(3);
        connection.open(BuildConnectionString(login));
        step = 110;
        records.setCursorType(3);
        records.setLockType(3);
        records.open(QStringLiteral("SELECT * FROM ") + quoteName(tables.selectedName()), connection);
        step = 112;
        fields.clear();
        step = 114;
        for (int i = 0; i < records.fieldCount(); ++i) {
            if (yields)
                QCoreApplication::processEvents();
            fields.addName(records.field(i).name());
        }
    } catch (const std::exception& failure) {
        pointer.set(WindowPointer::Arrow);
        ErrorReport::show(location, step, QString::fromStdString(failure.what()));
    }
    pointer.set(WindowPointer::Arrow);
}
