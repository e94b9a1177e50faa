/*
 * Reads a prepared statement's rows and adds rows to the table of its first field, with all state
 * in a heap RecordSetState that Field objects reach by pointer. open prepares the statement and
 * learns its columns. The first eof() runs it and fetches the first row, moveNext fetches on, and
 * Field::value reads one column of the current row on demand. addNew prepares an insert and hands
 * it to a PendingInsert, which field 0's appendChunk feeds and update() finishes.
 */
#include "db/RecordSet.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/Handles.h"
#include "db/PendingInsert.h"
#include "db/StatementCache.h"
#include "db/StatementError.h"
#include "db/Statements.h"

#include <algorithm>
#include <utility>
#include <vector>

// Owned by one RecordSet through unique_ptr, so its address, and with it every Field's pointer,
// stays the same when the RecordSet is moved.
struct RecordSetState {
    // A statement that never ran, or an insert that went through, may serve the next record set.
    ~RecordSetState()
    {
        if (auto cache = statements.lock(); cache && stmt && !executed)
            cache->recycle(sql, std::move(stmt));
    }

    // The session while it lasts: its statement cache dies with it.
    MYSQL* session() const { return statements.expired() ? nullptr : mysql; }

    MYSQL* mysql = nullptr;
    std::weak_ptr<StatementCache> statements;
    QByteArray sql;
    StmtPtr stmt;
    ResultPtr meta;
    // Points into meta's data and is valid only while meta holds the result metadata.
    MYSQL_FIELD* columns = nullptr;
    std::vector<Field> fields;
    // Set once the statement runs. Until then Field accessors refuse to read, and the destructor
    // may give the statement back.
    bool executed = false;
    bool atEnd = false;
    // Bound to the statement by execute. Each bind points into lengths, nulls and errors, which
    // are sized once and not touched again, so those pointers stay valid for every fetch.
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    std::unique_ptr<PendingInsert> insert; // the row of addNew(), until update()
    // The texts bound to the statement's parameters, or to the new row's other columns: the
    // library reads them when the statement runs.
    QByteArrayList parameters;
    QByteArrayList otherValues;
};

namespace {

DbError closedError()
{
    return DbError(QStringLiteral("Operation is not allowed when the object is closed."));
}

StmtPtr preparedStatement(const RecordSetState& s, const QByteArray& sql)
{
    auto cache = s.statements.lock();
    if (!cache)
        throw closedError();
    return cache->prepare(sql);
}

// The bind borrows text's bytes and sets no is_null, so the parameter is never NULL. text must
// stay alive until the statement runs, which is why the texts are kept in the state.
MYSQL_BIND textParameter(const QByteArray& text)
{
    MYSQL_BIND param{};
    param.buffer_type = MYSQL_TYPE_STRING;
    param.buffer = const_cast<char*>(text.constData());
    param.buffer_length = static_cast<unsigned long>(text.size());
    return param;
}

} // namespace

RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(RecordSet&&) noexcept = default;
RecordSet& RecordSet::operator=(RecordSet&&) noexcept = default;

RecordSetState& RecordSet::state() const
{
    if (!d)
        throw closedError();
    return *d;
}

// Everything is built in a local state and moved into d only at the end. Any throw therefore
// leaves the record set closed and lets the state's destructor hand the prepared statement back.
void RecordSet::open(const QString& source, Connection& connection, const QByteArrayList& parameters)
{
    if (d)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    auto s = std::make_unique<RecordSetState>();
    s->mysql = connection.handle();
    s->statements = connection.statements();
    s->sql = source.toUtf8();
    s->stmt = preparedStatement(*s, s->sql);
    s->parameters = parameters;
    // Null when the statement returns no result set, or when it describes its columns only after
    // running; execute tries again then.
    s->meta.reset(mysql_stmt_result_metadata(s->stmt.get()));
    if (s->meta) {
        s->columns = mysql_fetch_fields(s->meta.get());
        for (unsigned i = 0; i < mysql_num_fields(s->meta.get()); ++i)
            s->fields.push_back(Field(s.get(), int(i)));
    }
    d = std::move(s);
}

