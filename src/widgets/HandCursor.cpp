#include "widgets/HandCursor.h"

#include "base/PathChecks.h"
#include "widgets/WindowPointer.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>
#include <stdexcept>

namespace {

// A .cur file is an icon file whose directory entry holds the hot spot where an icon keeps its
// planes and bit count.
QPoint hotSpotOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(14);
    if (head.size() < 14 || qFromLittleEndian<quint16>(head.constData() + 2) != 2)
        return {};
    return QPoint(qFromLittleEndian<quint16>(head.constData() + 10), qFromLittleEndian<quint16>(head.constData() + 12));
}

} // namespace

QString HandCursorPath()
{
    return ApplicationFolder() + QStringLiteral("/HAND-M.CUR");
}

void LoadHandCursor(WindowPointer& pointer)
{
    const QString path = HandCursorPath();
    if (!FileExists(path))
        return;
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString()).toStdString());
    const QPoint hotSpot = hotSpotOf(path);
    pointer.setCustomCursor(QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()));
}
