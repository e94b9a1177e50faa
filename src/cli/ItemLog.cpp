#include "cli/ItemLog.h"

#include "cli/Output.h"
#include "cli/PrintOut.h"
#include "db/Connection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Status = QStringLiteral("status");
const QString File = QStringLiteral("file");
const QString Reason = QStringLiteral("reason");

QString fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

ItemLog::ItemLog(bool enabled, const TransferReport& report, Connection* session)
    : m_enabled(enabled), m_report(report), m_session(session)
{}

void ItemLog::stored(const QString& path)
{
    if (!m_enabled)
        return;
    flush();
    m_pending = {{Status, QStringLiteral("done")}, {File, path}, {QStringLiteral("bytes"), QFileInfo(path).size()}};
    if (m_session) {
        // The engine tells the key of each row it stored, whichever of its sessions stored it.
        if (m_report.key != 0)
            m_pending.insert(QStringLiteral("key"), m_report.key);
    } else {
        m_pending.insert(QStringLiteral("row"), m_report.row);
        // The engine counts a verified file before it is reported stored.
        if (m_report.verified > m_verified)
            m_pending.insert(QStringLiteral("sha256"), fileHash(path));
    }
    m_verified = m_report.verified;
}

void ItemLog::failed(const TransferFailure& failure)
{
    if (!m_enabled)
        return;
    if (m_pending.value(File).toString() != failure.item)
        flush();
    // A download names its failed rows "row N".
    if (m_pending.isEmpty() && !m_session && failure.item.startsWith(QLatin1String("row ")))
        m_pending.insert(QStringLiteral("row"), failure.item.mid(4).toLongLong());
    else if (m_pending.isEmpty())
        m_pending.insert(File, failure.item);
    m_pending.insert(Status, QStringLiteral("failed"));
    m_pending.insert(Reason, failure.reason);
    flush();
}

void ItemLog::moved(const TransferReport& report)
{
    if (!m_enabled)
        return;
    if (report.verified > m_verified && m_session && !m_pending.isEmpty())
        m_pending.insert(QStringLiteral("verified"), true);
    m_verified = report.verified;
    if (report.skipped > m_skipped) {
        flush();
        m_skipped = report.skipped;
        // An upload has moved on to its next file when it reports the last one skipped.
        if (m_session) {
            write({{Status, QStringLiteral("skipped")},
                   {File, m_current},
                   {Reason, report.skipReason.isEmpty() ? QStringLiteral("empty file") : report.skipReason}});
        } else {
            // A download tells at once why it skipped its row; only a value's file has a name.
            QJsonObject record{
                {Status, QStringLiteral("skipped")},
                {QStringLiteral("row"), report.row},
                {Reason, report.skipReason.isEmpty() ? QStringLiteral("the value is NULL") : report.skipReason}};
            if (!report.current.isEmpty())
                record.insert(File, report.current);
            write(record);
        }
    }
    m_current = report.current;
}

QByteArray ItemLog::close()
{
    flush();
    const QByteArray start = m_opened ? QByteArray("\n],") : QByteArray("{\"items\":[],");
    m_opened = false;
    return start;
}

void ItemLog::flush()
{
    if (m_pending.isEmpty())
        return;
    write(m_pending);
    m_pending = QJsonObject();
}

void ItemLog::write(const QJsonObject& record)
{
    PrintOut((m_opened ? QByteArray(",\n") : QByteArray("{\"items\":[\n")) + JsonText(record));
    m_opened = true;
}