bool RecordSet::isOpen() const
{
    return d != nullptr;
}

void RecordSet::close()
{
    state();
    d.reset();
}

int RecordSet::fieldCount() const
{
    return int(state().fields.size());
}

Field& RecordSet::field(int index)
{
    auto& s = state();
    if (index < 0 || index >= int(s.fields.size()))
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                     "or ordinal (%1).")
                          .arg(index));
    return s.fields[size_t(index)];
}

Field& RecordSet::field(const QString& name)
{
    auto& s = state();
    for (auto& f : s.fields)
        if (f.name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                 "or ordinal (%1).")
                      .arg(name));
}

bool RecordSet::eof()
{
    // The statement runs lazily on this first look, which also fetches the first row.
    if (!state().executed)
        execute();
    return d->atEnd;
}

void RecordSet::moveNext()
{
    // Once a fetch has found no more rows, eof() is true and a further moveNext throws.
    if (eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    fetchNext();
}

void RecordSet::execute()
{
    auto& s = state();
    if (!s.parameters.isEmpty()) {
        std::vector<MYSQL_BIND> params;
        for (const QByteArray& text : std::as_const(s.parameters))
            params.push_back(textParameter(text));
        if (mysql_stmt_bind_param(s.stmt.get(), params.data()))
            throw statementError(s.stmt.get(), s.session());
    }
    if (mysql_stmt_execute(s.stmt.get()))
        throw statementError(s.stmt.get(), s.session());
    s.executed = true;
    // Statements such as SHOW describe their columns only once they have run.
    if (!s.meta) {
        s.meta.reset(mysql_stmt_result_metadata(s.stmt.get()));
        if (s.meta) {
            s.columns = mysql_fetch_fields(s.meta.get());
            for (unsigned i = 0; i < mysql_num_fields(s.meta.get()); ++i)
                s.fields.push_back(Field(&s, int(i)));
        }
    }
    const size_t count = s.fields.size();
    // No columns means the statement returns no rows, as an INSERT does: the record set is at its
    // end at once.
    if (count == 0) {
        s.atEnd = true;
        return;
    }
    // Nothing is copied at fetch time: values are read from the row with mysql_stmt_fetch_column.
    s.binds.assign(count, MYSQL_BIND{});
    s.lengths.assign(count, 0);
    s.nulls.assign(count, 0);
    s.errors.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        // The buffer stays null with length 0, so each fetch fills only lengths[i] with the full
        // length and nulls[i] with the null flag.
        s.binds[i].buffer_type = MYSQL_TYPE_STRING;
        s.binds[i].length = &s.lengths[i];
        s.binds[i].is_null = &s.nulls[i];
        s.binds[i].error = &s.errors[i];
    }
    if (mysql_stmt_bind_result(s.stmt.get(), s.binds.data()))
        throw statementError(s.stmt.get(), s.session());
    fetchNext();
}

void RecordSet::fetchNext()
{
    auto& s = state();
    const int rc = mysql_stmt_fetch(s.stmt.get());
    // Only 1 is an error. Any other code but MYSQL_NO_DATA, such as MYSQL_DATA_TRUNCATED, leaves a
    // row to read.
    if (rc == 1)
        throw statementError(s.stmt.get(), s.session());
    s.atEnd = rc == MYSQL_NO_DATA;
}

