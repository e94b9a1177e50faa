#include "base/TransferObserver.h"
#include "cli/Arguments.h"
#include "cli/Preflight.h"
#include "cli/Registry.h"
#include "cli/SessionCommand.h"
#include "cli/Transfer.h"
#include "db/DbError.h"
#include "fs/FolderWalk.h"
#include "upload/UploadRun.h"

#include <QFileInfo>

namespace {

class Upload : public SessionCommand {
public:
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
                             "refused, empty files skipped; the run goes on past a failed file.\n"),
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
              },
          })
    {}

protected:
    bool uploads() const override { return true; }

    QString check(Connection& connection, const Arguments& arguments) const override
    {
        return CheckTarget(connection, {arguments.operands[0], arguments.operands[1], true, QString(),
                                        arguments.has(QStringLiteral("verify"))});
    }

    int work(Connection& connection, const Arguments& arguments) const override
    {
        UploadOptions options;
        options.table = arguments.operands[0];
        options.field = arguments.operands[1];
        options.verify = arguments.has(QStringLiteral("verify"));
        Transfer transfer(arguments, &connection);
        try {
            RunUpload(connection, options, expandPaths(arguments), transfer.report, transfer.watcher());
        } catch (const DbError& error) {
            return transfer.finish(error.message());
        }
        return transfer.finish();
    }

private:
    static QStringList expandPaths(const Arguments& arguments)
    {
        const QString pattern = arguments.value(QStringLiteral("pattern"), QStringLiteral("*"));
        const bool recurse = arguments.has(QStringLiteral("recursive"));
        TransferObserver noProgress;
        QStringList paths;
        for (const QString& path : arguments.operands.mid(2)) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                paths += FolderUploadFiles(path, pattern, recurse, noProgress);
            else
                paths.append(path);
        }
        return paths;
    }
};

} // namespace

const Command& UploadCommand()
{
    static const Upload command;
    return command;
}
