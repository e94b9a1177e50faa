#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon)
{
    m_shown.append({Kind::Message, text, title, icon});
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultAnswer)
{
    m_shown.append({Kind::Input, prompt, title, Icon::None});
    m_lastDefault = defaultAnswer;
    if (m_inputs.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return QString();
    }
    return m_inputs.dequeue();
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QStringList& filters)
{
    m_shown.append({Kind::OpenFiles, QString(), title, Icon::None});
    m_lastFilters = filters;
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
        return {};
    }
    return m_files.dequeue();
}

QString ScriptedDialogs::folder(const QString& title)
{
    m_shown.append({Kind::Folder, QString(), title, Icon::None});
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

void ScriptedDialogs::reset()
{
    m_shown.clear();
    m_inputs.clear();
    m_files.clear();
    m_folders.clear();
}

ScriptedDialogs& scriptedDialogs()
{
    static ScriptedDialogs instance;
    return instance;
}
