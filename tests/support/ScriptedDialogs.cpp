/*
 * Plays the part of every dialog for tests. Each prompt goes through record, which keeps it in
 * shown() and runs the whileShown action. Each question takes the next answer from the queue of
 * its kind. A question met with an empty queue fails the test and gets the cancel answer, an empty
 * string or list. The step helpers pick out error reports by the " at line " marker.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

const QString StepMarker = QStringLiteral(" at line ");

bool isErrorReport(const QString& text)
{
    return text.contains(StepMarker);
}

} // namespace

// Recorded before the action runs, so the action finds the prompt in shown(); questions record
// before checking their queue, so an unexpected one is listed too.
void ScriptedDialogs::record(const Prompt& prompt)
{
    m_shown.append(prompt);
    if (m_whileShown)
        m_whileShown(prompt);
}

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon)
{
    record({Kind::Message, text, title, icon, QString()});
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultAnswer)
{
    m_lastDefault = defaultAnswer;
    record({Kind::Input, prompt, title, Icon::None, QString()});
    if (m_inputs.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return QString();
    }
    return m_inputs.dequeue();
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QStringList& filters, const QString& startFolder)
{
    m_lastFilters = filters;
    record({Kind::OpenFiles, QString(), title, Icon::None, startFolder});
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
        return {};
    }
    return m_files.dequeue();
}

QString ScriptedDialogs::folder(const QString& title, const QString& startFolder)
{
    record({Kind::Folder, QString(), title, Icon::None, startFolder});
    if (m_folders.isEmpty()) {
        ADD_FAILURE() << "unexpected folder picker: " << title.toStdString();
        return QString();
    }
    return m_folders.dequeue();
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const auto& prompt : m_shown)
        if (prompt.kind == Kind::Message)
            texts.append(prompt.text);
    return texts;
}

QStringList ScriptedDialogs::reportedSteps() const
{
    QStringList steps;
    for (const QString& text : messageTexts())
        if (isErrorReport(text))
            steps.append(reportedStep(text));
    return steps;
}

QStringList ScriptedDialogs::messageSteps() const
{
    QStringList steps;
    for (const QString& text : messageTexts())
        steps.append(reportedStep(text));
    return steps;
}

QString reportedStep(const QString& text)
{
    return isErrorReport(text) ? text.section(StepMarker, 1).left(3) : QString();
}

void ScriptedDialogs::reset()
{
    m_whileShown = nullptr;
    m_shown.clear();
    m_inputs.clear();
    m_files.clear();
    m_folders.clear();
}

ScriptedDialogs& scriptedDialogs()
{
    // Built on the first call, then the same object for the whole run.
    static ScriptedDialogs instance;
    return instance;
}
