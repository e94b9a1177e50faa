#include "cli/Help.h"

namespace {

const char* const LoginHelp = R"(
Login (as the mariadb client):
  -h, --host HOST           server (default: the option files', else localhost)
  -P, --port PORT           port
  -u, --user USER           user name
  -D, --database DATABASE   database
  -p, --password            ask for the password, without echo (it is never taken
                            from the command line); otherwise MYSQL_PWD is used
  --defaults-file FILE      read the [client] group of FILE only; without it the
                            usual option files' [client] group fills what is not given
  With no login option at all, the values saved by the login window are used.

Output:
  --json                    one summary object on standard output
  -q, --quiet               no progress and no summary on standard error
  --help                    this text

Exit status: 0 all done, 1 some rows or files failed (each reported on standard
error), 2 usage or login error, 130 interrupted (Ctrl-C, SIGTERM or SIGHUP).
)";

const char* const ProgramHelp = R"(Usage: ferrowind-cli COMMAND [OPTIONS] ...

Moves binary data between files and one column of a MySQL or MariaDB table.

Commands:
  tables                    the tables of the database, one per line
  fields TABLE              the fields of TABLE, one per line
  download TABLE FIELD DIR  every row's FIELD into a file in DIR
  upload TABLE FIELD PATH...  one new row per file

"ferrowind-cli COMMAND --help" tells more about each.
)";

const char* const TablesHelp = R"(Usage: ferrowind-cli tables [OPTIONS]

The tables of the database, one per line, sorted ignoring letter case; tables
whose names begin with "sys" are left out, as in the main window.
)";

const char* const FieldsHelp = R"(Usage: ferrowind-cli fields TABLE [OPTIONS]

The fields of TABLE, one per line, sorted ignoring letter case.
)";

const char* const DownloadHelp = R"(Usage: ferrowind-cli download TABLE FIELD DIR [OPTIONS]

Writes FIELD of every row into DIR/<prefix><n>.<ext>, n counting rows from 1 as
the main window does: a NULL value uses up its number and writes nothing. FIELD
must be binary. Each file appears under its name only when complete; a file of
that name already in DIR is replaced.

  --prefix P                begin every name with P
  --ext E                   end every name with .E (default: just ".")
  --pad N                   numbers zero-padded to N digits, so names sort in row order
  --name-from COLUMN        name each file from COLUMN's value instead of its number:
                              a NULL or empty value gives the row's number instead;
                              every "/" and NUL becomes "_", and so does a leading
                              "." (no hidden names; "." and ".." become "_" and
                              "_."); a name already used in this run gets "~2",
                              "~3", ... before the extension. A name never leads
                              outside DIR and no file of the run is written over;
                              a name too long for the file system fails its row.
  --verify                  check each file's SHA-256 against the server's SHA2() of
                              the value; a file that differs is not kept and its row fails
)";

const char* const UploadHelp = R"(Usage: ferrowind-cli upload TABLE FIELD PATH... [OPTIONS]

Adds one new row per file, FIELD holding the file's bytes, in the order given. A
folder gives its files in name order (ignoring letter case), then with
--recursive its subfolders' level by level, as "Add All Files In Folder" does;
hidden files and folders, names beginning with "~" and links to folders are left
out. Hidden files, files that are gone and anything but a regular file are
refused, empty files skipped; the run goes on past a failed file.

  -r, --recursive           walk the subfolders of each folder too
  --pattern GLOB            files of folders matching GLOB only (default: *)
  --verify                  after each row, compare the server's SHA2() of the stored
                              value with the file's SHA-256; the table needs an
                              AUTO_INCREMENT column to find the new row by. A row that
                              differs stays, and fails.
)";

} // namespace

QString HelpText(const QString& command)
{
    const char* text = nullptr;
    if (command.isEmpty())
        text = ProgramHelp;
    else if (command == QLatin1String("tables"))
        text = TablesHelp;
    else if (command == QLatin1String("fields"))
        text = FieldsHelp;
    else if (command == QLatin1String("download"))
        text = DownloadHelp;
    else if (command == QLatin1String("upload"))
        text = UploadHelp;
    else
        return QString();
    return QString::fromUtf8(text) + QString::fromUtf8(LoginHelp);
}
