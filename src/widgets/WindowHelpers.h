#pragma once

class QWidget;

// Places a window in the middle of the screen; a window larger than the screen gets negative edges.
void CenterForm(QWidget* window);

// Ends the whole program at once, as closing either main window does. Tests replace it.
void endProgram();
void setEndProgramForTesting(void (*replacement)());
