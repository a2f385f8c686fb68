#pragma once
// Str: tokens, comparisons and byte-encoding tests of CP932 texts.

// Skips blanks and tabs and returns the start of the next token, or null
// when there is none.  The token ends at the next blank, tab or newline,
// which is overwritten by NUL.  *resume is set after a blank or tab, on the
// NUL of a newline, or on the terminating NUL (resume may be null).
char* StrNextToken(char* text, char** resume);

// 1 when a and b are byte-identical (two null texts are equal), else 0.
int StrEqual(const char* a, const char* b);

// 1 when a is a prefix of b (an empty or null a always matches), 0 on a
// mismatch or when b is null.
int StrIsPrefix(const char* a, const char* b);

// 1 when the text holds a CP932 lead byte (0x81-0x9F, 0xE0-0xFC), else 0.
int StrHasDoubleByte(const char* text);

// 1 when the text holds a single-byte katakana byte (0xA1-0xDF) or a CP932
// lead byte, else 0.
int StrHasKanaOrDoubleByte(const char* text);

// Results of StrDetectEncoding.
enum {
  STR_ENCODING_PLAIN = 0,
  STR_ENCODING_SJIS = 1,
  STR_ENCODING_EUC = 2,
  STR_ENCODING_JIS = 4,
  STR_ENCODING_UTF8 = 8,
};

// Guesses the byte encoding of a NUL-terminated text from its first
// decisive byte: 0 plain, 1 Shift-JIS, 2 EUC, 4 JIS, 8 UTF-8.
int StrDetectEncoding(const char* text);

// 1 when the n bytes after *lead are all UTF-8 continuation bytes
// (0x80-0xBF), else 0.  Stops at the first other byte, so it never reads
// past the terminating NUL.
int StrCheckUtf8Trail(const char* lead, int n);

// "mm", "cm", "m", "km" for 0-3; "" for any other index.
const char* GetUnitName(int index);

// The display names of the tool bars (CP932) for 0-5; "" for any other
// index.
const char* GetToolBarName(int index);
