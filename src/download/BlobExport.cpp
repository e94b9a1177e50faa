#include "download/BlobExport.h"

#include "base/AppInfo.h"
#include "base/FileError.h"
#include "base/TransferReport.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"
#include "db/Statements.h"
#include "db/Stream.h"
#include "download/SaveRows.h"

#include <charconv>

namespace {

// folder/<prefix><n>.<extension>, built in one string that is reused row after row, so that a
// row costs no allocation for its name.
class ExportPaths : public RowPaths {
public:
    ExportPaths(const QString& folder, const QString& prefix, const QString& extension)
        : m_path(folder + QLatin1Char('/') + prefix), m_start(m_path.size()), m_end(QLatin1Char('.') + extension)
    {
        m_path.reserve(m_start + 24 + m_end.size());
    }

    void check() const override
    {
        // The system ends a name at a NUL: the file would be written under a cut name.
        if (m_path.contains(QChar(0)) || m_end.contains(QChar(0)))
            throw FileError(
                QStringLiteral("A file name cannot hold a NUL character: check the folder, prefix and extension."));
    }

    const QString& at(const RowReader&, qint64 number) override { return at(number); }

    const QString& at(qint64 number)
    {
        char digits[24];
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
    ExportPaths paths(folder, prefix, extension);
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
    outcome.type = records.field(0).type();
    outcome.binary = FieldType::isBinary(outcome.type);
    if (outcome.binary) {
        ExportPaths paths(folder, prefix, extension);
        TransferReport report;
        SaveRows(connection, sql, stream, paths, RowRules{}, report, observer);
        outcome.rows = int(report.rows);
        outcome.cancelled = report.cancelled;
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
