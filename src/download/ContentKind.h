#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>

// What a value holds, told from its first bytes, so that a download can name each file's
// extension after it (a column of pictures of several formats, say).
enum class ContentKind { Jpeg, Png, Gif, WebP, Tiff, Bmp, Pdf, Zip, Gzip, Svg, Text, Other };

// The kind of the value. Only its first SniffedBytes are looked at, so that a large value costs no
// more than a small one. Text is UTF-8 (a leading BOM allowed) without control characters other
// than tab, CR and LF; an SVG drawing is text whose first element is <svg>. An empty value, and
// anything not recognised, is Other.
ContentKind SniffContent(QByteArrayView value);

// The file name extension of the kind, without its dot: "jpg", "png", ..., "txt", and "bin" for Other.
QLatin1StringView ExtensionOf(ContentKind kind);

constexpr qsizetype SniffedBytes = 64 * 1024;
