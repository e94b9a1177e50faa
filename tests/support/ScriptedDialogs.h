#pragma once

#include "app/Dialogs.h"

#include <QList>
#include <QQueue>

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
    };

    void message(const QString& text, const QString& title, Icon icon) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultAnswer) override;
    QStringList openFiles(const QString& title, const QStringList& filters) override;
    QString folder(const QString& title) override;

    void answerInput(const QString& answer) { m_inputs.enqueue(answer); }
    void answerOpenFiles(const QStringList& files) { m_files.enqueue(files); }
    void answerFolder(const QString& folder) { m_folders.enqueue(folder); }

    const QList<Prompt>& shown() const { return m_shown; }
    QStringList messageTexts() const;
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
};

// The facade every test runs with; reset before each test.
ScriptedDialogs& scriptedDialogs();
