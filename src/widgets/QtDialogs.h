#pragma once

#include "base/Dialogs.h"

// The real facade: Qt's message box, input box, file dialog and folder picker.
class QtDialogs : public Dialogs {
public:
    void message(const QString& text, const QString& title, Icon icon) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultAnswer) override;
    QStringList openFiles(const QString& title, const QStringList& filters, const QString& startFolder) override;
    QString folder(const QString& title, const QString& startFolder) override;
};
