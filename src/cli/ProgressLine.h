#pragma once

#include <QString>

// Columns the text takes on a terminal: East Asian wide characters two, combining marks none.
int TerminalColumns(const QString& text);

// The text in at most columns, cut in the middle with "…" where it is too long, so that both the
// start of a long name and its extension stay in sight.
QString ShortenedInMiddle(const QString& text, int columns);

// The columns of the terminal on standard error, asked each time since it may have been resized
// (80 when it does not say).
int StandardErrorColumns();

// The line as lines of at most columns, broken after its commas, each further line indented by
// two spaces, for a message that must not wrap on a narrow terminal (where the terminal would cut
// it anywhere); a part too long on its own is shortened in the middle.
QString FoldedAfterCommas(const QString& line, int columns);
