#pragma once
// Locale-independent number printing and parsing.
//
// Every number the programs print or read goes through these functions.  The
// results are those of printf / strtod / sscanf in the "C" locale, whatever
// the process locale is (Qt sets it from the environment, so a German or
// Japanese desktop would otherwise print "1,5" and stop parsing at '.').

#include <cstddef>
#include <string>

// printf("%.*g", prec, v): a negative precision means the default 6, 0 means 1.
// Writes at most size bytes including the terminating NUL (nothing when size
// is 0) and returns the length of the complete text, as snprintf does.
int NumFormatG(char* buf, size_t size, double v, int prec = 6);

// printf("%.*f", prec, v): a negative precision means the default 6.
// Precisions above 400 are treated as 400.  Same buffer rules as NumFormatG.
int NumFormatFixed(char* buf, size_t size, double v, int prec);

// The same texts as std::string.
std::string NumToStringG(double v, int prec = 6);
std::string NumToStringFixed(double v, int prec);

// strtod in the C locale: skips leading white space (' ', \t, \n, \v, \f,
// \r), then reads the longest prefix of the form [+-] (decimal with optional
// exponent | 0x hexadecimal with optional p exponent | inf | infinity | nan |
// nan(chars)).  *end (when end is not null) receives the first byte after it,
// or text itself when nothing was read.  Out of range: +-HUGE_VAL on
// overflow, 0 on underflow.  A null text gives 0.
double NumStrtod(const char* text, const char** end);

// atof in the C locale: NumStrtod without the end pointer (0 for no number).
double NumAtof(const char* text);

// sscanf(text, "%lf", out) in the C locale: 1 and *out when a number was
// read, 0 when the first non-blank byte starts no number (out unchanged),
// -1 (EOF) when the text is empty or blank.  As in glibc, "0x" followed by
// neither a hex digit nor '.', and "inf" followed by an incomplete "inity",
// are no number.  A null text gives -1.
int NumScanDouble(const char* text, double* out);

// atoi without its undefined behaviour: skips white space, reads an optional
// sign and decimal digits; values beyond the int range are clamped to
// INT_MIN / INT_MAX.  0 when there is no number or the text is null.
int NumAtoi(const char* text);
