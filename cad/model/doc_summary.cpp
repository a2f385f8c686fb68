/*
 * Keeps a drawing's summary information as an OLE property set: title and author texts, revision
 * number, dates, counts and total editing time. Setters write into the summary section, while
 * getters read it and fall back to an empty text or 0 when a property is absent or has another
 * type. Times are FILETIME values taken from a clock that can be replaced. Editing time builds up
 * between StartEditTime and AddEditTime. Reading a stored image replaces the properties as a whole
 * and brings Unicode code pages to CP932.
 */
#include "cad/model/doc_summary.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/cp932.h"

namespace tv {

namespace {

// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;
// FILETIME counts steps of 100 nanoseconds, ten million to the second.
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;
constexpr std::uint64_t kTicksPerMinute = 60 * kTicksPerSecond;

// Reads the bytes as little-endian UTF-16; an odd byte at the end is dropped.
std::string Utf16BytesToUtf8(std::string_view bytes) {
  std::string out;
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<unsigned char>(bytes[i]) |
                    (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8));
  std::u16string w(units.begin(), units.end());
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::uint32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
        w[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hex. The
      // second unit is then skipped. A surrogate without its partner becomes U+FFFD below, as it
      // has no valid UTF-8 form.
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // From here on the code point is split into six-bit groups behind a length marker; U+00E9
      // becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string U16ToUtf8(const std::u16string& w) {
  std::string bytes;
  for (char16_t c : w) {
    // Low byte first, the order Utf16BytesToUtf8 expects.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return Utf16BytesToUtf8(bytes);
}

}  // namespace

std::uint64_t CDocSummaryProps::FileTimeNow() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
          since_epoch)
          .count();
  return kUnixEpochFileTime + static_cast<std::uint64_t>(ticks);
}

CDocSummaryProps::CDocSummaryProps() {
  m_wFormat = 0;
  m_dwOsVersion = kOsVersion;
  m_clsid = cw::kFmtidSummaryInformation;
  cw::CPropertySection& s = AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(PID_CODEPAGE, cw::VT_I2, kCodePage);
  for (std::uint32_t id : {PID_TITLE, PID_SUBJECT, PID_AUTHOR, PID_KEYWORDS, PID_COMMENTS})
    s.SetText(id, "");
  s.SetText(PID_TEMPLATE, "");
  s.SetText(PID_LASTAUTHOR, "");
  // The revision starts at 0, so the first IncrementRevision makes it 1. The zero dates below mean
  // not yet recorded, and FormatFileTime shows them as empty.
  s.SetText(PID_REVNUMBER, "0");
  s.SetFileTime(PID_EDITTIME, 0);
  s.SetFileTime(PID_LASTPRINTED, 0);
  s.SetFileTime(PID_LASTSAVE_DTM, 0);
  s.SetFileTime(PID_CREATE_DTM, 0);
  s.SetInt(PID_PAGECOUNT, cw::VT_I4, 0);
  s.SetInt(PID_WORDCOUNT, cw::VT_I4, 0);
  s.SetInt(PID_CHARCOUNT, cw::VT_I4, 0);
  s.SetText(PID_APPNAME, "");
  s.SetInt(PID_SECURITY, cw::VT_I4, 0);
}

void CDocSummaryProps::SetClock(Clock clock) { m_clock = std::move(clock); }

// An empty clock falls back to the system time.
std::uint64_t CDocSummaryProps::Now() const { return m_clock ? m_clock() : FileTimeNow(); }

cw::CPropertySection& CDocSummaryProps::Section() {
  return AddSection(cw::kFmtidSummaryInformation);
}

const cw::CPropertySection* CDocSummaryProps::SectionOrNull() const {
  return GetSection(cw::kFmtidSummaryInformation);
}

void CDocSummaryProps::SetText(std::uint32_t id, std::string_view text) {
  Section().SetText(id, text);
}

std::string CDocSummaryProps::GetText(std::uint32_t id) const {
  const cw::CPropertySection* s = SectionOrNull();
  const cw::CProperty* p = s ? s->Get(id) : nullptr;
  if (!p) return {};
  if (p->type == cw::VT_LPSTR) return p->text;
  // Wide texts are converted on the way out, so callers get CP932 for either string type.
  if (p->type == cw::VT_LPWSTR) return cw::Utf8ToCp932(U16ToUtf8(p->wtext));
  return {};
}

std::uint64_t CDocSummaryProps::GetFileTime(std::uint32_t id) const {
  const cw::CPropertySection* s = SectionOrNull();
  const cw::CProperty* p = s ? s->Get(id) : nullptr;
  return p && p->type == cw::VT_FILETIME ? p->filetime() : 0;
}

void CDocSummaryProps::SetPageCount(int count) {
  Section().SetInt(PID_PAGECOUNT, cw::VT_I4, count);
}
void CDocSummaryProps::ClearWordCount() { Section().SetInt(PID_WORDCOUNT, cw::VT_I4, 0); }
void CDocSummaryProps::ClearCharCount() { Section().SetInt(PID_CHARCOUNT, cw::VT_I4, 0); }
void CDocSummaryProps::ClearSecurity() { Section().SetInt(PID_SECURITY, cw::VT_I4, 0); }

