#pragma once

#include <QSize>
#include <QWidget>

class QCheckBox;
class QLabel;

// The start-up picture: the first picture of the "Splash" folder beside the program, shown for a
// few seconds at start with "Hide this at next startup".
class Splash : public QWidget {
    Q_OBJECT
public:
    // Where everything goes for a picture of W by H twips, in twips.
    struct Layout {
        QSize window;
        int checkTop;
        QLine left, top, right, bottom;
    };
    static Layout layoutFor(QSize picture);

    Splash();

    // Shows the picture for its pause and hides it again, unless the user asked not to see it or
    // there is no picture. Raises when "ShowAgain" is no number or the picture cannot be read.
    void SplashShow();

    // A run from the build tree (FERROWIND_DEVELOPMENT_RUN set) pauses only briefly.
    static bool IsDevelopmentRun();

private:
    void WaitSeconds(double seconds);
    void Check1_Click();
    void placeLine(QWidget* line, const QLine& twips);

    QCheckBox* Check1;
    QLabel* Image1;
    QWidget* Line1;
    QWidget* Line2;
    QWidget* Line3;
    QWidget* Line4;
};
