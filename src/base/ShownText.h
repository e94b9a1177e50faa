#pragma once

#include <QString>

// Text for a person to read, made harmless: names and messages may come from a server or a
// file, and a control character in them could move the cursor, recolour or rewrite a terminal,
// or break the line a message is on. Each control character (C0, DEL, C1) is shown escaped:
// "\n", "\r", "\t", "\x1b", "\u009b". Valid text of any script is kept as it is.
enum class LineBreaks {
    Escaped, // one line: every control character escaped
    Kept,    // a message box: CR LF, CR and LF become one line break each, the rest escaped
};

QString ShownText(const QString& text, LineBreaks lineBreaks = LineBreaks::Escaped);
