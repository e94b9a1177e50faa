#pragma once

#include "base/LoginValues.h"

#include <QGroupBox>
#include <functional>

class NameList;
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

    NameList* List1; // tables
    NameList* List2; // fields

    void List1_Click();
    void PushButton1_Click(); // start saving
    void PushButton2_Click(); // "..." browse for the folder

    bool isRunning() const { return m_running; }
    QWidget* firstInTabOrder() const;

signals:
    void runEnded(); // a start of the download has finished, whatever its outcome

private:
    void startDownload();

    QLineEdit* Text1; // folder
    QLineEdit* Text2; // prefix
    QLineEdit* Text3; // extension
    QPushButton* PushButton1;
    QPushButton* PushButton2;
    std::function<LoginValues()> m_login;
    WindowPointer& m_pointer;
    bool m_running = false;
};
