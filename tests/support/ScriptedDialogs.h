#pragma once

#include "QtPrinting.h"
#include "base/Dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>

// The facade for tests: records every prompt it is shown and gives the answers the test queued.
// A question without a queued answer fails the test (rather than hanging on a real dialog) and
// is answered as if cancelled.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFiles, Folder };
    struct Prompt {
        Kind kind;
        QString text;
        QString title;
        Icon icon = Icon::None;
        QString startFolder; // where a file dialog or folder picker opens
    };

    void message(const QString& text, const QString& title, Icon icon) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultAnswer) override;
    QStringList openFiles(const QString& title, const QStringList& filters, const QString& startFolder) override;
    QString folder(const QString& title, const QString& startFolder) override;

    void answerInput(const QString& answer) { m_inputs.enqueue(answer); }
    void answerOpenFiles(const QStringList& files) { m_files.enqueue(files); }
    void answerFolder(const QString& folder) { m_folders.enqueue(folder); }

    // Runs while a prompt is up, as the user could act then; the handler that showed it is
    // still running.
    void whileShown(std::function<void(const Prompt&)> action) { m_whileShown = std::move(action); }

    const QList<Prompt>& shown() const { return m_shown; }
    QStringList messageTexts() const;
    // The step numbers of the error reports shown, in order ("122" of "... at line 122").
    QStringList reportedSteps() const;
    // The step of each message shown, in order, "" for one that is no error report: for tests
    // where no other message may come among the reports.
    QStringList messageSteps() const;
    QString lastDefaultAnswer() const { return m_lastDefault; }
    QStringList lastFilters() const { return m_lastFilters; }
    bool hasUnusedAnswers() const { return !m_inputs.isEmpty() || !m_files.isEmpty() || !m_folders.isEmpty(); }
    void reset();

private:
    QList<Prompt> m_shown;
    QQueue<QString> m_inputs;
    QQueue<QStringList> m_files;
    QQueue<QString> m_folders;
    QString m_lastDefault;
    QStringList m_lastFilters;
    std::function<void(const Prompt&)> m_whileShown;
    void record(const Prompt& prompt);
};

// The step number an error report names ("122" of "... at line 122"), "" for any other text.
QString reportedStep(const QString& text);

// The facade every test runs with; reset before each test.
ScriptedDialogs& scriptedDialogs();
