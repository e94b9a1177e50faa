/*
 * Exports one field of each row into numbered files. A RecordSet prepares the statement only to
 * learn the field's type. When the type is binary, SaveRows runs the same SQL and writes each row
 * through the one Stream to the path that NumberedPaths gives its number. ExportFilePath gives the
 * same path for a single number.
 */
#include "download/BlobExport.h"

#include "base/AppInfo.h"
#include "base/FileError.h"
#include "base/TransferReport.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"
#include "db/Statements.h"
#include "db/Stream.h"
#include "download/NumberedPaths.h"
#include "download/SaveRows.h"

QString ExportFilePath(const QString& folder, const QString& prefix, int number, const QString& extension)
{
    NumberedPaths paths(folder, prefix, QLatin1Char('.') + extension);
    // The folder and prefix are checked before a number is turned into a path, so a problem throws
    // here rather than when a file is written.
    paths.check();
    return paths.at(number);
}

ExportOutcome SaveBlobsToFiles(Connection& connection, const QString& table, const QString& field,
                               const QString& prefix, const QString& folder, const QString& extension,
                               TransferObserver& observer)
{
    RecordSet records;
    Stream stream;
    stream.setType(Stream::TypeBinary);
    records.setCursorType(RecordSet::OpenKeyset);
    records.setLockType(RecordSet::LockOptimistic);
    const QString sql = Statements::selectValues(SqlName(table), SqlName(field));
    records.open(sql, connection); // prepares only: the type is known before any row is read

    ExportOutcome outcome;
    // The type comes from the field description of the prepared statement, before any row has been
    // fetched.
    outcome.type = records.field(0).type();
    outcome.binary = FieldType::isBinary(outcome.type);
    // For a non-binary type nothing is read or written and rows stays 0; the caller can build its
    // message from outcome.type through NotBinaryMessage().
    if (outcome.binary) {
        NumberedPaths paths(folder, prefix, QLatin1Char('.') + extension);
        TransferReport report;
        SaveRows(connection, sql, stream, paths, RowRules{}, report, observer);
        // The report counts rows as a wider type; the outcome keeps them as an int.
        outcome.rows = int(report.rows);
        outcome.cancelled = report.cancelled;
    }
    records.close();
    return outcome;
}

QString NotBinaryMessage(int type)
{
    // Each "\r\r" breaks the text into paragraphs, and the type number comes last in decimal, so
    // type 3 ends the message with "Type: 3".
    return QStringLiteral("Selected field does not appear to be a blob.") + QStringLiteral("\r\r") +
           QStringLiteral("If you feel that this is a valid field, please email ") + AppInfo::SupportAddress +
           QStringLiteral(" with this: ") + QStringLiteral("\r\r") + QStringLiteral("Type: ") + QString::number(type);
}
