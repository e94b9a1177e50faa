/*
 * Reports unforeseen failures in a warning box and runs guarded steps. A Guard step runs its
 * action and catches anything it throws. It turns the failure into text, lets the before-report
 * hook prepare the window, shows the box with the guard's location and the step number, and
 * returns false. test is built on step, so a test that throws reads as passed.
 */
#include "base/ErrorReport.h"

#include "base/AppInfo.h"
#include "base/Dialogs.h"

#include <exception>

namespace ErrorReport {

QString location(const QString& window, const QString& handler)
{
    return QStringLiteral("in Tarnwick11/7/2013.") + window + QLatin1Char('.') + handler + QLatin1Char(' ');
}

QString compose(const QString& description, const QString& location, int step)
{
    // The location already ends in a space, so "at line N" follows it directly; the request for a
    // screenshot comes after a further break.
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(step) +
           QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") +
           AppInfo::SupportAddress;
}

void show(const QString& location, int step, const QString& description)
{
    try {
        dialogs().message(compose(description, location, step), QStringLiteral("Application Error"),
                          Dialogs::Icon::Warning);
    } catch (...) {
        // The report is the last resort: nothing may escape from it.
    }
}

} // namespace ErrorReport

namespace {

QString describe(std::exception_ptr failure)
{
    try {
        // Rethrowing is the only way to learn the type: a std::exception gives its own what()
        // text, anything else the fixed "Unknown failure".
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

bool Guard::step(int number, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        const QString description = describe(std::current_exception());
        if (m_beforeReport)
            m_beforeReport();
        ErrorReport::show(m_location, number, description);
        return false;
    }
}

bool Guard::test(int number, const std::function<bool()>& condition)
{
    bool answer = true;
    // answer is assigned only after condition returns, so when condition throws, step catches
    // first and answer keeps its true start.
    step(number, [&] { answer = condition(); });
    return answer;
}
