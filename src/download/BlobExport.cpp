#include "download/BlobExport.h"

#include "base/AppInfo.h"
#include "base/FileError.h"
#include "db/Connection.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"
#include "db/Stream.h"

QString ExportFilePath(const QString& folder, const QString& prefix, int number, const QString& extension)
{
    const QString path = folder + QLatin1Char('/') + prefix + QString::number(number) + QLatin1Char('.') + extension;
    // The system ends a name at a NUL: the file would be written under a cut name.
    if (path.contains(QChar(0)))
        throw FileError(
            QStringLiteral("A file name cannot hold a NUL character: check the folder, prefix and extension."));
    return path;
}

ExportOutcome SaveBlobsToFiles(Connection& connection, const QString& table, const QString& field,
                               const QString& prefix, const QString& folder, const QString& extension)
{
    RecordSet records;
    Stream stream;
    stream.setType(Stream::TypeBinary);
    records.setCursorType(1);
    records.setLockType(3);
    records.open(QStringLiteral("Select ") + quoteName(field) + QStringLiteral(" FROM ") + quoteName(table),
                 connection);

    ExportOutcome outcome;
    outcome.type = records.field(0).type();
    outcome.binary = FieldType::isBinary(outcome.type);
    if (outcome.binary) {
        ExportFilePath(folder, prefix, 1, extension); // a name that cannot be written fails before any row
        const Field& value = records.field(0);
        try {
            while (!records.eof()) {
                ++outcome.rows;
                stream.open();
                if (!value.isNull()) {
                    stream.write(value);
                    stream.saveToFile(ExportFilePath(folder, prefix, outcome.rows, extension),
                                      Stream::SaveCreateOverWrite);
                }
                stream.close();
                records.moveNext();
            }
        } catch (...) {
            // The rest of the result would be read to the end before the failure could be
            // reported; the session is dropped instead.
            connection.abandon();
            throw;
        }
    }
    records.close();
    return outcome;
}

QString NotBinaryMessage(int type)
{
    return QStringLiteral("Selected field does not appear to be a blob.") + QStringLiteral("\r\r") +
           QStringLiteral("If you feel that this is a valid field, please email ") + AppInfo::SupportAddress +
           QStringLiteral(" with this: ") + QStringLiteral("\r\r") + QStringLiteral("Type: ") + QString::number(type);
}
