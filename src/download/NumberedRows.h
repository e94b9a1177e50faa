#pragma once

#include <QString>

struct DownloadOptions;
struct TableKey;

// The statement of one session's share of a download over several sessions, or of one part of a
// table shared among machines: the download's columns (the value, its hash with verify, the name
// column), then each row's number, its rank among all the rows the condition selects in the order
// of the table's one-column primary key. Job `job` of `jobs` (from 0) takes the job'th of `jobs`
// runs of consecutive numbers; with options.parts, only the rows whose key falls in part
// options.part (from 1) are read: an integer key's value modulo parts, any other key's CRC32
// modulo parts, is part - 1. A key's part never changes as rows are added, and a row keeps its
// number as long as no row is added before it in key order.
QString NumberedStatement(const DownloadOptions& options, const TableKey& key, int job, int jobs);

// Why the download cannot be numbered by the key (no primary key of one column), or the empty
// text. `asked` names the option that asked for it ("--jobs 4").
QString KeyProblem(const TableKey& key, const QString& table, const QString& asked);
