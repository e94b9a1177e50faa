#pragma once

// What the tests of ferrowind-cli share, whether they run it as a child process or in process:
// the login options, statements beside the program's, and files to read and write.
#include "BytePattern.h"
#include "FileContents.h"
#include "TestServer.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// ferrowind-cli as a child process with that environment, given input on standard input;
// exitCode is -1 when it did not end normally within two minutes.
inline Outcome runCli(const QStringList& arguments, const QProcessEnvironment& environment,
                      const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(FERROWIND_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(120000);
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// One line of an exit-status table: the program run with these arguments ends so.
struct StatusCase {
    QStringList arguments;
    int exitCode;
    QByteArray out;               // expected in standard output
    QByteArray err;               // expected in standard error
    QString password = QString(); // MYSQL_PWD; null: the right one
    QByteArray input = {};        // standard input (a child process only)
};

class CliFixture : public DatabaseTest {
protected:
    QStringList login() const
    {
        const LoginValues values = db->login();
        return {QStringLiteral("-h"), values.server, QStringLiteral("-P"), m_port.isEmpty() ? values.port : m_port,
                QStringLiteral("-u"), values.user,   QStringLiteral("-D"), values.database};
    }
    QString m_port; // set: the program logs in through this port of the same host

    // This process's environment with the test account's password, as a user's shell would have it.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), db->login().password);
        return environment;
    }
    // ferrowind-cli run with the test login after the arguments.
    Outcome run(const QStringList& arguments) { return runCli(arguments + login(), environment()); }

    void sql(const QString& statement) { db->exec(statement); }
    QByteArrayList column(const QString& statement) { return db->column(statement); }

    // The files below folder with their contents, by path relative to it.
    static QMap<QString, QByteArray> filesBelow(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            files.insert(QDir(folder).relativeFilePath(path),
                         file.open(QIODevice::ReadOnly) ? file.readAll() : "<dir>");
        }
        return files;
    }

    // What the exit-status tables run against: tables whose names sort in telling ways, a file to
    // upload ("good") and an option file with the right password ("client.cnf").
    void createStatusExamples(const QTemporaryDir& files)
    {
        sql("CREATE TABLE Pics (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), data LONGBLOB)");
        sql("CREATE TABLE apples (data LONGBLOB)");
        sql("CREATE TABLE sysinfo (data LONGBLOB)");
        sql("CREATE TABLE SysLog (data LONGBLOB)");
        sql("CREATE TABLE mysys (data LONGBLOB)");
        writeFile(files.filePath("good"), "bytes");
        writeFile(files.filePath("client.cnf"), "[client]\npassword=\"" + db->login().password.toUtf8() + "\"\n");
    }

    void insertHex(const QString& table, const QByteArray& value)
    {
        sql(QStringLiteral("INSERT INTO %1 (data) VALUES (X'%2')").arg(table, QString::fromLatin1(value.toHex())));
    }
};
