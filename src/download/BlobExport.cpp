#include "download/BlobExport.h"

#include "base/AppInfo.h"
#include "base/FileError.h"
#include "db/SqlName.h"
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
    const QString sql = QStringLiteral("Select ") + quoteName(field) + QStringLiteral(" FROM ") + quoteName(table);
    ExportPaths paths(folder, prefix, extension);
    TransferReport report;
    ExportOutcome outcome;
    outcome.binary = SaveRows(connection, sql, paths, RowRules{}, report, observer, outcome.type);
    outcome.rows = int(report.rows);
    outcome.cancelled = report.cancelled;
    return outcome;
}

QString NotBinaryMessage(int type)
{
    return QStringLiteral("Selected field does not appear to be a blob.") + QStringLiteral("\r\r") +
           QStringLiteral("If you feel that this is a valid field, please email ") + AppInfo::SupportAddress +
           QStringLiteral(" with this: ") + QStringLiteral("\r\r") + QStringLiteral("Type: ") + QString::number(type);
}
