#include "download/ContentKind.h"

#include <algorithm>
#include <array>

namespace {

quint32 littleEndian32(QByteArrayView head, qsizetype at)
{
    return quint32(quint8(head[at])) | quint32(quint8(head[at + 1])) << 8 | quint32(quint8(head[at + 2])) << 16 |
           quint32(quint8(head[at + 3])) << 24;
}

// "BM" alone opens plenty of text; the reserved bytes and the size of the header that follows are
// what a bitmap has and text has not.
bool isBitmap(QByteArrayView head)
{
    if (head.size() < 18 || !head.startsWith("BM") || littleEndian32(head, 6) != 0)
        return false;
    // The sizes of the headers that the versions of the format define.
    constexpr std::array<quint32, 7> headerSizes{12, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(headerSizes, littleEndian32(head, 14)) != headerSizes.end();
}

// The length of the UTF-8 sequence at `at` that encodes a character other than a control
// character (tab, CR and LF aside); 0 when there is none; -1 when the head ends inside it.
qsizetype textCharacter(QByteArrayView head, qsizetype at)
{
    const quint8 first = quint8(head[at]);
    if (first < 0x80)
        return (first >= 0x20 && first != 0x7F) || first == '\t' || first == '\n' || first == '\r' ? 1 : 0;
    qsizetype length = 0;
    quint32 code = 0, least = 0;
    if (first >= 0xC2 && first <= 0xDF)
        length = 2, code = first & 0x1F, least = 0x80;
    else if (first >= 0xE0 && first <= 0xEF)
        length = 3, code = first & 0x0F, least = 0x800;
    else if (first >= 0xF0 && first <= 0xF4)
        length = 4, code = first & 0x07, least = 0x10000;
    else
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (at + i >= head.size())
            return -1;
        const quint8 next = quint8(head[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    const bool overlong = code < least, surrogate = code >= 0xD800 && code <= 0xDFFF, c1 = code >= 0x80 && code < 0xA0;
    return overlong || surrogate || c1 || code > 0x10FFFF ? 0 : length;
}

// The head of the value is text; when the value goes on past the head, the head may end inside a
// character.
bool isText(QByteArrayView head, bool cut)
{
    for (qsizetype at = 0; at < head.size();) {
        const qsizetype length = textCharacter(head, at);
        if (length == 0 || (length < 0 && !cut))
            return false;
        if (length < 0)
            return true;
        at += length;
    }
    return !head.isEmpty();
}

// A doctype whose declarations in [...] hold ">" of their own.
bool hasInternalSubset(QByteArrayView doctype)
{
    const qsizetype bracket = doctype.indexOf('[');
    return bracket >= 0 && bracket < doctype.indexOf('>');
}

// Text whose first element, past the XML declaration, comments, a doctype and blanks, is <svg>.
bool isSvg(QByteArrayView text)
{
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto skipPast = [&](QByteArrayView end) {
        const qsizetype found = text.indexOf(end, at);
        at = found < 0 ? text.size() : found + end.size();
    };
    while (at < text.size()) {
        const QByteArrayView rest = text.sliced(at);
        if (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n')
            ++at;
        else if (rest.startsWith("<?"))
            skipPast("?>");
        else if (rest.startsWith("<!--"))
            skipPast("-->");
        else if (rest.startsWith("<!DOCTYPE") || rest.startsWith("<!doctype"))
            skipPast(hasInternalSubset(rest) ? "]>" : ">");
        else
            return rest.size() > 4 && rest.startsWith("<svg") && QByteArrayView(" \t\r\n>/").contains(rest[4]);
    }
    return false;
}

} // namespace

ContentKind SniffContent(QByteArrayView value)
{
    const QByteArrayView head = value.first(std::min(value.size(), SniffedBytes));
    if (head.startsWith("\xFF\xD8\xFF"))
        return ContentKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return ContentKind::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return ContentKind::Gif;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP")
        return ContentKind::WebP;
    if (head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4)) ||
        head.startsWith(QByteArrayView("II+\0", 4)) || head.startsWith(QByteArrayView("MM\0+", 4)))
        return ContentKind::Tiff;
    if (isBitmap(head))
        return ContentKind::Bmp;
    if (head.startsWith("%PDF-"))
        return ContentKind::Pdf;
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06") || head.startsWith("PK\x07\x08"))
        return ContentKind::Zip;
    if (head.startsWith("\x1F\x8B\x08"))
        return ContentKind::Gzip;
    if (!isText(head, value.size() > head.size()))
        return ContentKind::Other;
    return isSvg(head) ? ContentKind::Svg : ContentKind::Text;
}

QLatin1StringView ExtensionOf(ContentKind kind)
{
    static constexpr std::array<QLatin1StringView, 12> extensions{
        QLatin1StringView("jpg"), QLatin1StringView("png"), QLatin1StringView("gif"), QLatin1StringView("webp"),
        QLatin1StringView("tif"), QLatin1StringView("bmp"), QLatin1StringView("pdf"), QLatin1StringView("zip"),
        QLatin1StringView("gz"),  QLatin1StringView("svg"), QLatin1StringView("txt"), QLatin1StringView("bin"),
    };
    return extensions[size_t(kind)];
}
