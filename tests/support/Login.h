#pragma once

#include "base/LoginValues.h"
#include "base/Settings.h"

// Stores login values as a previous run of the program would have left them.
inline void storeLogin(const LoginValues& login)
{
    Settings::save(Settings::Key::Server, login.server);
    Settings::save(Settings::Key::User, login.user);
    Settings::save(Settings::Key::Password, login.password);
    Settings::save(Settings::Key::Database, login.database);
    Settings::save(Settings::Key::Port, login.port);
}
