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

    NameList* tableList() const { return List4; }
    UploadList* fileList() const { return ListView1; }
    // The panel's stops in the window's tab order: its lists, its two buttons that add files,
    // and its start button, which comes last in the window.
    QList<QWidget*> tabFields() const;
    QList<QWidget*> tabButtons() const;
    QWidget* startButton() const;
    // Where the pointer shows the hand, and where the arrow; the two lists of the target, its
    // headings and the progress bar have no rule of their own.
    QList<QWidget*> handSurfaces() const;
    QList<QWidget*> arrowSurfaces();

    void List4_Click();
    void PushButton3_Click(); // add chosen files
    void PushButton4_Click(); // add a folder's files
    void PushButton7_Click(); // start uploading

private:
    void startUpload();

    QGroupBox* Frame3;
    QGroupBox* Frame4;
    UploadList* ListView1;
    NameList* List4; // tables
    NameList* List3; // fields
    QPushButton* PushButton3;
    QPushButton* PushButton4;
    QPushButton* PushButton7;
    std::function<LoginValues()> m_login;
    WindowPointer& m_pointer;
    QProgressBar* m_bar;
    bool m_uploading = false;
    bool m_addingFolder = false;
};
