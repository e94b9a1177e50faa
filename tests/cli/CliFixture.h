#pragma once

// What the tests of ferrowind-cli share, whether they run it as a child process or in process:
// the login options, statements beside the program's, and files to read and write.
#include "TestServer.h"

#include "db/DbError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <mysql.h>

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

    // Statements the prepared-statement path does not take (triggers) go through a plain query.
    void sql(const QString& statement)
    {
        const QByteArray text = statement.toUtf8();
        MYSQL* mysql = db->connection().handle();
        if (mysql_real_query(mysql, text.constData(), text.size()))
            throw DbError(QString::fromUtf8(mysql_error(mysql)));
    }

    QList<QByteArray> column(const QString& statement)
    {
        sql(statement);
        MYSQL_RES* result = mysql_store_result(db->connection().handle());
        QList<QByteArray> values;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            values.append(row[0] ? QByteArray(row[0], qsizetype(lengths[0])) : QByteArray());
        }
        mysql_free_result(result);
        return values;
    }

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

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Every byte value, then a pattern, to the given length.
    static QByteArray bytesOf(qsizetype length, int seed)
    {
        QByteArray bytes(length, Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i)
            bytes[i] = char((i * 7 + seed + i / 251) & 0xff);
        return bytes;
    }

    void insertHex(const QString& table, const QByteArray& value)
    {
        sql(QStringLiteral("INSERT INTO %1 (data) VALUES (X'%2')").arg(table, QString::fromLatin1(value.toHex())));
    }
};
