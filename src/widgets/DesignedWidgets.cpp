/*
 * Builds the controls of the designed windows. Each builder creates its widget under the parent,
 * which then owns it, and gives it the design's object name. It sets the font on the control
 * itself and hands the position and size in twips to Twips::place. All fonts come from arialFont,
 * which asks for Arial by family name at a point size that may be fractional.
 */
#include "widgets/DesignedWidgets.h"

#include "widgets/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QFont arialFont(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // The size may be fractional, as the buttons' 11.25 points are, so it is set with
    // setPointSizeF.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height)
{
    auto* frame = new QGroupBox(caption, parent);
    // Designed controls carry their design names, and the hover rules find the control under the
    // mouse by these names.
    frame->setObjectName(QLatin1String(name));
    frame->setFont(arialFont(9, true));
    Twips::place(frame, left, top, width, height);
    return frame;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(arialFont(9, true));
    Twips::place(label, left, top, width, height);
    return label;
}

QLineEdit* makeTextField(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setFont(arialFont(9, true));
    Twips::place(field, left, top, width, height);
    return field;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(arialFont(11.25, true));
    Twips::place(button, left, top, width, height);
    return button;
}

void paintWhite(QWidget* widget)
{
    // Without auto-fill the palette's Window colour is never painted, so the white set below would
    // not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}
