#pragma once

#include <QString>

// Asks for the password on standard error and reads it from standard input, without echo on a
// terminal. Throws DbError when it cannot be read or a stop signal ends the prompt.
QString AskPassword();
