/*
 * Defines the download command, which writes one binary column of every selected row of a table
 * into its own file in a folder. Download declares the operands and options, and checkOperands
 * rejects arguments that can be judged without the server. check judges what needs the connection:
 * the folder, the target column, the primary key and the condition. work turns the arguments into
 * DownloadOptions and hands them to RunDownload, with a Transfer reporting progress and giving the
 * final return value. The helpers above the class read --where, --order-by and --part, count the
 * rows for the progress total and print dry-run lines.
 */
#include "base/FileError.h"
#include "base/ShownText.h"
#include "cli/Arguments.h"
#include "cli/Preflight.h"
#include "cli/PrintOut.h"
#include "cli/Registry.h"
#include "cli/SessionCommand.h"
#include "cli/Transfer.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "db/SqlCondition.h"
#include "db/Statements.h"
#include "download/BlobExport.h"
#include "download/DownloadFolder.h"
#include "download/DownloadRun.h"
#include "download/NumberedRows.h"
#include "download/TableKey.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// The rows --where and --order-by select: a trailing " DESC" or " ASC" is the direction, the rest
// the column.
void selectRows(const Arguments& arguments, DownloadOptions& options)
{
    // The condition is taken as written; ConditionProblem and CheckCondition are what judge it.
    options.where = arguments.value(QStringLiteral("where"));
    // The value is trimmed first so trailing blanks do not hide the direction, and the leading
    // space keeps a column merely ending in those letters, such as "lastdesc", whole. Example:
    // "Created  DESC" gives descending and orderBy "Created"; a bare "DESC" has no space before it
    // and stays the column name.
    QString order = arguments.value(QStringLiteral("order-by")).trimmed();
    for (const QLatin1String direction : {QLatin1String(" desc"), QLatin1String(" asc")})
        if (order.endsWith(direction, Qt::CaseInsensitive)) {
            options.descending = direction == QLatin1String(" desc");
            order = order.chopped(direction.size()).trimmed();
            break;
        }
    // A blank --order-by leaves orderBy empty, which checkOperands refuses.
    options.orderBy = order;
}

// The rows the download will read, counted by the server for the progress line's total; -1 when
// it does not say, and the line goes without.
qint64 selectedRows(Connection& connection, const DownloadOptions& options)
{
    try {
        RecordSet records;
        // The count is taken over the same table and --where as the download, so the total covers
        // the rows it selects.
        records.open(Statements::countRows(SqlName(options.table), options.where), connection);
        // No row in the answer gives -1 rather than 0, so a missing count is not shown as an empty
        // total.
        const qint64 rows = records.eof() ? -1 : records.field(0).value().toLongLong();
        records.close();
        return rows;
    } catch (const DbError&) {
        // A failing count does not fail the download: the run goes on without a total.
        return -1;
    }
}

// --part K/N as its two numbers; false for anything else, 0, or K beyond N.
bool readPart(const QString& text, int& part, int& parts)
{
    // At most nine digits on each side keeps toInt within int; blanks around the numbers and the
    // slash are allowed.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*/\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    part = match.captured(1).toInt();
    parts = match.captured(2).toInt();
    // Both numbers are stored even when the test fails: "2/4" is true with part 2 of 4, while
    // "0/3" and "5/4" are false.
    return part >= 1 && part <= parts;
}

// The option that asks for the rows to be numbered by the key, as the user gave it.
QString keyedBy(const Arguments& arguments)
{
    // --part is named whenever it is given, even with --jobs above 1, giving "--part 2/4" or else
    // "--jobs 8" for the messages.
    if (arguments.has(QStringLiteral("part")))
        return QStringLiteral("--part ") + arguments.value(QStringLiteral("part")).trimmed();
    return QStringLiteral("--jobs %1").arg(arguments.number(QStringLiteral("jobs")));
}

bool numberedByKey(const Arguments& arguments)
{
    // Numbering by the key is needed when several sessions share the rows or only one part is
    // read, so that each row keeps the number it has in the whole download.
    return arguments.number(QStringLiteral("jobs")) > 1 || arguments.has(QStringLiteral("part"));
}

// A dry run's line for a row: on standard output, or beside the one JSON object on standard error.
void printPlan(const PlannedRow& row, bool json)
{
    // A row to be written shows its path, number and size; a skipped row without a path shows only
    // its number and reason; a skipped row with a path shows all three.
    const QString line =
        row.skipped.isEmpty()
            ? QStringLiteral("would write \"%1\" (row %2, %3 bytes)").arg(row.path).arg(row.number).arg(row.bytes)
        : row.path.isEmpty()
            ? QStringLiteral("would skip row %1: %2").arg(row.number).arg(row.skipped)
            : QStringLiteral("would skip \"%1\" (row %2): %3").arg(row.path).arg(row.number).arg(row.skipped);
    const QByteArray text = ShownText(line).toUtf8() + '\n';
    // With --json, standard output is left to the one JSON object, so plan lines go to standard
    // error.
    if (json)
        std::fputs(text.constData(), stderr);
    else
        PrintOut(text);
}

