#pragma once

class QWidget;

// Places a window in the middle of the screen; a window larger than the screen gets negative edges.
void CenterForm(QWidget* window);

// Lets the window system deliver everything that waits for the program (a close of a window, above
// all) while the user's input on the way is dropped, as a modal box shown next would drop it.
// Some platforms count a close as input, and a modal box would then drop the close as well.
void processPendingDroppingInput();

// Ends the whole program at once, as closing either main window does. Tests replace it.
void endProgram();
void setEndProgramForTesting(void (*replacement)());
