#include "download/DownloadRun.h"

#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "db/SqlName.h"
#include "db/Statements.h"
#include "db/Stream.h"
#include "download/BlobExport.h"
#include "download/ExportNames.h"
#include "download/NumberedPaths.h"
#include "download/SaveRows.h"

namespace {

// Names taken from a column: each used once in the run, the row's number where the value is
// NULL or empty.
class ColumnNamedPaths : public RowPaths {
public:
    ColumnNamedPaths(const DownloadOptions& options, int column)
        : m_options(options), m_names(options.prefix, options.extension, options.pad), m_column(column)
    {}

    void check() const override { NumberedPaths(m_options.folder, m_options.prefix, m_options.extension).check(); }

    const QString& at(const RowReader& row, qint64 number) override
    {
        m_path =
            m_options.folder + QLatin1Char('/') + m_names.fromValue(row.value(m_column), row.isNull(m_column), number);
        return m_path;
    }

private:
    const DownloadOptions& m_options;
    ExportNames m_names;
    int m_column;
    QString m_path;
};

} // namespace

bool RunDownload(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferObserver& observer, int& typeOut)
{
    const QString sql = Statements::selectValues(SqlName(options.table), SqlName(options.field), options.verify,
                                                 SqlName(options.nameFrom));
    RecordSet records;
    records.open(sql, connection); // prepares only: the type is known before any row is read
    typeOut = records.field(0).type();
    if (!FieldType::isBinary(typeOut))
        return false;
    Stream stream;
    stream.setType(Stream::TypeBinary);
    NumberedPaths numbered(options.folder, options.prefix, options.extension, options.pad);
    ColumnNamedPaths fromColumn(options, options.verify ? 2 : 1); // after the value and its hash
    RowPaths& paths = options.nameFrom.isEmpty() ? static_cast<RowPaths&>(numbered) : fromColumn;
    RowRules rules;
    rules.stopAtFirstFailure = false;
    rules.hashColumn = options.verify ? 1 : -1;
    SaveRows(connection, sql, stream, paths, rules, report, observer);
    records.close();
    return true;
}
