/*
 * Defines the upload command, which stores each given file, or each file of a given folder, as a
 * new row. optionsOf parses the command line into UploadOptions at three points. In checkOperands
 * it refuses a bad --set, --name-to or --skip-existing before login. In check it tests the table,
 * field and named columns on the open session, and work parses again before it runs. work reports
 * names it cannot read, lists the files and opens any further sessions for --jobs. It then hands
 * everything to RunUpload, whose report Transfer sums up.
 */
#include "base/Cancel.h"
#include "base/ShownText.h"
#include "base/TransferObserver.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Preflight.h"
#include "cli/PrintOut.h"
#include "cli/Registry.h"
#include "cli/SessionCommand.h"
#include "cli/Transfer.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/MoreSessions.h"
#include "fs/FolderWalk.h"
#include "upload/UploadRun.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A dry run's line for a file: on standard output, or beside the one JSON object on standard error.
void printPlan(const PlannedFile& file, bool nameTo, bool json)
{
    // A stored file reads as would store "a.pdf" (1200 bytes), with as "sub/a.pdf" added under
    // --name-to; a skipped one shows its reason in place of the size and never its name.
    QString line = file.skipped.isEmpty()
                       ? QStringLiteral("would store \"%1\" (%2 bytes)").arg(file.path).arg(file.bytes)
                       : QStringLiteral("would skip \"%1\": %2").arg(file.path, file.skipped);
    if (nameTo && file.skipped.isEmpty())
        line += QStringLiteral(" as \"%1\"").arg(file.name);
    const QByteArray text = ShownText(line).toUtf8() + '\n';
    // With --json, standard output carries only the one JSON object, so these lines go to standard
    // error; without it, PrintOut flushes each line, keeping its order with messages on standard
    // error.
    if (json)
        std::fputs(text.constData(), stderr);
    else
        PrintOut(text);
}

