#include "cli/OptionFiles.h"

#include "cli/Output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Includes deeper than this are taken for a loop and ignored, as the mariadb client does.
constexpr int MaxIncludeDepth = 10;

// The line up to a "#" that stands outside quotes; a quote escaped inside quotes does not end them.
QString withoutEndComment(const QString& line)
{
    QChar quote;
    bool escaped = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && !escaped) {
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();
        }
        if (quote.isNull() && c == QLatin1Char('#'))
            return line.left(i);
        escaped = !quote.isNull() && c == QLatin1Char('\\') && !escaped;
    }
    return line;
}

// The value as the mariadb client reads it: one pair of matching quotes around it removed, then
// the escapes \n \t \r \b \s \" \' \\ read, quoted or not; any other backslash is kept.
QString valueOf(const QString& text)
{
    QString value = text.trimmed();
    const bool quoted =
        value.size() > 1 && (value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\'')) && value.back() == value[0];
    if (quoted)
        value = value.mid(1, value.size() - 2);
    static const QString from = QStringLiteral("ntrbs\"'\\"), to = QStringLiteral("\n\t\r\b \"'\\");
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype escape =
            value[i] == QLatin1Char('\\') && i + 1 < value.size() ? from.indexOf(value[i + 1]) : -1;
        if (escape >= 0) {
            result += to[escape];
            ++i;
        } else {
            result += value[i];
        }
    }
    return result;
}

OptionFileEntry entryOf(const QString& text, const QString& file)
{
    const QString line = withoutEndComment(text);
    OptionFileEntry entry;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    entry.key = line.left(equals).trimmed();
    entry.key.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (entry.key.startsWith(QLatin1String("loose-")))
        entry.key = entry.key.mid(6);
    entry.hasValue = equals >= 0;
    if (entry.hasValue)
        entry.value = valueOf(line.mid(equals + 1));
    entry.file = file;
    return entry;
}

class Reader {
public:
    QList<OptionFileEntry> entries;

    void read(const QString& path, bool mayBeMissing, int depth)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (mayBeMissing || depth > 0)
                return;
            throw UsageError{QStringLiteral("the option file \"%1\" cannot be read: %2").arg(path, file.errorString())};
        }
        // Anyone could have put a login there, so it is passed over, as the mariadb client does.
        if (file.permissions().testFlag(QFileDevice::WriteOther) && QFileInfo(path).isFile()) {
            PrintError(
                QStringLiteral("the option file \"%1\" can be changed by every user: it is passed over").arg(path));
            return;
        }
        bool inGroup = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('!')))
                include(line, path, depth);
            else if (line.startsWith(QLatin1Char('[')))
                inGroup = IsReadGroup(line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed());
            else if (inGroup)
                entries.append(entryOf(line, path));
        }
    }

private:
    // "!include FILE" and "!includedir DIR" (its *.cnf files in name order), wherever they stand.
    void include(const QString& line, const QString& from, int depth)
    {
        if (depth >= MaxIncludeDepth)
            return;
        // The path follows after spaces or tabs.
        const QString directive = line.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        const QString target = QDir(QFileInfo(from).absolutePath()).filePath(line.mid(directive.size()).trimmed());
        if (directive == QLatin1String("!include")) {
            read(target, true, depth + 1);
        } else if (directive == QLatin1String("!includedir")) {
            const QStringList names =
                QDir(target).entryList({QStringLiteral("*.cnf")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
            for (const QString& name : names)
                read(QDir(target).filePath(name), true, depth + 1);
        }
    }
};

} // namespace

bool IsReadGroup(const QString& group)
{
    static const QStringList groups{QStringLiteral("client"), QStringLiteral("client-server"),
                                    QStringLiteral("client-mariadb"), QStringLiteral("ferrowind-cli")};
    return groups.contains(group.toLower());
}

QList<OptionFileEntry> ReadOptionFile(const QString& path, bool mayBeMissing)
{
    Reader reader;
    reader.read(path, mayBeMissing, 0);
    return reader.entries;
}

QStringList UsualOptionFiles(const QStringList& systemFiles, const QString& extraFile)
{
    QStringList files = systemFiles;
    QString home = qEnvironmentVariable("MARIADB_HOME");
    if (home.isEmpty())
        home = qEnvironmentVariable("MYSQL_HOME");
    if (!home.isEmpty())
        files.append(QDir(home).filePath(QStringLiteral("my.cnf")));
    if (!extraFile.isEmpty())
        files.append(extraFile);
    files.append(QDir::home().filePath(QStringLiteral(".my.cnf")));
    return files;
}

QStringList SystemOptionFiles()
{
    return {QStringLiteral("/etc/my.cnf"), QStringLiteral("/etc/mysql/my.cnf")};
}
