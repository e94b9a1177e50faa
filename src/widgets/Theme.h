#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The look of the windows: white as designed, the system's face colour at run time, and the
// skin, a style sheet beside the program.

QColor faceColour();

// The window and its frames, labels, check boxes and option buttons take the face colour; text
// fields, lists and push buttons keep their own.
void SetFormColors(QWidget* form);

// The skin file beside the program: application folder + "/x/o.cjs".
QString SkinPath();

// When the skin file is there: the login window takes the face colour and the skin's style sheet
// is applied to the program. Without it nothing changes.
void ApplySkin(QWidget* loginWindow);
