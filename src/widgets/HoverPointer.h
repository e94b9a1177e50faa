#pragma once

#include "widgets/WindowPointer.h"

class QWidget;

// The hover rule of one surface: a mouse move over it moves the window's pointer setting to the
// target (the hand over push buttons, the arrow elsewhere), unless the window is busy.
void setHoverTarget(QWidget* surface, WindowPointer& pointer, WindowPointer::Setting target);
