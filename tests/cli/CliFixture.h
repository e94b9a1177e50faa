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

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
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

    void insertHex(const QString& table, const QByteArray& value)
    {
        sql(QStringLiteral("INSERT INTO %1 (data) VALUES (X'%2')").arg(table, QString::fromLatin1(value.toHex())));
    }
};
