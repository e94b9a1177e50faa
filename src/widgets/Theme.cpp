/*
 * Gives the program's windows the system face colour and loads the optional skin style sheet.
 * ApplySkin is the entry point: it returns at once when the skin file is absent. Otherwise it
 * colours the login window through SetFormColors before reading the file, then sets the file's
 * text as the whole application's style sheet.
 */
#include "widgets/Theme.h"

#include "base/PathChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <stdexcept>

namespace {

void paint(QWidget* widget, const QColor& colour)
{
    // Without auto-fill, a child widget does not paint its own background, so the new Window
    // colour would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

bool takesFaceColour(const QWidget* widget)
{
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

} // namespace

QColor faceColour()
{
    // The button colour of the active palette serves as the face colour.
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void SetFormColors(QWidget* form)
{
    const QColor face = faceColour();
    paint(form, face);
    // findChildren searches recursively, so labels and check boxes inside nested frames are
    // coloured too.
    for (QWidget* control : form->findChildren<QWidget*>())
        if (takesFaceColour(control))
            paint(control, face);
}

QString SkinPath()
{
    return ApplicationFolder() + QStringLiteral("/x/o.cjs");
}

void ApplySkin(QWidget* loginWindow)
{
    const QString path = SkinPath();
    if (!FileExistsByDir(path))
        return;
    // The colours are set before the file is opened, so they stay changed even when the read fails
    // and the error is thrown.
    SetFormColors(loginWindow);
    QFile skin(path);
    if (!skin.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Could not read the skin \"%1\": %2").arg(path, skin.errorString()).toStdString());
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}
