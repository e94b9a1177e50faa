#pragma once

#include "base/LoginValues.h"
#include "widgets/ProgramWindow.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Splash;

// The login window: the five login values, each stored the moment it changes, and the buttons
// "Test Connection", "Help" and "Next >".
class Form1 : public ProgramWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The login values as they stand in the fields now.
    LoginValues loginValues() const;

    // What "Next >" does; the window flow supplies it.
    void setNextAction(std::function<void()> action) { m_next = std::move(action); }

    // The window's load: centring, caption, the stored values and, when they are complete and
    // connect, "Next >" at once.
    void Form_Load();

    void PushButton3_Click(); // "Next >"
    void PushButton4_Click(); // "Help"
    void PushButton5_Click(); // "Test Connection"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QLineEdit* addField(const char* name, const QString& settingsKey, int left, int top, int width);

    QGroupBox* Frame1;
    QLineEdit* Text1;         // server
    QLineEdit* Text2;         // user name
    QLineEdit* Text3;         // password
    QLineEdit* Text4;         // database
    QLineEdit* Text5;         // port
    QPushButton* PushButton3; // "Next >"
    QPushButton* PushButton4; // "Help"
    QPushButton* PushButton5; // "Test Connection"

    std::function<void()> m_next;
    std::unique_ptr<Splash> m_splash;
};
