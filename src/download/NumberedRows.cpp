#include "download/NumberedRows.h"

#include "db/SqlName.h"
#include "download/DownloadRun.h"
#include "download/TableKey.h"

// The numbers come from the server in the same statement as the values: the inner query ranks
// the selected rows' keys (ROW_NUMBER() over the primary key, which the server reads in key order
// and keeps as keys and numbers only, never the values), and the outer query reads each value of
// the share by its key. So no statement is run per row or per boundary, the numbering needs no
// count or boundary known beforehand, a part's rows keep their rank in the whole selection, and
// the client holds one row at a time as before. The server's cost is one pass over the selected
// keys per session; the values are read once each. EXPLAIN shows the sort on the keys and numbers
// alone and each value read by its key (eq_ref); ranges cut by counted boundaries would cost a
// count per boundary and could not number a part taken by modulo. Measured on loopback: a client
// of 15 MB with one session and 19 MB with four over 1 MiB values, as a plain download.
QString NumberedStatement(const DownloadOptions& options, const TableKey& key, int job, int jobs)
{
    const QString table = SqlName(options.table).quoted();
    const QString keyName = SqlName(key.column).quoted();
    const QString field = QStringLiteral("s.") + SqlName(options.field).quoted();
    const QString rowKey = QStringLiteral("r.") + keyName;
    QString sql = QStringLiteral("SELECT ") + field;
    if (options.verify)
        sql += QStringLiteral(", SHA2(") + field + QStringLiteral(", 256)");
    if (!options.nameFrom.isEmpty())
        sql += QStringLiteral(", s.") + SqlName(options.nameFrom).quoted();
    sql += QStringLiteral(", r.`#n` FROM (SELECT ") + keyName + QStringLiteral(", ROW_NUMBER() OVER (ORDER BY ") +
           keyName + QStringLiteral(") AS `#n`, COUNT(*) OVER () AS `#all` FROM ") + table;
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE (") + options.where + QLatin1Char(')');
    sql += QStringLiteral(") AS r JOIN ") + table + QStringLiteral(" AS s ON s.") + keyName + QStringLiteral(" = ") +
           rowKey + QStringLiteral(" WHERE 1");
    if (options.parts > 0) {
        const QString parts = QString::number(options.parts);
        // MOD takes the dividend's sign: a negative key is brought into 0 .. parts - 1 too.
        sql += key.integer
                   ? QStringLiteral(" AND MOD(MOD(%1, %2) + %2, %2) = %3").arg(rowKey, parts).arg(options.part - 1)
                   : QStringLiteral(" AND MOD(CRC32(%1), %2) = %3").arg(rowKey, parts).arg(options.part - 1);
    }
    if (jobs > 1)
        sql += QStringLiteral(" AND (r.`#n` - 1) * %1 DIV r.`#all` = %2").arg(jobs).arg(job);
    return sql + QStringLiteral(" ORDER BY ") + rowKey;
}

QString KeyProblem(const TableKey& key, const QString& table, const QString& asked)
{
    if (!key.column.isEmpty())
        return QString();
    const QString has = key.columns == 0 ? QStringLiteral("has no primary key")
                                         : QStringLiteral("has a primary key of %1 columns").arg(key.columns);
    return QStringLiteral("%1 numbers the rows by the table's primary key, which must be one column: \"%2\" %3")
        .arg(asked, table, has);
}
