#pragma once

#include "base/LoginValues.h"
#include "widgets/ProgramWindow.h"

#include <functional>

class DownloadPanel;
class NameList;
class QProgressBar;
class QPushButton;
class UploadPanel;

// The main window: the upload frame on the left, the download frame on the right, the progress
// bar and "Switch MySQL Database".
class Form2 : public ProgramWindow {
    Q_OBJECT
public:
    explicit Form2(std::function<LoginValues()> login, QWidget* parent = nullptr);

    void setSwitchAction(std::function<void()> action) { m_switch = std::move(action); }

    // Colours, icon, centring, caption, the download settings and the upload list's column.
    void Form_Load();

    NameList* List1() const; // download tables
    NameList* List4() const; // upload tables

    void PushButton5_Click(); // "Switch MySQL Database"

protected:
    // The download takes no input while it runs: a close asked for meanwhile ends the program as
    // soon as it returns.
    bool closeMustWait() const override;

private:
    DownloadPanel* m_download;
    UploadPanel* m_upload;
    QProgressBar* ProgressBar1;
    QPushButton* PushButton5;
    std::function<void()> m_switch;
};
