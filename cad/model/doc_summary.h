#pragma once
// The drawing's summary information (title, subject, author, keywords,
// comments, revision, editing time and dates): a property set with one
// section of format FMTID_SummaryInformation, stored in the drawing's
// compound file as the stream "\005SummaryInformation".
//
// Texts are CP932 byte strings.  Times are FILETIMEs: 100-nanosecond units
// since 1601-01-01 UTC; the editing time (property 10) is a span in the
// same units.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compound_file.h"
#include "platform/property_set.h"

namespace tv {

class CDocSummaryProps : public cw::CPropertySet {
 public:
  // Property ids of the summary section.
  enum : std::uint32_t {
    PID_CODEPAGE = 1,
    PID_TITLE = 2,
    PID_SUBJECT = 3,
    PID_AUTHOR = 4,
    PID_KEYWORDS = 5,
    PID_COMMENTS = 6,
    PID_TEMPLATE = 7,
    PID_LASTAUTHOR = 8,
    PID_REVNUMBER = 9,
    PID_EDITTIME = 10,
    PID_LASTPRINTED = 11,
    PID_CREATE_DTM = 12,
    PID_LASTSAVE_DTM = 13,
    PID_PAGECOUNT = 14,
    PID_WORDCOUNT = 15,
    PID_CHARCOUNT = 16,
    PID_APPNAME = 18,
    PID_SECURITY = 0x80000002,
  };

  // The code page the texts are in (the program's ANSI code page).
  static constexpr int kCodePage = 932;
  // The OS version written into the set: Windows 6.2 (low word, minor in
  // the high byte) with the Win32 platform kind 2 in the high word.
  static constexpr std::uint32_t kOsVersion = 0x0206 + 0x20000;

  // Gives the current time as a FILETIME.
  using Clock = std::function<std::uint64_t()>;
  // The system clock as a FILETIME.
  static std::uint64_t FileTimeNow();

  // A new summary with the initial values (code page 932, empty texts,
  // revision "0", zero times and counts).
  CDocSummaryProps();

  // Replaces the clock (tests); an empty one restores the system clock.
  void SetClock(Clock clock);

  void SetTitle(std::string_view text) { SetText(PID_TITLE, text); }
  void SetSubject(std::string_view text) { SetText(PID_SUBJECT, text); }
  void SetAuthor(std::string_view text) { SetText(PID_AUTHOR, text); }
  void SetKeywords(std::string_view text) { SetText(PID_KEYWORDS, text); }
  void SetComments(std::string_view text) { SetText(PID_COMMENTS, text); }
  void SetLastAuthor(std::string_view text) { SetText(PID_LASTAUTHOR, text); }
  void SetAppName(std::string_view text) { SetText(PID_APPNAME, text); }

  std::string GetTitle() const { return GetText(PID_TITLE); }
  std::string GetSubject() const { return GetText(PID_SUBJECT); }
  std::string GetAuthor() const { return GetText(PID_AUTHOR); }
  std::string GetKeywords() const { return GetText(PID_KEYWORDS); }
  std::string GetComments() const { return GetText(PID_COMMENTS); }
  std::string GetLastAuthor() const { return GetText(PID_LASTAUTHOR); }
  std::string GetRevision() const { return GetText(PID_REVNUMBER); }

  void ClearTemplate() { SetText(PID_TEMPLATE, ""); }
  void SetPageCount(int count);
  void ClearWordCount();
  void ClearCharCount();
  void ClearSecurity();

  // Revision text + 1 (a text that is not a number counts as 0; the
  // revision stops at 4294967295).
  void IncrementRevision();

  // The edit start becomes now.
  void StartEditTime();
  // Property 10 += now - edit start.
  void AddEditTime();
  // (property 10 + now - edit start) in whole minutes m as "h : m" (no
  // running span before StartEditTime or when the clock went back).
  std::string GetEditTime() const;

  void RecordPrintDate();
  void RecordCreateDate();
  void RecordSaveDate();
  std::string GetPrintDate() const;
  std::string GetCreateDate() const;
  std::string GetSaveDate() const;

  // The date-time text of FILETIME property id in local time,
  // "YYYY/MM/DD H:MM:SS" (the date alone at exactly midnight); "" for an
  // absent or zero time or one outside the years 100-9999.  Returns whether
  // the text is not empty.
  bool FormatDate(std::uint32_t id, std::string* out) const;
  // The same text for a FILETIME value.
  static std::string FormatFileTime(std::uint64_t filetime);

  // Writes the set as the stream "\005SummaryInformation" of storage.  1, or
  // 0 when storage is null or a step fails.  The storage is committed by its
  // owner (CompoundWriter::Commit) once every stream is written.
  int WriteToStorage(cw::CompoundWriter* storage) const;
  // Reads the set from the stream "\005SummaryInformation" of storage.  1,
  // or 0 when storage is null, the stream is missing or malformed, or it has
  // no summary section; on 0 the summary is unchanged.  Texts stored in
  // UTF-16 or UTF-8 (code page 1200 or 65001) are converted to CP932.
  int ReadFromStorage(const cw::CompoundStorage* storage);

  std::uint64_t GetEditStart() const { return m_ftEditStart; }

 private:
  // Reads the set from the bytes of the summary stream (as ReadFromStorage).
  int ReadFromImage(const std::vector<std::uint8_t>& image);
  cw::CPropertySection& Section();
  const cw::CPropertySection* SectionOrNull() const;
  void SetText(std::uint32_t id, std::string_view text);
  std::string GetText(std::uint32_t id) const;
  std::uint64_t GetFileTime(std::uint32_t id) const;
  std::uint64_t Now() const;
  std::uint64_t RunningSpan(std::uint64_t now) const;

  std::uint64_t m_ftEditStart = 0;
  Clock m_clock;
};

}  // namespace tv
