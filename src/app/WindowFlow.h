#pragma once

#include <memory>

class Form1;
class Form2;

// The program's windows and the moves between them: the login window at start, the main window
// from the first "Next >" on, and "Switch MySQL Database" back.
class WindowFlow {
public:
    WindowFlow();
    ~WindowFlow();

    // Creates the login window, runs its load and shows it.
    void start();

    // "Next >": test the connection, fill both table lists, show the main window.
    void next();
    // "Switch MySQL Database": back to the login window.
    void switchDatabase();

    Form1* loginWindow() const { return m_form1.get(); }
    Form2* mainWindow() const { return m_form2.get(); } // null before the first "Next >"

private:
    Form2& mainWindowCreatingIt();

    std::unique_ptr<Form1> m_form1;
    std::unique_ptr<Form2> m_form2;
};
