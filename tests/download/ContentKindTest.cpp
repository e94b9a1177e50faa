// What a download with --ext auto names each file after: the kind told from a value's first bytes.
#include "QtPrinting.h"

#include "download/ContentKind.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Builds test values; a size of -1 copies the text up to its first NUL, so any literal with an
// embedded zero byte must pass its length.
QByteArray bytes(const char* text, qsizetype size = -1)
{
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

// A bitmap's file header and the size of the header after it: 40, as most writers make it.
QByteArray bitmap()
{
    // The 22 header bytes hold zeros and so need their length; 48 bytes of 0xff follow, so the
    // value runs past the header like a real image.
    return bytes("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0", 22) + QByteArray(48, '\xff');
}

TEST(ContentKindTest, TellsEachKindFromItsFirstBytes)
{
    struct Case {
        const char* name;
        QByteArray value;
        const char* extension;
    };
    // Puts a three-byte character across the end of the sniffed head: bytes 0 to SniffedBytes-2
    // are 'a', the character's first byte is the head's last, and its other two bytes lie beyond,
    // so only the head is cut, not the value.
    const QByteArray longText(SniffedBytes - 1, 'a');
    // Entries given as a bare literal stop at their first NUL: the GIF 89a value is only
    // "GIF89a\x01". The near-miss entries (RIFF but not WebP, "BMW", "<svgx/>", an svg inside
    // html) show that matching the first letters is not enough.
    const Case cases[] = {
        {"JPEG", bytes("\xff\xd8\xff\xe0\0\x10JFIF", 10), "jpg"},
        {"PNG", bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "png"},
        {"GIF 89a", "GIF89a\x01\0\x01\0", "gif"},
        {"GIF 87a", "GIF87a", "gif"},
        {"WebP", bytes("RIFF\x24\0\0\0WEBPVP8 ", 16), "webp"},
        {"a RIFF that is no WebP", bytes("RIFF\x24\0\0\0WAVEfmt ", 16), "bin"},
        {"TIFF, little-endian", bytes("II*\0\x08\0\0\0", 8), "tif"},
        {"TIFF, big-endian", bytes("MM\0*\0\0\0\x08", 8), "tif"},
        {"BMP", bitmap(), "bmp"},
        {"text that begins with BM", "BMW cars\n", "txt"},
        {"PDF", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "pdf"},
        {"ZIP", bytes("PK\x03\x04\x14\0\0\0", 8), "zip"},
        {"empty ZIP", bytes("PK\x05\x06\0\0\0\0", 8), "zip"},
        {"gzip", bytes("\x1f\x8b\x08\0\0\0\0\0", 8), "gz"},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg"},
        {"SVG after a BOM, declaration, comment and doctype",
         "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n"
         "<!DOCTYPE svg [<!ENTITY a \"<b>\">]>\n<svg>\n</svg>\n",
         "svg"},
        {"an element that only begins like svg", "<svgx/>", "txt"},
        {"HTML holding an SVG", "<html><svg></svg></html>", "txt"},
        {"ASCII with tab, CR and LF", "one\ttwo\r\nthree\n", "txt"},
        {"UTF-8 in several scripts", "été Ωμέγα данные 日本語 😀", "txt"},
        {"UTF-8 after a BOM", "\xef\xbb\xbfhello", "txt"},
        {"a NUL", bytes("text\0more", 9), "bin"},
        {"an escape", "text\x1b[2J", "bin"},
        {"a form feed", "page\fpage", "bin"},
        {"DEL", "text\x7f", "bin"},
        {"a C1 control in UTF-8", "text\xc2\x85", "bin"},
        {"an overlong encoding", "\xc0\xaf", "bin"},
        {"a surrogate", "\xed\xa0\x80", "bin"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "bin"},
        {"a lone continuation byte", "abc\x80", "bin"},
        {"Latin-1", "caf\xe9", "bin"},
        {"a value that ends inside a character", "abc\xe6\x97", "bin"},
        {"a head that ends inside a character, the value going on", longText + "\xe6\x97\xa5", "txt"},
        {"JPEG cut short", "\xff\xd8", "bin"},
        {"empty", QByteArray(), "bin"},
    };
    // Both sides are compared as QString so a mismatch prints as text; the streamed name tells
    // which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(QString(ExtensionOf(SniffContent(c.value))), QString::fromLatin1(c.extension)) << c.name;
}

} // namespace
