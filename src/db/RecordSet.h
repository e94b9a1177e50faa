#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <memory>
#include <span>

class Connection;
struct RecordSetState;

// One column of a record set. Its value belongs to the record set's current row.
class Field {
public:
    QString name() const;
    int type() const; // ADO numbering, see FieldType

    bool isNull() const;
    qint64 size() const;
    QByteArray value() const; // the whole value: meant for names and other small values

    // After RecordSet::addNew(): sends bytes of the new row's value to the server at once.
    void appendChunk(const char* data, qint64 size);
    void appendChunk(const QByteArray& data) { appendChunk(data.constData(), data.size()); }
    // After RecordSet::addNew(): the free end of the buffer that gathers appended bytes (never
    // empty). Bytes put at its start and then appended, at most as many as it holds, are not
    // copied: reading a file straight into it spares a copy of every byte.
    std::span<char> appendRoom();

private:
    friend class RecordSet;
    Field(RecordSetState* state, int index) : m_state(state), m_index(index) {}
    RecordSetState* m_state;
    int m_index;
};

// A value for a column of a new row beside field 0: text, which the server converts to the
// column's type as it stores it.
struct ColumnValue {
    QString column;
    QByteArray value;
};

// The rows of a prepared statement, read from the server one at a time (nothing is buffered),
// so memory does not grow with the number of rows. Opening only prepares the statement: its
// fields are known at once, and the statement runs on the first look at a row. A record set
// that is opened only to learn its fields, or to add a row, therefore never reads a row.
class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(RecordSet&&) noexcept;
    RecordSet& operator=(RecordSet&&) noexcept;

    // The numbers of the data-access objects the windows were designed on.
    enum CursorType : int { OpenForwardOnly = 0, OpenKeyset = 1, OpenStatic = 3 };
    enum LockType : int { LockReadOnly = 1, LockOptimistic = 3 };

    // Recorded only: every record set streams its rows from the server and adds rows with
    // addNew(), whatever cursor or lock the caller names.
    void setCursorType(CursorType type) { m_cursorType = type; }
    void setLockType(LockType type) { m_lockType = type; }

    // The statement's "?" parameters, if it has any, are the texts given.
    void open(const QString& source, Connection& connection, const QByteArrayList& parameters = {});
    bool isOpen() const;
    void close();

    int fieldCount() const;
    Field& field(int index);
    Field& field(const QString& name);

    bool eof();
    void moveNext();

    // A new row for the table and column that field 0 comes from; its value arrives through
    // field(0).appendChunk() and the row is inserted by update(). The other columns given get
    // their values as parameters of the same insert.
    void addNew(const QList<ColumnValue>& others = {});
    void update();

private:
    void execute();
    void fetchNext();
    RecordSetState& state() const;

    std::unique_ptr<RecordSetState> d;
    CursorType m_cursorType = OpenForwardOnly;
    LockType m_lockType = LockReadOnly;
};
