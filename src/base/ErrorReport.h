#pragma once

#include <QString>
#include <functional>

// The one report of unforeseen failures. A guarded handler runs its numbered steps through a
// Guard: a step that throws is reported with the handler's location and the step number, and the
// handler goes on with its next step.
namespace ErrorReport {

// "in Tarnwick11/7/2013.<window>.<handler> "
QString location(const QString& window, const QString& handler);

QString compose(const QString& description, const QString& location, int step);

// Shows the "Application Error" box. Never throws.
void show(const QString& location, int step, const QString& description);

} // namespace ErrorReport

class Guard {
public:
    explicit Guard(QString location) : m_location(std::move(location)) {}

    // Runs one step; returns false when it failed (the failure has been reported).
    bool step(int number, const std::function<void()>& action);

    // A test step: its answer, or true when the test itself failed, so that the steps it guards
    // run as if it had passed.
    bool test(int number, const std::function<bool()>& condition);

    // Runs before each report, so that the window is ready for the box (its pointer back, say).
    void setBeforeReport(std::function<void()> action) { m_beforeReport = std::move(action); }

    const QString& location() const { return m_location; }

private:
    QString m_location;
    std::function<void()> m_beforeReport;
};
