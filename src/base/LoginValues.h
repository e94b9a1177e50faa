#pragma once

#include <QString>

// The five login values exactly as typed in the login window.
struct LoginValues {
    QString server;
    QString user;
    QString password;
    QString database;
    QString port;
};
