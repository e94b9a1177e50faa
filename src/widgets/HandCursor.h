#pragma once

#include <QString>

class WindowPointer;

// The hand shown over push buttons comes from HAND-M.CUR beside the program.
QString HandCursorPath();

// Gives the window the hand as its own pointer picture when the file is there; a file that is
// there but no cursor raises.
void LoadHandCursor(WindowPointer& pointer);
