/*
 * Owns the login window from construction and creates the main window only on the first successful
 * "next". Each move runs under a Guard that names a form, a handler and a numbered step for error
 * reports.
 */
#include "app/WindowFlow.h"

#include "base/ErrorReport.h"
#include "db/ConnectionString.h"
#include "windows/Form1.h"
#include "windows/Form2.h"
#include "windows/TableListing.h"

WindowFlow::WindowFlow() : m_form1(std::make_unique<Form1>())
{
    // The callback captures this, so the flow must outlive the Form1 it owns, which it does.
    m_form1->setNextAction([this] { next(); });
}

WindowFlow::~WindowFlow() = default;

void WindowFlow::start()
{
    // Form_Load can log in by itself through next(), which shows Form2; the login window then
    // stays hidden.
    m_form1->Form_Load();
    // When the stored values logged in by themselves, the main window is up already.
    if (!m_form2 || !m_form2->isVisible())
        m_form1->show();
}

Form2& WindowFlow::mainWindowCreatingIt()
{
    // Created once; every later call returns the same window.
    if (!m_form2) {
        // Form2 gets a function, not the values, so each use reads the login values current at
        // that moment.
        m_form2 = std::make_unique<Form2>([this] { return m_form1->loginValues(); });
        m_form2->setSwitchAction([this] { switchDatabase(); });
        m_form2->Form_Load();
    }
    return *m_form2;
}

void WindowFlow::next()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")));
    // When the connection test does not pass, no main window is created and the login window stays
    // up.
    if (!guard.test(100, [&] { return TestMySQLConnection(m_form1->loginValues()); }))
        return;
    // Both lists are filled before the main window is shown, and the login window is hidden last.
    guard.step(102, [&] { AddMySQLToList1(mainWindowCreatingIt().List1(), m_form1->loginValues()); });
    guard.step(104, [&] { AddMySQLToList1(mainWindowCreatingIt().List4(), m_form1->loginValues()); });
    guard.step(106, [&] { mainWindowCreatingIt().show(); });
    guard.step(108, [&] { m_form1->hide(); });
}

void WindowFlow::switchDatabase()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton5_Click")));
    guard.step(100, [&] { m_form1->show(); });
    guard.step(102, [&] {
        if (m_form2)
            m_form2->hide();
    });
}
