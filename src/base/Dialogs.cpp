/*
 * Keeps the dialog facade in use behind one global pointer; dialogs() throws logic_error until
 * setDialogs has supplied one.
 */
#include "base/Dialogs.h"

#include "base/AppInfo.h"

#include <stdexcept>

namespace {
Dialogs* current = nullptr;
}

Dialogs& dialogs()
{
    if (!current)
        throw std::logic_error("no dialog facade has been set");
    return *current;
}

void setDialogs(Dialogs* facade)
{
    current = facade;
}

void showMessage(const QString& text)
{
    dialogs().message(text, AppInfo::Title, Dialogs::Icon::None);
}