// Every name holds the prefix, a number of at least one digit (or a value) and the extension:
// when those alone are more than a file name may hold, no row could be written, and the run
// would fail each one alike.
QString nameLengthProblem(const Arguments& arguments)
{
    // NAME_MAX is the byte limit of one file name (255 on Linux), so every size below is counted
    // in UTF-8 bytes, not characters.
    constexpr qsizetype NameMax = NAME_MAX;
    constexpr qsizetype ShortestSniffed = 3; // ".gz"
    QString extension = arguments.value(QStringLiteral("ext"));
    qsizetype end = 0;
    // With auto the extension is not known until each value is read, so the shortest one sniffing
    // can give, three bytes with its dot, is assumed.
    if (extension == QLatin1String("auto")) {
        end = ShortestSniffed;
    } else {
        // Leading dots are removed as work removes them, and the dot before the extension adds one
        // byte: "jpg" or ".jpg" gives 4, "" or "." gives 0.
        while (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        end = extension.isEmpty() ? 0 : 1 + extension.toUtf8().size();
    }
    // The number has at least one digit even with --pad 0. Example: a 251-byte prefix, --pad 0 and
    // --ext jpg give 251 + 1 + 4 = 256, over 255, so the run is refused; a 250-byte prefix passes.
    const qsizetype shortest = arguments.value(QStringLiteral("prefix")).toUtf8().size() +
                               std::max(arguments.number(QStringLiteral("pad")), 1) + end;
    if (shortest <= NameMax)
        return QString();
    return QStringLiteral("--prefix and --ext make every name at least %1 bytes long, and a file name holds at "
                          "most %2")
        .arg(shortest)
        .arg(NameMax);
}

class Download : public SessionCommand {
public:
    Download()
        : SessionCommand({
              QStringLiteral("download"),
              QStringLiteral("TABLE FIELD DIR"),
              3,
              3,
              QStringLiteral("download takes TABLE FIELD DIR"),
              QStringLiteral("every row's FIELD into a file in DIR"),
              QStringLiteral("Writes FIELD of every row into DIR/<prefix><n>.<ext>, n counting rows from 1 as\n"
                             "the main window does: a NULL value uses up its number and writes nothing. FIELD\n"
                             "must be binary. DIR is made when missing, with its parents. Each file appears\n"
                             "under its name only when complete; a file of that name already in DIR is\n"
                             "replaced, unless --skip-existing finds that it holds the row's value already\n"
                             "and leaves it.\n"),
              {
                  {QStringLiteral("prefix"), QChar(), ValueKind::Text, QStringLiteral("P"),
                   QStringLiteral("begin every name with P; no \"/\" in it: the files stay in DIR")},
                  {QStringLiteral("ext"), QChar(), ValueKind::Text, QStringLiteral("E"),
                   QStringLiteral("end every name with .E (\".jpg\" is \"jpg\"); without it, or\n"
                                  "  with \"\", names end with no extension and no dot;\n"
                                  "  \"auto\": each file's own, told from its value's first\n"
                                  "  bytes: jpg, png, gif, webp, tif, bmp, pdf, zip, gz, svg,\n"
                                  "  txt (UTF-8 without control characters but tab, CR and\n"
                                  "  LF), else bin (\".auto\" is the extension \"auto\"\n"
                                  "  itself). No \"/\" in E")},
                  {QStringLiteral("pad"), QChar(), ValueKind::Number, QStringLiteral("N"),
                   QStringLiteral("numbers zero-padded to N digits, so names sort in row order"),
                   QStringLiteral("a number of digits"), 0, 40},
                  {QStringLiteral("name-from"), QChar(), ValueKind::Text, QStringLiteral("COLUMN"),
                   QStringLiteral("name each file from COLUMN's value instead of its number:\n"
                                  "  a NULL or empty value gives the row's number instead;\n"
                                  "  every \"/\" and NUL becomes \"_\", and so does a leading\n"
                                  "  \".\" (no hidden names; \".\" and \"..\" become \"_\" and\n"
                                  "  \"_.\"); a name already used in this run gets \"~2\",\n"
                                  "  \"~3\", ... before the extension. A name never leads\n"
                                  "  outside DIR and no file of the run is written over;\n"
                                  "  a name too long for the file system fails its row.")},
                  {QStringLiteral("verify"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("check each file's SHA-256 against the server's SHA2() of\n"
                                  "  the value; a file that differs is not kept and its row fails")},
                  {QStringLiteral("where"), QChar(), ValueKind::Text, QStringLiteral("CONDITION"),
                   QStringLiteral("only the rows where the SQL CONDITION holds, as\n"
                                  "  \"WHERE (CONDITION)\"; numbers count these rows from 1.\n"
                                  "  Outside quotes it holds no \";\", no comment (\"#\", \"-- \",\n"
                                  "  \"/*\"), no \"?\", and its parentheses pair up")},
                  {QStringLiteral("order-by"), QChar(), ValueKind::Text, QStringLiteral("COLUMN"),
                   QStringLiteral("number the rows in COLUMN's ascending order; \"COLUMN DESC\"\n"
                                  "  for descending")},
                  {QStringLiteral("jobs"), QChar(), ValueKind::Number, QStringLiteral("N"),
                   QStringLiteral("use N sessions at once, each reading its share of the\n"
                                  "  rows (default 1). With N above 1 the rows are numbered\n"
                                  "  in the order of the table's primary key, which must be\n"
                                  "  one column; --order-by may only name that key"),
                   QStringLiteral("a number of sessions"), 1, 64},
                  {QStringLiteral("part"), QChar(), ValueKind::Text, QStringLiteral("K/N"),
                   QStringLiteral("only part K of N, so that N machines share a table:\n"
                                  "  the rows whose integer key's value modulo N (any\n"
                                  "  other key: its CRC32 modulo N) is K-1. A key's part\n"
                                  "  never changes as rows are added. Each row keeps the\n"
                                  "  number it has in the whole download in key order,\n"
                                  "  so the N parts' files together are that download;\n"
                                  "  needs a primary key of one column, as --jobs")},
                  {QStringLiteral("skip-existing"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("leave each file that holds its row's value already:\n"
                                  "  the same size and, with --verify, the same SHA-256\n"
                                  "  as the server's; it is counted as skipped (\"already\n"
                                  "  there\"), so that a download run again writes only\n"
                                  "  what is missing or differs")},
                  {QStringLiteral("dry-run"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("write nothing and make no folder: name each file\n"
                                  "  that would be written, with its row and size, and\n"
                                  "  each row that would be skipped and why, on standard\n"
                                  "  output (standard error with --json)")},
              },
          })
    {}

    QString checkOperands(const Arguments& arguments) const override
    {
        // The base class's problems are reported before any of this command's own.
        if (QString problem = SessionCommand::checkOperands(arguments); !problem.isEmpty())
            return problem;
        // Every name is the prefix followed by a number or a value that holds no "/": without a "/"
        // of its own, neither the prefix nor the extension can lead out of DIR.
        for (const QString& option : {QStringLiteral("prefix"), QStringLiteral("ext")})
            if (arguments.value(option).contains(QLatin1Char('/')))
                return QStringLiteral("--%1 \"%2\" holds a \"/\": it names files inside DIR, not folders")
                    .arg(option, arguments.value(option));
        // Run after the "/" test, so it measures a prefix and an extension that are already parts
        // of a single name.
        if (const QString problem = nameLengthProblem(arguments); !problem.isEmpty())
            return problem;
        // Only the condition's form is judged here; check also tries it on the server.
        if (arguments.has(QStringLiteral("where")))
            if (const QString problem = ConditionProblem(arguments.value(QStringLiteral("where"))); !problem.isEmpty())
                return QStringLiteral("--where \"%1\" %2").arg(arguments.value(QStringLiteral("where")), problem);
        // selectRows is reused so the column is judged after the direction is taken off; only a
        // blank value is empty here.
        if (arguments.has(QStringLiteral("order-by"))) {
            DownloadOptions options;
            selectRows(arguments, options);
            if (options.orderBy.isEmpty())
                return QStringLiteral("--order-by takes a column");
        }
        // part and parts exist only for this test; work reads the value again and does not test
        // readPart's result.
        if (int part = 0, parts = 0;
            arguments.has(QStringLiteral("part")) && !readPart(arguments.value(QStringLiteral("part")), part, parts))
            return QStringLiteral("--part \"%1\" is not K/N, part K of N parts with 1 <= K <= N")
                .arg(arguments.value(QStringLiteral("part")));
        // The folder operand is judged last, by DownloadFolderProblem, without a connection.
        return DownloadFolderProblem(arguments.operands[2]);
    }

protected:
    QString check(Connection& connection, const Arguments& arguments) const override
    {
        // The folder is checked before any statement is sent to the server.
        if (QString problem = CheckFolder(arguments.operands[2]); !problem.isEmpty())
            return problem;
        DownloadOptions options;
        options.table = arguments.operands[0];
        options.field = arguments.operands[1];
        selectRows(arguments, options);
        // CheckTarget is given the table, the field, the --name-from column and the order column
        // without its direction.
        if (QString problem =
                CheckTarget(connection, {arguments.operands[0], arguments.operands[1], false,
                                         arguments.value(QStringLiteral("name-from")), false, options.orderBy});
            !problem.isEmpty())
            return problem;
        if (numberedByKey(arguments)) {
            // With keyed numbering the table's primary key must pass KeyProblem, whose message
            // names the option the user gave.
            const TableKey key = PrimaryKeyOf(connection, options.table);
            if (QString problem = KeyProblem(key, options.table, keyedBy(arguments)); !problem.isEmpty())
                return problem;
            // An --order-by is kept only when it names that key in ascending order, compared
            // without case: with key id, "ID" passes, while "id DESC" or another column is
            // refused.
            if (!options.orderBy.isEmpty() &&
                (options.descending || options.orderBy.compare(key.column, Qt::CaseInsensitive) != 0))
                return QStringLiteral("%1 numbers the rows in the order of the primary key \"%2\": --order-by "
                                      "\"%3\" cannot be kept; leave it out or give \"%2\"")
                    .arg(keyedBy(arguments), key.column, arguments.value(QStringLiteral("order-by")).trimmed());
        }
        // With no --where there is nothing to try; otherwise CheckCondition gets the whole
        // download statement built from these options.
        if (options.where.isEmpty())
            return QString();
        return CheckCondition(connection, DownloadStatement(options), options.where);
    }

    int work(Connection& connection, const Arguments& arguments) const override
    {
        // Every option is read again here rather than carried over from the checks.
        DownloadOptions options;
        options.table = arguments.operands[0];
        options.field = arguments.operands[1];
        options.folder = arguments.operands[2];
        options.prefix = arguments.value(QStringLiteral("prefix"));
        QString extension = arguments.value(QStringLiteral("ext"));
        // auto is compared before the dots are stripped, so ".auto" stays the fixed extension
        // "auto"; with sniffing the fixed extension is left empty, and "..jpg" becomes "jpg".
        options.sniff = extension == QLatin1String("auto");
        while (extension.startsWith(QLatin1Char('.'))) // the dot comes with the name
            extension.remove(0, 1);
        options.extension = options.sniff ? QString() : extension;
        options.pad = arguments.number(QStringLiteral("pad"));
        options.nameFrom = arguments.value(QStringLiteral("name-from"));
        options.verify = arguments.has(QStringLiteral("verify"));
        selectRows(arguments, options);
        options.skipExisting = arguments.has(QStringLiteral("skip-existing"));
        // A --jobs below 1 is raised to 1.
        options.jobs = std::max(arguments.number(QStringLiteral("jobs")), 1);
        // After a valid K/N, parts is at least 1, which the progress test below takes as a part
        // being read.
        if (arguments.has(QStringLiteral("part")))
            readPart(arguments.value(QStringLiteral("part")), options.part, options.parts);
        if (arguments.has(QStringLiteral("dry-run"))) {
            const bool json = arguments.has(QStringLiteral("json"));
            // The callback copies json, so every planned row goes to the same stream.
            options.dryRun = [json](const PlannedRow& row) { printPlan(row, json); };
        }
        Transfer transfer(arguments);
        // Counting costs an extra query, so it runs only when progress is shown.
        if (transfer.watcher().showsProgress() && options.parts == 0) // a part's rows are not counted
            transfer.watcher().setTotals(selectedRows(connection, options));
        try {
            int type = 0;
            // A false return is reported with NotBinaryMessage of the type RunDownload set, its
            // carriage returns turned into newlines.
            if (!RunDownload(connection, options, transfer.report, transfer.watcher(), type))
                return transfer.finish(NotBinaryMessage(type).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        } catch (const DbError& error) {
            // Database and file errors end the run through the same finish as other failures, with
            // their own message.
            return transfer.finish(error.message());
        } catch (const FileError& error) {
            return transfer.finish(error.message());
        }
        return transfer.finish();
    }
};

} // namespace

const Command& DownloadCommand()
{
    // A function-local static is built once, on the first call, and the same object is returned to
    // every caller.
    static const Download command;
    return command;
}
