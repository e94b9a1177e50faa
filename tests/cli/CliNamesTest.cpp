// The names and the folder of ferrowind-cli's download, run as a user runs it: a child process
// against the throwaway server, real files.
#include "CliFixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace {

class CliNamesTest : public CliFixture {
protected:
    // A null password means the throwaway server's own password goes into MYSQL_PWD; any other
    // value, "wrong" for instance, is used as given. The fixture's login() arguments always follow
    // the case's. A run that does not end normally reports -1 as its exit code.
    Outcome run(const QStringList& arguments, const QString& password = QString())
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), password.isNull() ? db->login().password : password);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FERROWIND_CLI), arguments + login());
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    void insert(const QByteArray& name, const QByteArray& value)
    {
        // A null QByteArray becomes SQL NULL and anything else a hex literal. Names and values
        // therefore reach the table byte for byte, with no quoting.
        const auto hex = [](const QByteArray& bytes) {
            return bytes.isNull() ? QStringLiteral("NULL") : "X'" + QString::fromLatin1(bytes.toHex()) + "'";
        };
        sql(QStringLiteral("INSERT INTO shop (name, data) VALUES (%1, %2)").arg(hex(name), hex(value)));
    }

    static QByteArray picture(const char* format)
    {
        // A 16×8 image in one colour is enough for its bytes to be real JPEG or PNG data. The
        // EXPECT turns a format Qt cannot write into a visible failure.
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format)) << format;
        return buffer.data();
    }

    static QByteArray document()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("manual"));
        }
        return buffer.data();
    }
};

TEST_F(CliNamesTest, NamesEndAsTheExtensionSaysOrAsTheValueIs)
{
    sql("CREATE TABLE shop (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), data LONGBLOB)");
    const QByteArray jpeg = picture("JPEG"), png = picture("PNG"), pdf = document();
    // The explicit length of 5 keeps the leading zero byte, which would otherwise end the literal.
    const QByteArray text = "Größe: 40 × 20 cm\r\n\tfür innen\n", unknown("\x00\x01\x02\xfe\xff", 5);
    insert("photo", jpeg);
    insert("chart", png);
    insert("big manual.pdf", pdf);
    insert("notes", text);
    // The row with a NULL name falls back to its number when names come from the name column,
    // giving "5", or "05.bin" with --pad 2.
    insert(QByteArray(), unknown);
    // A NULL value writes no file, so six rows give five files and "files" is 5.
    insert("gone", QByteArray());

    using Files = QMap<QString, QByteArray>;
    struct Case {
        QStringList options;
        Files files;
    };
    // A literal --ext is appended to every name whatever the content, and "" is the same as no
    // --ext. With "auto", the extension follows the content, and bytes matching no known type get
    // .bin. A name that already ends in ".pdf" still gets ".pdf" added.
    const QList<Case> cases{
        {{}, {{"1", jpeg}, {"2", png}, {"3", pdf}, {"4", text}, {"5", unknown}}},
        {{"--ext", ""}, {{"1", jpeg}, {"2", png}, {"3", pdf}, {"4", text}, {"5", unknown}}},
        {{"--ext", ".jpg"}, {{"1.jpg", jpeg}, {"2.jpg", png}, {"3.jpg", pdf}, {"4.jpg", text}, {"5.jpg", unknown}}},
        {{"--ext", "auto"}, {{"1.jpg", jpeg}, {"2.png", png}, {"3.pdf", pdf}, {"4.txt", text}, {"5.bin", unknown}}},
        {{"--ext", "auto", "--prefix", "p", "--pad", "3"},
         {{"p001.jpg", jpeg}, {"p002.png", png}, {"p003.pdf", pdf}, {"p004.txt", text}, {"p005.bin", unknown}}},
        {{"--ext", "auto", "--name-from", "name", "--pad", "2"},
         {{"photo.jpg", jpeg},
          {"chart.png", png},
          {"big manual.pdf.pdf", pdf},
          {"notes.txt", text},
          {"05.bin", unknown}}},
        {{"--name-from", "name"},
         {{"photo", jpeg}, {"chart", png}, {"big manual.pdf", pdf}, {"notes", text}, {"5", unknown}}},
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        // Each case writes into a fresh empty folder, so the files found afterwards are exactly
        // this run's.
        const Outcome result = run(QStringList{"download", "shop", "data", out.path(), "--json"} + c.options);
        const std::string label = c.options.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 0) << label << result.err.constData();
        EXPECT_EQ(result.json()["files"].toInt(), 5) << label;
        const QMap<QString, QByteArray> written = filesBelow(out.path());
        EXPECT_EQ(written.keys(), c.files.keys()) << label;
        EXPECT_TRUE(written == c.files) << label << ": the contents differ";
    }
}

