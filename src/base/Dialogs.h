#pragma once

#include <QString>
#include <QStringList>

// Every modal question or message of the program goes through this one facade. The real form
// shows Qt's dialogs; tests put a scripted form in its place that records what would be shown
// and gives the answers the test chose.
class Dialogs {
public:
    enum class Icon { None, Warning };

    virtual ~Dialogs() = default;
    // A box with one OK button; returns when it is closed.
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    // The typed answer, or the empty text when the user cancels.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultAnswer) = 0;
    // The chosen files with their full paths; none when the user cancels. The dialog opens in
    // startFolder.
    virtual QStringList openFiles(const QString& title, const QStringList& filters, const QString& startFolder) = 0;
    // The chosen folder, or the empty text when the user cancels. The picker opens in startFolder.
    virtual QString folder(const QString& title, const QString& startFolder) = 0;
};

// The facade in use. Not owned: the program's main and the tests set it.
Dialogs& dialogs();
void setDialogs(Dialogs* facade);

// A plain message: OK only, no icon, the application's title.
void showMessage(const QString& text);
