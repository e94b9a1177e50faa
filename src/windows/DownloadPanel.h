#pragma once

#include "base/LoginValues.h"

#include <QGroupBox>
#include <functional>

class NameList;
class QLabel;
class QLineEdit;
class QPushButton;
class WindowPointer;

// The frame "Download" of the main window: the table and field lists, folder, prefix and
// extension (each stored as it changes), and the button that saves the field of every row.
class DownloadPanel : public QGroupBox {
    Q_OBJECT
public:
    DownloadPanel(QWidget* parent, std::function<LoginValues()> login, WindowPointer& pointer);

    // The part of the main window's load that fills the three fields from the settings.
    void loadSettings();

    NameList* tableList() const { return List1; }
    // The panel's stops in the window's tab order: its fields and lists, then its buttons.
    QList<QWidget*> tabFields() const;
    QList<QWidget*> tabButtons() const;
    // Where the pointer shows the hand, and where the arrow.
    QList<QWidget*> handSurfaces() const;
    QList<QWidget*> arrowSurfaces();

    void List1_Click();
    void PushButton1_Click(); // start saving
    void PushButton2_Click(); // "..." browse for the folder

    bool isRunning() const { return m_running; }

signals:
    void runEnded(); // a start of the download has finished, whatever its outcome

private:
    void startDownload();

    QGroupBox* fraTables;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* Label8;
    NameList* List1;  // tables
    NameList* List2;  // fields
    QLineEdit* Text1; // folder
    QLineEdit* Text2; // prefix
    QLineEdit* Text3; // extension
    QPushButton* PushButton1;
    QPushButton* PushButton2;
    std::function<LoginValues()> m_login;
    WindowPointer& m_pointer;
    bool m_running = false;
};
