#include "HandCursor.h"

#include "PathChecks.h"
#include "WindowPointer.h"

#include <QImageReader>
#include <QPixmap>
#include <stdexcept>

QString HandCursorPath() { return ApplicationFolder() + QStringLiteral("/HAND-M.CUR"); }

void LoadHandCursor(WindowPointer& pointer)
{
    const QString path = HandCursorPath();
    if (!FileExists(path))
        return;
    // A .cur file is an icon file with a hot spot; Qt reads it through its ICO plug-in.
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString()).toStdString());
    pointer.setCustomCursor(QCursor(QPixmap::fromImage(image), 0, 0));
}
