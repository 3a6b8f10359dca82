#pragma once
// Text of outside files: the encoding of a playlist found from its first bytes, and the
// "ANSI" code page of the players' older lists and tags, Windows-1251 (Cyrillic).
#include <QString>
#include <QtGlobal>

enum class TextEncoding { NotText, Ansi, Utf8, Utf16LE, Utf16BE };

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::NotText;
  qsizetype start = 0;  // where the text begins (after a byte-order mark)
};

// Decides how the bytes of a whole file are to be read:
// - "<?" (an XML declaration) → UTF-8 from the start; FF FE / FE FF → UTF-16 LE / BE after
//   the mark; EF BB BF → UTF-8 after the mark.
// - Otherwise the first min(size, 8192) bytes, less one, are examined (n bytes). Bytes that
//   are all 9, 10, 13 or ≥ 32 are text-like: with n > 7 they are UTF-8 when the strict UTF-8
//   check accepts at least one multi-byte sequence and reaches byte n, or when it stops only
//   because a valid sequence runs past the examined bytes. When the n bytes are all ASCII, the
//   whole file is checked: valid UTF-8 to its end with at least one multi-byte sequence is
//   UTF-8. Every other text-like case is ANSI.
// - Bytes that are not text-like and a file of even size may be UTF-16 without a mark: each
//   unit from the third on must be Cyrillic (high byte 04) or a text-like byte with a zero
//   high byte, in little-endian, else in big-endian order; the first four units then decide
//   the byte order again, and when they fit neither the file is not text.
// A size of 0 is not text.
DetectedEncoding DetectTextEncoding(const uchar* data, qsizetype size);

// Decodes the bytes as detected (a trailing odd byte of UTF-16 is dropped). NotText gives an
// empty string.
QString DecodeText(const uchar* data, qsizetype size, DetectedEncoding encoding);

// Windows-1251 to Unicode. The one unassigned byte, 98, becomes U+FFFD.
QString DecodeWindows1251(const uchar* data, qsizetype size);
// The Unicode character of one Windows-1251 byte.
char16_t Windows1251Char(uchar byte);

// 9, 10, 13 or at least 32.
inline bool IsTextLikeByte(uchar b) { return b == 9 || b == 10 || b == 13 || b >= 32; }
