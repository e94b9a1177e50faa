#pragma once

#include "base/LoginValues.h"

#include <QGroupBox>
#include <functional>

class NameList;
class QProgressBar;
class QPushButton;
class UploadList;
class WindowPointer;

// The frame "Upload" of the main window: the list of files to upload with its two buttons, the
// table and field lists, and "Start Uploading", which stores each file in a new row.
class UploadPanel : public QGroupBox {
    Q_OBJECT
public:
    UploadPanel(QWidget* parent, std::function<LoginValues()> login, WindowPointer& pointer, QProgressBar* bar);

    UploadList* ListView1;
    NameList* List4; // tables
    NameList* List3; // fields

    void List4_Click();
    void PushButton3_Click(); // add chosen files
    void PushButton4_Click(); // add a folder's files
    void PushButton7_Click(); // start uploading

private:
    void startUpload();

    QPushButton* PushButton3;
    QPushButton* PushButton4;
    QPushButton* PushButton7;
    std::function<LoginValues()> m_login;
    WindowPointer& m_pointer;
    QProgressBar* m_bar;
    bool m_uploading = false;
    bool m_addingFolder = false;
};