class Upload : public SessionCommand {
public:
    // The operands are TABLE, FIELD and then one or more paths, which the code below reads as
    // operands 0, 1 and 2 onward.
    Upload()
        : SessionCommand({
              QStringLiteral("upload"),
              QStringLiteral("TABLE FIELD PATH..."),
              3,
              -1,
              QStringLiteral("upload takes TABLE FIELD and at least one PATH"),
              QStringLiteral("one new row per file"),
              QStringLiteral("Adds one new row per file, FIELD holding the file's bytes, in the order given. A\n"
                             "folder gives its files in name order (ignoring letter case), then with\n"
                             "--recursive its subfolders' level by level, as \"Add All Files In Folder\" does;\n"
                             "hidden files and folders, names beginning with \"~\" and links to folders are left\n"
                             "out. Hidden files, files that are gone and anything but a regular file are\n"
                             "refused, empty files skipped; the run goes on past a failed file.\n"
                             "Small files go several to one statement by themselves, each batch stored whole\n"
                             "or not at all, where the table takes transactions (InnoDB) and the server tells\n"
                             "each new row's key (MariaDB 10.5 and later); a failed batch is tried again file by\n"
                             "file, so that only the file at fault fails. Elsewhere each file goes alone.\n"),
              {
                  {QStringLiteral("recursive"), QLatin1Char('r'), ValueKind::Flag, QString(),
                   QStringLiteral("walk the subfolders of each folder too")},
                  {QStringLiteral("pattern"), QChar(), ValueKind::Text, QStringLiteral("GLOB"),
                   QStringLiteral("files of folders matching GLOB only (default: *)")},
                  {QStringLiteral("verify"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("after each row, compare the server's SHA2() of the stored\n"
                                  "  value with the file's SHA-256; the table needs an\n"
                                  "  AUTO_INCREMENT column to find the new row by. A row that\n"
                                  "  differs stays, and fails.")},
                  {QStringLiteral("set"), QChar(), ValueKind::Text, QStringLiteral("COLUMN=VALUE"),
                   QStringLiteral("give COLUMN this VALUE in every new row\n"
                                  "  (repeatable). VALUE goes as text in the file's own\n"
                                  "  INSERT and the server converts it: a value the\n"
                                  "  column cannot take as it is (\"abc\" for a number,\n"
                                  "  a text too long) fails each file with the server's\n"
                                  "  words, and no row is made. A column the table\n"
                                  "  lacks, one given twice or FIELD itself is a\n"
                                  "  usage error before anything is stored")},
                  {QStringLiteral("name-to"), QChar(), ValueKind::Text, QStringLiteral("COLUMN"),
                   QStringLiteral("store each file's name in COLUMN, as UTF-8 text: its\n"
                                  "  path below the folder it was found in\n"
                                  "  (\"sub/a.pdf\"), or the name of a file given itself")},
                  {QStringLiteral("skip-existing"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("with --name-to: skip each file whose name is in\n"
                                  "  COLUMN already (looked up just before the file, or\n"
                                  "  its batch, is stored), so that an interrupted upload\n"
                                  "  run again stores only what is missing")},
                  {QStringLiteral("jobs"), QChar(), ValueKind::Number, QStringLiteral("N"),
                   QStringLiteral("use N sessions at once (default 1), each taking the\n"
                                  "  next files from one queue: the rows then follow no\n"
                                  "  one order. A stop drops what each session has in hand"),
                   QStringLiteral("a number of sessions"), 1, 32},
                  {QStringLiteral("dry-run"), QChar(), ValueKind::Flag, QString(),
                   QStringLiteral("store nothing: name each file that would be\n"
                                  "  stored, and each that would be skipped and why,\n"
                                  "  on standard output (standard error with --json)")},
              },
          })
    {}

    QString checkOperands(const Arguments& arguments) const override
    {
        if (QString problem = SessionCommand::checkOperands(arguments); !problem.isEmpty())
            return problem;
        QString problem;
        // optionsOf is run here only for its problem; the options it builds are dropped, and work
        // builds them again from the same arguments.
        optionsOf(arguments, problem);
        return problem;
    }

protected:
    bool uploads() const override { return true; }

    // The table, the field and the --set and --name-to columns, before any file is read: a column
    // the table lacks is the command line's mistake, and nothing is stored.
    QString check(Connection& connection, const Arguments& arguments) const override
    {
        // The target is written to, so upload is true and no name or order column applies; with
        // --verify, CheckTarget also requires the column by which each new row is found.
        if (QString problem = CheckTarget(connection, {arguments.operands[0], arguments.operands[1], true, QString(),
                                                       arguments.has(QStringLiteral("verify"))});
            !problem.isEmpty())
            return problem;
        // optionsOf's problem is not looked at here; the columns it collected are checked against
        // the table, so a column the table lacks stops the run before any file is read.
        QString unused;
        return UploadColumnsProblem(connection, optionsOf(arguments, unused));
    }

    int work(Connection& connection, const Arguments& arguments) const override
    {
        QString unused;
        UploadOptions options = optionsOf(arguments, unused);
        const bool json = arguments.has(QStringLiteral("json"));
        // A set dryRun hands each planned file to printPlan, and below it brings the count of
        // further sessions to zero.
        if (arguments.has(QStringLiteral("dry-run"))) {
            const bool nameTo = !options.nameColumn.isEmpty();
            options.dryRun = [nameTo, json](const PlannedFile& file) { printPlan(file, nameTo, json); };
        }
        // The Transfer is made before anything can fail, so every way out of work, the DbError one
        // included, ends in its finish and summary.
        Transfer transfer(arguments, &connection);
        try {
            TransferObserver noProgress;
            failUnreadable(arguments, transfer);
            const QList<UploadItem> items =
                UploadItems(arguments.operands.mid(2), arguments.value(QStringLiteral("pattern"), QStringLiteral("*")),
                            arguments.has(QStringLiteral("recursive")), noProgress);
            // Totals are worked out only when progress is shown, since each costs a file-system
            // query per file.
            if (transfer.watcher().showsProgress()) {
                qint64 bytes = 0; // from the file system: no file is read for it
                for (const UploadItem& item : items)
                    bytes += QFileInfo(item.path).size();
                transfer.watcher().setTotals(items.size(), bytes);
            }
            // The more sessions, opened before any file is read, and cut off by the run itself on a
            // stop, once they are not committing: the signal then leaves the first one alone too.
            const int jobs = arguments.has(QStringLiteral("jobs")) ? arguments.number(QStringLiteral("jobs")) : 1;
            const std::vector<std::unique_ptr<Connection>> more =
                OpenSessionsLike(connection, options.dryRun ? 0 : jobs - 1);
            QList<Connection*> sessions{&connection};
            for (const auto& session : more)
                sessions.append(session.get());
            // The first session's socket is taken off the stop signals, leaving every session to
            // the run; the guard puts it back when this block ends, by return or by DbError,
            // before finish runs.
            const int firstSocket = Cancel::sessionSocket.exchange(-1);
            const auto restore = qScopeGuard([firstSocket] { Cancel::setSessionSocket(firstSocket); });
            RunUpload(sessions, options, items, transfer.report, transfer.watcher());
        } catch (const DbError& error) {
            // finish drops this message if a stop came first, and then reports the run as
            // cancelled.
            return transfer.finish(error.message());
        }
        return transfer.finish();
    }

private:
    // Files whose names this system cannot represent are left out of the folders' listings; each
    // fails here, so that none is lost without a word.
    static void failUnreadable(const Arguments& arguments, Transfer& transfer)
    {
        const bool recursive = arguments.has(QStringLiteral("recursive"));
        const QString pattern = arguments.value(QStringLiteral("pattern"), QStringLiteral("*"));
        for (const QString& path : arguments.operands.mid(2)) {
            const QFileInfo info(path);
            // Only folders named on the command line are searched; a link to a folder is passed
            // over.
            if (!info.isDir() || info.isSymLink())
                continue;
            // The slash is added only when missing, so that folder + name forms a path: both
            // "docs" and "docs/" become "docs/".
            QStringList folders{path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/')};
            TransferObserver noProgress;
            // With --recursive the list grows by this folder's subfolders, and each of them is
            // searched for bad names too.
            if (recursive)
                AddSubFolders(folders, true, noProgress);
            for (const QString& folder : std::as_const(folders))
                for (const QString& name : UnrepresentableNames(folder, recursive)) {
                    // Names ending in a slash are folders; --pattern filters files only, since a
                    // folder with a bad name loses every file below it, whatever those files
                    // match.
                    const bool isFolder = name.endsWith(QLatin1Char('/'));
                    if (!isFolder && !QDir::match(pattern, name))
                        continue;
                    const TransferFailure failure{
                        folder + name, isFolder ? QStringLiteral("a folder whose name is not valid UTF-8 cannot be "
                                                                 "walked: its files are not uploaded; rename it")
                                                : QStringLiteral("a file whose name is not valid UTF-8 cannot be "
                                                                 "read: rename it")};
                    // Each failure goes to the report, where it counts toward the summary and the
                    // status-1 exit, and to the watcher, which shows it as it happens.
                    transfer.report.failures.append(failure);
                    transfer.watcher().failed(failure);
                }
        }
    }

    // The options of the command line; problem says why they cannot do (before any login).
    static UploadOptions optionsOf(const Arguments& arguments, QString& problem)
    {
        UploadOptions options;
        // value() gives the empty text for a missing operand, so fewer than two operands give
        // empty names instead of an error.
        options.table = arguments.operands.value(0);
        options.field = arguments.operands.value(1);
        options.verify = arguments.has(QStringLiteral("verify"));
        options.nameColumn = arguments.value(QStringLiteral("name-to"));
        options.skipExisting = arguments.has(QStringLiteral("skip-existing"));
        QStringList columns;
        for (const QString& setting : arguments.all(QStringLiteral("set"))) {
            const qsizetype equals = setting.indexOf(QLatin1Char('='));
            // equals is -1 without an "=" and 0 for an empty column name, and both are refused;
            // the value is everything after the first "=", so "title=a=b" gives title the UTF-8
            // bytes of "a=b".
            if (equals <= 0) {
                problem = QStringLiteral("--set takes COLUMN=VALUE, not \"%1\"").arg(setting);
                return options;
            }
            options.values.append({setting.left(equals), setting.mid(equals + 1).toUtf8()});
            columns.append(setting.left(equals));
        }
        // A --name-to given an empty value is a usage error, not an upload without a name column.
        if (arguments.has(QStringLiteral("name-to")) && options.nameColumn.isEmpty()) {
            problem = QStringLiteral("--name-to takes the name of a column");
            return options;
        }
        // Adding the name column to the --set columns means a column named by both is caught below
        // as given twice.
        if (!options.nameColumn.isEmpty())
            columns.append(options.nameColumn);
        // The server matches column names whatever their letter case.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Example: with FIELD data, --set DATA=x is refused here, because the comparison
            // ignores case.
            if (columns[i].compare(options.field, Qt::CaseInsensitive) == 0) {
                problem = QStringLiteral("\"%1\" is the field the files go into: --set and --name-to name other "
                                         "columns")
                              .arg(columns[i]);
                return options;
            }
            // Each column is compared only with the ones before it, so each pair is tested once
            // and the second of a repeated pair is the one named.
            for (qsizetype j = 0; j < i; ++j) {
                if (columns[i].compare(columns[j], Qt::CaseInsensitive) == 0) {
                    problem = QStringLiteral("the column \"%1\" is given twice (--set, --name-to)").arg(columns[i]);
                    return options;
                }
            }
        }
        // This is checked last and without an early return, so it is reported only when no earlier
        // problem was found.
        if (options.skipExisting && options.nameColumn.isEmpty())
            problem = QStringLiteral("--skip-existing needs --name-to COLUMN: an upload knows a file is stored "
                                     "already only by its name in that column");
        return options;
    }
};

} // namespace

const Command& UploadCommand()
{
    // This is the one instance, built on the first call; AllCommands holds its address.
    static const Upload command;
    return command;
}
