#include "download/DownloadRun.h"

#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "db/SqlName.h"
#include "db/Statements.h"
#include "db/Stream.h"
#include "download/BlobExport.h"
#include "download/ExportNames.h"
#include "download/SaveRows.h"

namespace {

// The command line's names: numbered, padded or from a column, each used once in the run.
class NamedPaths : public RowPaths {
public:
    explicit NamedPaths(const DownloadOptions& options)
        : m_options(options), m_names(options.prefix, options.extension, options.pad),
          m_column(options.nameFrom.isEmpty() ? -1
                   : options.verify           ? 2
                                              : 1)
    {}

    void check() const override { ExportFilePath(m_options.folder, m_options.prefix, 1, m_options.extension); }

    const QString& at(const RowReader& row, qint64 number) override
    {
        const QString name = m_column < 0 ? m_names.numbered(number)
                                          : m_names.fromValue(row.value(m_column), row.isNull(m_column), number);
        m_path = m_options.folder + QLatin1Char('/') + name;
        return m_path;
    }

private:
    const DownloadOptions& m_options;
    ExportNames m_names;
    int m_column; // the column that names the files; -1: numbered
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
    NamedPaths paths(options);
    RowRules rules;
    rules.stopAtFirstFailure = false;
    rules.hashColumn = options.verify ? 1 : -1;
    SaveRows(connection, sql, stream, paths, rules, report, observer);
    records.close();
    return true;
}