TEST_F(CliNamesTest, AMissingFolderIsMadeAndNoNameLeadsOutOfIt)
{
    sql("CREATE TABLE shop (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), data LONGBLOB)");
    insert("a", "first");
    // "file" in parent must survive every case unchanged, and with it the proof that nothing
    // outside "out" was written.
    QTemporaryDir parent;
    writeFile(parent.filePath("file"), "kept");
    struct Case {
        QStringList arguments; // after the table and field
        int exitCode;
        QByteArray err;                  // in standard error
        QMap<QString, QByteArray> after; // below parent
        QString password = QString();
    };
    const QMap<QString, QByteArray> untouched{{"file", "kept"}};
    // Length rows, traced: 300 p plus the one-digit row number gives 301 bytes. 126 é, two bytes
    // each in UTF-8, plus "1" and ".jpg" gives 257. 250 p plus "1.txt" gives 255, which is
    // accepted.
    const QList<Case> cases{
        {{"out/a/b"},
         0,
         "",
         {{"file", "kept"}, {"out", "<dir>"}, {"out/a", "<dir>"}, {"out/a/b", "<dir>"}, {"out/a/b/1", "first"}}},
        {{"out", "--prefix", "a/b"}, 2, "--prefix \"a/b\" holds a \"/\"", untouched},
        {{"out", "--prefix", "../x"}, 2, "--prefix \"../x\" holds a \"/\"", untouched},
        {{"out", "--ext", "x/../../y"}, 2, "--ext \"x/../../y\" holds a \"/\"", untouched},
        // No name could be as short as a file name must be: every row would fail alike.
        {{"out", "--prefix", QString(300, 'p')}, 2, "make every name at least 301 bytes long", untouched},
        {{"out", "--prefix", QString(126, QChar(0xe9)), "--ext", "jpg"}, 2, "at least 257 bytes", untouched},
        {{"out", "--ext", QString(254, 'x')}, 2, "at least 256 bytes", untouched},
        {{"out", "--prefix", QString(252, 'p'), "--ext", "auto"}, 2, "at least 256 bytes", untouched},
        {{"out", "--prefix", QString(250, 'p'), "--ext", "auto"},
         0,
         "",
         {{"file", "kept"}, {"out", "<dir>"}, {"out/" + QString(250, 'p') + "1.txt", "first"}}},
        {{"file"}, 2, "\"" + parent.filePath("file").toUtf8() + "\" is not a folder", untouched},
        {{"file/out"}, 2, "cannot be made: \"" + parent.filePath("file").toUtf8() + "\" is not a folder", untouched},
        // Checked before the login, and nothing made when the login fails.
        {{"out", "--prefix", "a/b"}, 2, "holds a \"/\"", untouched, "wrong"},
        {{"out/a"}, 2, "login failed", untouched, "wrong"},
    };
    for (const Case& c : cases) {
        QStringList arguments{"download", "shop", "data"};
        // Only the folder argument is placed below parent. The remaining arguments are passed as
        // they are.
        arguments.append(parent.filePath(c.arguments[0]));
        const Outcome result = run(arguments + c.arguments.mid(1), c.password);
        const std::string label = c.arguments.join(' ').toStdString() + " " + c.password.toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << label << result.err.constData();
        EXPECT_TRUE(result.err.contains(c.err)) << label << result.err.constData();
        const QMap<QString, QByteArray> after = filesBelow(parent.path());
        EXPECT_EQ(after.keys(), c.after.keys()) << label;
        EXPECT_TRUE(after == c.after) << label << ": the contents differ";
        // out is removed after each case so the next one starts without it.
        QDir(parent.filePath("out")).removeRecursively();
    }
}

} // namespace
