#pragma once

#include <QString>

class Connection;

// What an upload needs to know of its table and the server before the first file, asked in one
// round trip: each one costs as much as a small file over a distant link.
struct TableFacts {
    bool transactions = false; // the table's engine is InnoDB (not a view, not MyISAM or Aria)
    QString autoIncrement;     // the AUTO_INCREMENT column, or empty
    qint64 packetLimit = 0;    // the server's max_allowed_packet
};

// Throws DbError. The session's long data pieces are sized from the packet limit learned here.
TableFacts LearnTableFacts(Connection& connection, const QString& table);
