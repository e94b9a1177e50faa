#pragma once

#include "base/LoginValues.h"
#include "base/Settings.h"

#include <QFileInfo>
#include <QSettings>

// Stores login values as a previous run of the program would have left them.
inline void storeLogin(const LoginValues& login)
{
    Settings::save(Settings::Key::Server, login.server);
    Settings::save(Settings::Key::User, login.user);
    Settings::save(Settings::Key::Password, login.password);
    Settings::save(Settings::Key::Database, login.database);
    Settings::save(Settings::Key::Port, login.port);
}

// The same for another process: stores them in the settings of configFolder (that process's
// XDG_CONFIG_HOME), written by the program's own store, then points this process back at its own.
inline QString storeLoginIn(const QString& configFolder, const LoginValues& login)
{
    const QString ownFolder = QFileInfo(Settings::filePath()).absolutePath();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder);
    storeLogin(login);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ownFolder);
    return configFolder;
}
