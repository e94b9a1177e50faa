#pragma once

#include <QFont>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Builders for the controls of the designed windows: object name as in the design, position and
// size in twips, and the design's fonts (Arial 9 pt bold for frames, labels and text fields; the
// font is set on each control, since a style sheet may stop fonts passing from parent to child).

QFont arialFont(double points, bool bold);

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                  int height = 255);
QLineEdit* makeTextField(QWidget* parent, const char* name, int left, int top, int width, int height);
// Push buttons carry Arial 11.25 pt bold on every window.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height = 405);

// A window's designed white background.
void paintWhite(QWidget* widget);
