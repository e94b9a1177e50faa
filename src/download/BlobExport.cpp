#include "download/BlobExport.h"

#include "base/AppInfo.h"
#include "base/FileError.h"
#include "db/Connection.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "db/Statements.h"
#include "db/Stream.h"

#include <charconv>

namespace {

// folder/<prefix><n>.<extension>, built in one string that is reused row after row, so that a
// row costs no allocation for its name.
class ExportPaths {
public:
    ExportPaths(const QString& folder, const QString& prefix, const QString& extension)
        : m_path(folder + QLatin1Char('/') + prefix), m_start(m_path.size()), m_end(QLatin1Char('.') + extension)
    {
        // The system ends a name at a NUL: the file would be written under a cut name.
        if (m_path.contains(QChar(0)) || m_end.contains(QChar(0)))
            throw FileError(
                QStringLiteral("A file name cannot hold a NUL character: check the folder, prefix and extension."));
        m_path.reserve(m_start + 16 + m_end.size());
    }

    const QString& at(int number)
    {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        m_path.truncate(m_start);
        m_path.append(QLatin1StringView(digits, written.ptr)).append(m_end);
        return m_path;
    }

private:
    QString m_path;
    qsizetype m_start;
    QString m_end;
};

} // namespace

QString ExportFilePath(const QString& folder, const QString& prefix, int number, const QString& extension)
{
    return ExportPaths(folder, prefix, extension).at(number);
}

ExportOutcome SaveBlobsToFiles(Connection& connection, const QString& table, const QString& field,
                               const QString& prefix, const QString& folder, const QString& extension)
{
    RecordSet records;
    Stream stream;
    stream.setType(Stream::TypeBinary);
    records.setCursorType(RecordSet::OpenKeyset);
    records.setLockType(RecordSet::LockOptimistic);
    const QString sql = Statements::selectValues(SqlName(table), SqlName(field));
    records.open(sql, connection); // prepares only: the type is known before any row is read

    ExportOutcome outcome;
    outcome.type = records.field(0).type();
    outcome.binary = FieldType::isBinary(outcome.type);
    if (outcome.binary) {
        // The rows themselves come as the server sends them, each value written to its file
        // straight from the client library's row.
        ExportPaths paths(folder, prefix, extension); // a name that cannot be written fails before any row
        RowReader rows(connection, sql);
        try {
            while (rows.next()) {
                ++outcome.rows;
                stream.open();
                if (!rows.isNull(0)) {
                    stream.write(rows.value(0));
                    stream.saveToFile(paths.at(outcome.rows), Stream::SaveCreateOverWrite);
                }
                stream.close();
            }
        } catch (...) {
            // Otherwise the rest of the result would be read to its end before the failure
            // could be reported.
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
