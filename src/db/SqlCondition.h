#pragma once

#include <QString>

// A row condition the user writes in SQL on their own login, as a dump tool's --where takes it:
// spliced into the statement as "WHERE (condition)". It must stay one expression inside those
// parentheses: outside quoted text it holds no ";" (a second statement), no comment ("#", "-- ",
// "/*", which would hide the closing parenthesis and what follows), no "?" (a parameter nobody
// binds), and its parentheses pair up. The text is read twice, once with backslash escapes in
// quoted text and once without, and must pass both ways: whatever the session's SQL mode, the
// server then reads its quotes as this check did. Returns why the condition cannot be used, or
// the empty text.
QString ConditionProblem(const QString& condition);