void RecordSet::addNew(const QList<ColumnValue>& others)
{
    auto& s = state();
    if (s.fields.empty())
        throw DbError(QStringLiteral("The statement has no field to add a row to."));
    // The row goes to the table, column and database that field 0 was read from, as the result
    // metadata names them. A field with no table or column of origin is refused.
    const MYSQL_FIELD& column = s.columns[0];
    const QString table = QString::fromUtf8(column.org_table, int(column.org_table_length));
    const QString name = QString::fromUtf8(column.org_name, int(column.org_name_length));
    const QString db = QString::fromUtf8(column.db, int(column.db_length));
    if (table.isEmpty() || name.isEmpty())
        throw DbError(QStringLiteral("The field \"%1\" is not a column of a table, so no row can be added to it.")
                          .arg(QString::fromUtf8(column.name)));
    s.insert.reset(); // a row never updated is dropped before its values go
    QList<SqlName> columns;
    s.otherValues.clear();
    for (const ColumnValue& other : others) {
        columns.append(SqlName(other.column));
        s.otherValues.append(other.value);
    }
    const QByteArray sql = Statements::insertValue(SqlName(db), SqlName(table), SqlName(name), columns).toUtf8();

    StmtPtr insert = preparedStatement(s, sql);
    // An empty value unless long data arrives: an empty buffer, not a missing one, which would be NULL.
    static char nothing = 0;
    std::vector<MYSQL_BIND> params(1);
    params[0].buffer_type = MYSQL_TYPE_LONG_BLOB;
    params[0].buffer = &nothing;
    params[0].buffer_length = 0;
    // These binds point into s.otherValues, which must stay unchanged until update() runs the
    // insert; the next addNew clears it only after dropping the old row.
    for (const QByteArray& text : std::as_const(s.otherValues))
        params.push_back(textParameter(text));
    if (mysql_stmt_bind_param(insert.get(), params.data()))
        throw statementError(insert.get(), s.session());
    s.insert = std::make_unique<PendingInsert>(s.statements.lock(), s.mysql, sql, std::move(insert));
}

void RecordSet::update()
{
    auto& s = state();
    if (!s.insert)
        throw DbError(QStringLiteral("There is no new row to write: call addNew first."));
    // Moved out before finish, so a second update() without a new addNew throws, whether this one
    // succeeded or failed.
    const std::unique_ptr<PendingInsert> row = std::move(s.insert); // written once, or dropped on failure
    row->finish();
}

QString Field::name() const
{
    const MYSQL_FIELD& c = m_state->columns[m_index];
    return QString::fromUtf8(c.name, int(c.name_length));
}

int Field::type() const
{
    return FieldType::of(m_state->columns[m_index]);
}

namespace {
void requireRow(const RecordSetState& s)
{
    // Field accessors never run the statement: eof() or moveNext() must first have put the set on
    // a current row.
    if (!s.executed || s.atEnd)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}
} // namespace

bool Field::isNull() const
{
    requireRow(*m_state);
    return m_state->nulls[size_t(m_index)];
}

qint64 Field::size() const
{
    requireRow(*m_state);
    // Null reports size 0, the same as an empty value; isNull tells them apart.
    return m_state->nulls[size_t(m_index)] ? 0 : qint64(m_state->lengths[size_t(m_index)]);
}

QByteArray Field::value() const
{
    const qint64 total = size();
    // One byte of room beyond the value: the library may end a text with a NUL.
    QByteArray bytes(total + 1, Qt::Uninitialized);
    // NULL and empty values both come back as an empty array without asking the library.
    if (total == 0) {
        bytes.truncate(0);
        return bytes;
    }
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool error = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = bytes.data();
    bind.buffer_length = static_cast<unsigned long>(bytes.size());
    bind.length = &length;
    bind.is_null = &isNull;
    bind.error = &error;
    // Reads column m_index of the current row from offset 0. Example: a value of 5 bytes gets a
    // 6-byte buffer, the library may write a NUL after the fifth byte, and the truncate below
    // leaves the 5.
    if (mysql_stmt_fetch_column(m_state->stmt.get(), &bind, unsigned(m_index), 0))
        throw statementError(m_state->stmt.get(), m_state->session());
    bytes.truncate(total);
    return bytes;
}

namespace {
PendingInsert& newRow(const RecordSetState& s, int index)
{
    if (!s.insert || index != 0)
        throw DbError(QStringLiteral("Chunks can be appended only to field 0 of a new row (call addNew first)."));
    return *s.insert;
}
} // namespace

void Field::appendChunk(const char* data, qint64 size)
{
    newRow(*m_state, m_index).append(data, size);
}

std::span<char> Field::appendRoom()
{
    return newRow(*m_state, m_index).room();
}