void CDocSummaryProps::IncrementRevision() {
  // Parses leniently: blanks and one plus sign are skipped, then digits are read up to the first
  // other character. "12a" becomes 13, and a text without a leading number becomes 1.
  const std::string text = GetRevision();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  if (i < text.size() && text[i] == '+') ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Capping inside the loop keeps the product within 64 bits however long the text is. At
    // 4294967295 the revision stops rising.
    if (value > 0xFFFFFFFFULL) value = 0xFFFFFFFFULL;
  }
  if (value < 0xFFFFFFFFULL) ++value;
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  SetText(PID_REVNUMBER, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void CDocSummaryProps::StartEditTime() { m_ftEditStart = Now(); }

void CDocSummaryProps::AddEditTime() {
  // The clock is read once, so the span that is added ends exactly where the next one begins.
  // Without a prior StartEditTime nothing is added, but timing starts here.
  const std::uint64_t now = Now();
  const std::uint64_t span = RunningSpan(now);
  Section().SetFileTime(PID_EDITTIME, GetFileTime(PID_EDITTIME) + span);
  // The span is counted once: the next one starts here.
  m_ftEditStart = now;
}

std::uint64_t CDocSummaryProps::RunningSpan(std::uint64_t now) const {
  // Before StartEditTime no edit is running.
  return m_ftEditStart != 0 && now > m_ftEditStart ? now - m_ftEditStart : 0;
}

std::string CDocSummaryProps::GetEditTime() const {
  // Adds the running span for display without storing it. A total of 125 minutes reads "2 : 5";
  // the minutes are not padded.
  const std::uint64_t span = RunningSpan(Now());
  const std::uint64_t minutes = (GetFileTime(PID_EDITTIME) + span) / kTicksPerMinute;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%llu : %llu", static_cast<unsigned long long>(minutes / 60),
                static_cast<unsigned long long>(minutes % 60));
  return buf;
}

void CDocSummaryProps::RecordPrintDate() { Section().SetFileTime(PID_LASTPRINTED, Now()); }
void CDocSummaryProps::RecordCreateDate() { Section().SetFileTime(PID_CREATE_DTM, Now()); }
void CDocSummaryProps::RecordSaveDate() { Section().SetFileTime(PID_LASTSAVE_DTM, Now()); }

std::string CDocSummaryProps::GetPrintDate() const {
  std::string s;
  FormatDate(PID_LASTPRINTED, &s);
  return s;
}

std::string CDocSummaryProps::GetCreateDate() const {
  std::string s;
  FormatDate(PID_CREATE_DTM, &s);
  return s;
}

std::string CDocSummaryProps::GetSaveDate() const {
  std::string s;
  FormatDate(PID_LASTSAVE_DTM, &s);
  return s;
}

std::string CDocSummaryProps::FormatFileTime(std::uint64_t filetime) {
  if (filetime == 0) return {};
  // Both values are cut to whole seconds before subtracting, and the signed result lets dates
  // before 1970 come out negative.
  const std::int64_t seconds = (static_cast<std::int64_t>(filetime / kTicksPerSecond)) -
                               static_cast<std::int64_t>(kUnixEpochFileTime / kTicksPerSecond);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  const int year = tm.tm_year + 1900;
  if (year < 100 || year > 9999) return {};
  char buf[64];
  // A time of exactly local midnight is shown as the date alone.
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0)
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year, tm.tm_mon + 1, tm.tm_mday);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", year, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool CDocSummaryProps::FormatDate(std::uint32_t id, std::string* out) const {
  *out = FormatFileTime(GetFileTime(id));
  return !out->empty();
}

int CDocSummaryProps::ReadFromImage(const std::vector<std::uint8_t>& image) {
  // Works on a local set, so a stream that cannot be read or lacks the section returns 0 and
  // leaves the present properties alone.
  cw::CPropertySet set;
  if (!set.ReadFromStream(image)) return 0;
  cw::CPropertySection* section = set.GetSection(cw::kFmtidSummaryInformation);
  if (!section) return 0;
  // Texts become CP932 whatever code page they were stored in.
  const int code_page = section->GetCodePage();
  if (code_page == cw::kCodePageUtf16 || code_page == cw::kCodePageUtf8) {
    // The loop runs over a copy of the list, because Set changes the section while it goes on.
    // Only VT_LPSTR texts depend on the code page; wide ones are left for GetText.
    std::vector<cw::CProperty> props = section->GetProperties();
    for (cw::CProperty& p : props) {
      if (p.type != cw::VT_LPSTR) continue;
      p.text = cw::Utf8ToCp932(code_page == cw::kCodePageUtf16 ? Utf16BytesToUtf8(p.text) : p.text);
      section->Set(p);
    }
    // The code page entry has to change along with the texts, or the converted bytes would be read
    // under the old encoding.
    section->SetInt(PID_CODEPAGE, cw::VT_I2, kCodePage);
  }
  // Only the property set base is replaced; the clock and the start of the running edit stay.
  static_cast<cw::CPropertySet&>(*this) = std::move(set);
  return 1;
}

}  // namespace tv
