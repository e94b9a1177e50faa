/*
 * Checks, before a transfer starts, that what the command names can work: the table and its
 * fields, the destination folder and the --where condition. Each check returns an empty string
 * when all is well, else one message for the user. The table checks learn field names and type
 * numbers by preparing a field-list statement through RecordSet, then look names up ignoring case.
 * A missing table becomes a message, while any other DbError from that step propagates to the
 * caller. The folder check walks up to the nearest existing folder and proves it takes new files
 * by making one that is removed at once.
 */
#include "cli/Preflight.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/Statements.h"
#include "download/BlobExport.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// readColumns turns only this error number into a message; every other DbError is rethrown.
constexpr unsigned NoSuchTable = 1146; // ER_NO_SUCH_TABLE

// A field's name and its type number as the result set reports them, compared against FieldType's
// constants.
struct Column {
    QString name;
    int type = 0;
};

// Names of fields compare as the server compares them: ignoring letter case.
const Column* find(const QList<Column>& columns, const QString& name)
{
    // Returns a pointer into the list, valid only while that list is unchanged; when two names
    // differ only in case, the first one wins.
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const Column& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
    return it == columns.end() ? nullptr : &*it;
}

// The role follows the field's quoted name, e.g. " for --order-by", and is empty for the transfer
// field itself.
QString noField(const QString& table, const QString& field, const QList<Column>& columns, const QString& role)
{
    QStringList names;
    for (const Column& column : columns)
        names.append(column.name);
    std::sort(names.begin(), names.end(), Schema::lessForPeople);
    return QStringLiteral("the table \"%1\" has no field \"%2\"%3; its fields: %4")
        .arg(table, field, role, names.join(QLatin1String(", ")));
}

// What an upload may write into: the binary kinds or the character types.
bool holdsBytesOrText(int type)
{
    return FieldType::isBinary(type) || type == FieldType::Binary || type == FieldType::Char ||
           type == FieldType::VarChar || type == FieldType::LongVarChar;
}

bool isBinaryKind(int type)
{
    return FieldType::isBinary(type) || type == FieldType::Binary;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// An unnamed file that is never linked leaves nothing behind. Where the file system has none, a
// named one is made and removed at once.
QString probeNewFile(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // O_TMPFILE on a folder path succeeds only where new files can be made there, and the file
    // disappears on close.
    int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return QString();
    }
    // These errno values come from a file system without O_TMPFILE and lead to the named fallback;
    // any other error is the answer itself.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return systemReason(errno);
    // mkostemp replaces the six X's with a unique suffix; the file is unlinked right after, so it
    // does not stay.
    QByteArray name = path + "/.ferrowind-check-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    ::unlink(name.constData());
    ::close(fd);
    return QString();
}

} // namespace

namespace {

// The table's fields, learnt by preparing a statement that is never run; false with the problem
// when there is no such table.
bool readColumns(Connection& connection, const QString& table, QList<Column>& columns, QString& problem)
{
    try {
        RecordSet records;
        records.open(Statements::fieldList(SqlName(table)), connection);
        // Fields are appended, so callers pass an empty list.
        for (int i = 0; i < records.fieldCount(); ++i)
            columns.append({records.field(i).name(), records.field(i).type()});
        records.close();
        return true;
    } catch (const DbError& error) {
        if (error.number() != NoSuchTable)
            throw;
        problem = QStringLiteral("there is no table \"%1\" in the database (%2)").arg(table, error.message());
        return false;
    }
}

} // namespace

QString CheckTable(Connection& connection, const QString& table)
{
    QList<Column> columns;
    QString problem;
    // The bool is not needed here, because problem stays empty on success.
    readColumns(connection, table, columns, problem);
    return problem;
}

QString CheckTarget(Connection& connection, const TransferTarget& target)
{
    QList<Column> columns;
    if (QString problem; !readColumns(connection, target.table, columns, problem))
        return problem;
    const Column* field = find(columns, target.field);
    if (!field)
        return noField(target.table, target.field, columns, QString());
    // A download needs a binary field; the carriage returns in NotBinaryMessage's text are turned
    // into newlines.
    if (!target.upload && !FieldType::isBinary(field->type))
        return NotBinaryMessage(field->type).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (target.upload && !holdsBytesOrText(field->type))
        return QStringLiteral("the field \"%1\" cannot hold a file (Type: %2): upload into a binary or text field")
            .arg(field->name)
            .arg(field->type);
    if (!target.nameFrom.isEmpty()) {
        const Column* names = find(columns, target.nameFrom);
        if (!names)
            return noField(target.table, target.nameFrom, columns, QStringLiteral(" for --name-from"));
        if (isBinaryKind(names->type))
            return QStringLiteral("--name-from \"%1\" is a binary field (Type: %2): names come from a text field")
                .arg(names->name)
                .arg(names->type);
    }
    if (!target.orderBy.isEmpty() && !find(columns, target.orderBy))
        return noField(target.table, target.orderBy, columns, QStringLiteral(" for --order-by"));
    // Verifying an upload finds each new row by its AUTO_INCREMENT value; a result with no row
    // means the table has none.
    if (target.upload && target.verify) {
        RecordSet key = connection.execute(Statements::autoIncrementColumn(SqlName(target.table)));
        if (key.eof())
            return QStringLiteral("cannot verify: the table \"%1\" has no AUTO_INCREMENT column to find each new "
                                  "row by")
                .arg(target.table);
        key.close();
    }
    return QString();
}

QString CheckFolder(const QString& folder)
{
    // A folder that is not there is made with its parents: the nearest one that is must take it.
    QString existing = folder;
    // Stops at a path that exists, at a dangling symlink, or at the root, whose path() is itself.
    // Example: "/data/out/a" with only "/data" present goes to "/data/out", then "/data".
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    // A dangling symlink fails isDir and is reported here.
    if (!QFileInfo(existing).isDir())
        return existing == folder
                   ? QStringLiteral("\"%1\" is not a folder").arg(folder)
                   : QStringLiteral("cannot make the folder \"%1\": \"%2\" is not a folder").arg(folder, existing);
    // The probe runs in the nearest existing folder, since any missing folders would be made
    // inside it.
    if (const QString reason = probeNewFile(existing); !reason.isEmpty())
        return existing == folder
                   ? QStringLiteral("cannot create files in \"%1\": %2").arg(folder, reason)
                   : QStringLiteral("cannot make the folder \"%1\" in \"%2\": %3").arg(folder, existing, reason);
    return QString();
}

QString CheckCondition(Connection& connection, const QString& sql, const QString& condition)
{
    // Any DbError, not only a specific number, is turned into a message naming the condition as
    // the user gave it.
    try {
        RecordSet records;
        records.open(sql, connection); // prepares only
        records.close();
        return QString();
    } catch (const DbError& error) {
        return QStringLiteral("the server refuses --where \"%1\": %2").arg(condition, error.message());
    }
}
