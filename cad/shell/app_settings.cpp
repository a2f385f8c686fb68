/*
 * Loads the program's settings from a profile into one AppSettings value and writes them back
 * group by group. LoadSaveSettings is the entry: type 0 runs LoadAll, and other types go to
 * SaveGroup, which writes the keys of that group. LoadEarlySettings reads keys that LoadAll leaves
 * alone, so both must have run before the groups are saved. Values travel as text, through
 * FieldScan and the Format and Join helpers, or as little-endian blocks, and Io wraps both forms.
 * The folder and text histories, the recent-list commands and the display form of paths build on
 * the same loaded state.
 */
#include "cad/shell/app_settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>
#include <pwd.h>
#include <unistd.h>

#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/shell/fs_paths.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace fs = std::filesystem;

namespace tv {

// The colours of pens 0-15 when the profile has no "Color16" block. The constructor and LoadAll
// both start from this table, and the print colours follow from it when they are not stored
// either.
const std::array<std::uint32_t, 16> kDefaultDrawingColors = {
    0xCCCCCC, 0x00FFFF, 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF00FF, 0xFF0000, 0xFFFF00,
    0x009999, 0x009900, 0x999999, 0x000099, 0x990099, 0x990000, 0x999900, 0xFF9900,
};

// The command tree's groups, in order, for a profile that stores none. LoadAll copies them into
// the first 23 slots of a table already filled with 0, and a 0 ends the list.
const std::array<int, 23> kDefaultTreeGroups = {174, 175, 176, 179, 144, 153, 177, 182, 178, 181, 171, 180,
                                                157, 267, 161, 170, 169, 166, 167, 156, 154, 172, 139};

namespace {

// Folder lists use the keys #0 to #9. The reader, the writer and the code that adds a folder share
// this limit, so a list never holds an entry that could not be stored.
constexpr int kFolderListMax = 10;
// The limit of the stored texts "Word" and "DimText", keys #0 to #19.
constexpr int kTextListMax = 20;
// Counted in CP932 bytes, not characters: a caption of two-byte characters holds at most 40 of
// them.
constexpr size_t kMenuCaptionMax = 80;

// The default print line types: count, then the lengths.
const double kLineTypeDefaults[15][11] = {
    {0},
    {2, 1, -1},
    {2, 2, -1},
    {2, 6, -1},
    {4, 40, -1, 1, -1},
    {4, 60, -1, 1, -1},
    {6, 40, -1, 1, -1, 1, -1},
    {6, 60, -1, 1, -1, 1, -1},
    {4, 20, -1, 1, -1},
    {6, 20, -1, 1, -1, 1, -1},
    {6, 20, -1, 20, -1, 1, -1},
    {8, 20, -1, 20, -1, 1, -1, 1, -1},
    {8, 60, -1, 1, -1, 1, -1, 1, -1},
    {8, 20, -1, 1, -1, 1, -1, 1, -1},
    {10, 20, -1, 20, -1, 1, -1, 1, -1, 1, -1},
};

// The nine hatch patterns: name, two small numbers, default "Hat#%d" text.
const char* const kHatchRows[9] = {
    "平行線 1 0 10,0", "垂直線 1 0 10,0", "斜線 1 0 10,0",  "格子 2 0 10,10", "横ﾚﾝｶﾞ 2 1 10,20",
    "縦ﾚﾝｶﾞ 2 1 10,20", "RC 2 0 10,0.5",   "ALC 2 0 10,0.5", "網かけ 1 0 0,0",
};

// Builds a numbered profile key by cutting the last two characters and appending the number:
// "tvd#%d" with 3 gives "tvd#3". The format must therefore end in "%d"; nothing else in it is
// interpreted, and no printf function sees it.
std::string Numbered(const char* format, int n)
{
    // The formats are "<name>#%d".
    std::string f = format;
    return f.substr(0, f.size() - 2) + std::to_string(n);
}

// ---- text fields, scanned like the C library's "%d", "%lf", "%lx" --------

class FieldScan {
public:
    // Holds only a view, so the scanned text must outlive the scanner. Callers that scan more than
    // one field keep the string in a local variable for this reason.
    explicit FieldScan(std::string_view s) : s_(s) {}

    // Reads one decimal number and moves past it, leaving what follows for the next field: "12
    // abc" gives 12 and leaves " abc". On a failure the output keeps its value, which lets callers
    // preload a default.
    bool Int(int& out)
    {
        if (failed_ || !SkipBlanks())
            return Fail();
        const char* b = s_.data();
        const char* e = b + s_.size();
        // std::from_chars takes no leading '+', so it is stepped over here. "+-5" would then be
        // read as -5, and the test of b[1] below rejects it. For a lone "+" the conversion has
        // already failed, so b[1] is not looked at.
        bool plus = *b == '+';
        long long v = 0;
        auto [p, ec] = std::from_chars(b + (plus ? 1 : 0), e, v);
        // The number is read as 64 bits and then checked against the 32-bit range, so 3000000000
        // is a failed field rather than a wrapped value.
        if (ec != std::errc() || v < INT32_MIN || v > INT32_MAX || (plus && b[1] == '-'))
            return Fail();
        out = static_cast<int>(v);
        s_.remove_prefix(static_cast<size_t>(p - b));
        return true;
    }

    // Same rules as Int, for a real number. std::from_chars ignores the locale, so the decimal
    // point is '.' whatever the user's language, and scanning "0.5,3" stops at the comma, which
    // Lit can then consume.
    bool Real(double& out)
    {
        if (failed_ || !SkipBlanks())
            return Fail();
        const char* b = s_.data();
        const char* e = b + s_.size();
        bool plus = *b == '+';
        double v = 0;
        auto [p, ec] = std::from_chars(b + (plus ? 1 : 0), e, v);
        if (ec != std::errc() || (plus && b[1] == '-'))
            return Fail();
        out = v;
        s_.remove_prefix(static_cast<size_t>(p - b));
        return true;
    }

    // Reads up to 32 bits of hexadecimal, with or without "0x": "ff" and "0xff" both give 255.
    // There is no sign, and a value above ffffffff fails and leaves the output as it was.
    bool Hex(std::uint32_t& out)
    {
        if (failed_ || !SkipBlanks())
            return Fail();
        std::string_view t = s_;
        // The prefix is dropped only when something follows it. It is removed from the copy t, and
        // the length consumed is measured from s_ below, so the prefix counts as read too.
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
            t.remove_prefix(2);
        unsigned long long v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
        if (ec != std::errc() || v > 0xFFFFFFFFull)
            return Fail();
        out = static_cast<std::uint32_t>(v);
        s_.remove_prefix(static_cast<size_t>(p - s_.data()));
        return true;
    }

    // A literal character of the format (no blanks skipped before it).
    bool Lit(char c)
    {
        if (failed_ || s_.empty() || s_.front() != c)
            return Fail();
        s_.remove_prefix(1);
        return true;
    }

    // The text after the last field that was read, with its leading blanks still in place; callers
    // strip those themselves.
    std::string_view Rest() const { return s_; }

private:
    // Returns false when only blanks are left. The readers depend on this: they look at the first
    // character right after it, which must exist.
    bool SkipBlanks()
    {
        while (!s_.empty() && (s_.front() == ' ' || s_.front() == '\t' || s_.front() == '\n' ||
                               s_.front() == '\r' || s_.front() == '\v' || s_.front() == '\f'))
            s_.remove_prefix(1);
        return !s_.empty();
    }
    // A failure is final for this scanner: each later read fails at once and leaves its output
    // alone. That is why the reads can be chained with && or in a loop without a check in between.
    bool Fail()
    {
        failed_ = true;
        return false;
    }
    std::string_view s_;
    bool failed_ = false;
};

// Six significant digits, as "%g" prints them: 0.5 becomes "0.5" and 1234567 becomes
// "1.23457e+06". A real kept as text thus loses the digits beyond the sixth, while the binary
// blocks written through PutF64 keep the exact value.
std::string FormatReal(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

// Lower-case digits without a prefix or leading zeros, the form of the default texts passed to
// Io::Color: 0x800000 becomes "800000".
std::string FormatHex(std::uint32_t v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    return std::string(buf, r.ptr);
}

// Joins with single blanks, the form that Io::Ints scans: {1, 2, 3} becomes "1 2 3". No blank is
// left at the end, and n = 0 gives an empty string.
template <class T>
std::string JoinInts(const T* v, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            out += ' ';
        out += std::to_string(v[i]);
    }
    return out;
}

// The separator must match what the reader expects. Io::Reals needs blanks; the hatch patterns are
// joined with ',' because LoadHatchPatterns asks for a literal comma.
std::string JoinReals(const double* v, size_t n, char sep = ' ')
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            out += sep;
        out += FormatReal(v[i]);
    }
    return out;
}

// ---- little-endian images of the binary blocks ----------------------------

void PutU32(std::vector<uint8_t>& out, std::uint32_t v)
{
    // Lowest byte first by shifting, so the stored block does not depend on the machine's byte
    // order: 0x00000102 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Reverse of PutU32; p must have four readable bytes. The top byte is widened to unsigned before
// its shift, since shifting it as an int could reach the sign bit.
std::uint32_t GetU32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Stores the bit pattern of the double, so a value comes back through GetF64 exactly. memcpy is
// the defined way to view those bits as an integer.
void PutF64(std::vector<uint8_t>& out, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
double GetF64(const uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Keeps a profile and reads/writes values in their text forms.
class Io {
public:
    explicit Io(cw::Profile& p) : p_(p) {}

    int I(const char* sec, const char* key, int def) { return p_.GetInt(sec, key, def); }
    void WI(const char* sec, const char* key, int v) { p_.WriteInt(sec, key, v); }

    std::string S(const char* sec, const std::string& key, std::string_view def = {})
    {
        return p_.GetString(sec, key, def);
    }
    void WS(const char* sec, const std::string& key, std::string_view v) { p_.WriteString(sec, key, v); }

    // One real read like strtod: 0 when the text is no number.
    double R(const char* sec, const char* key, const char* def)
    {
        // The default is given as text and passes through the same scan as a stored value. The
        // string from S lives until the end of the full expression, long enough for the scanner's
        // view of it.
        double v = 0;
        FieldScan(S(sec, key, def)).Real(v);
        return v;
    }
    void WR(const char* sec, const char* key, double v) { WS(sec, key, FormatReal(v)); }

    // Blank-separated fields; fields that do not scan keep their values.
    void Ints(const char* sec, const char* key, const char* def, int* out, size_t n)
    {
        // The text needs a name because the scanner only views it. The loop does its work in the
        // condition and ends at the first field that fails: with n = 5, the text "5 7" sets the
        // first two numbers and leaves the other three.
        std::string text = S(sec, key, def);
        FieldScan f(text);
        for (size_t i = 0; i < n && f.Int(out[i]); ++i) {
        }
    }
    void WInts(const char* sec, const char* key, const int* v, size_t n) { WS(sec, key, JoinInts(v, n)); }
    void Reals(const char* sec, const char* key, const char* def, double* out, size_t n)
    {
        std::string text = S(sec, key, def);
        FieldScan f(text);
        for (size_t i = 0; i < n && f.Real(out[i]); ++i) {
        }
    }
    void WReals(const char* sec, const char* key, const double* v, size_t n) { WS(sec, key, JoinReals(v, n)); }

    // Text that is no hexadecimal number leaves the colour as the caller had it; the default text
    // is not tried a second time.
    void Color(const char* sec, const std::string& key, const char* def, std::uint32_t& out)
    {
        std::string text = S(sec, key, def);
        FieldScan(text).Hex(out);
    }
    void WColor(const char* sec, const std::string& key, std::uint32_t v) { WS(sec, key, FormatHex(v)); }

    // Exact-size blocks.
    template <size_t N>
    void U32s(const char* sec, const char* key, std::array<std::uint32_t, N>& out)
    {
        // Reads into a scratch buffer, so the array is either replaced as a whole or left
        // untouched when GetBinary returns false. Callers therefore put their defaults into the
        // array first and then call this.
        std::vector<uint8_t> b(N * 4);
        if (p_.GetBinary(sec, key, b.data(), b.size()))
            for (size_t i = 0; i < N; ++i)
                out[i] = GetU32(&b[i * 4]);
    }
    template <size_t N>
    void I32s(const char* sec, const char* key, std::array<std::int32_t, N>& out)
    {
        // As U32s, with each word taken as signed: a stored ff ff ff ff becomes -1.
        std::vector<uint8_t> b(N * 4);
        if (p_.GetBinary(sec, key, b.data(), b.size()))
            for (size_t i = 0; i < N; ++i)
                out[i] = static_cast<std::int32_t>(GetU32(&b[i * 4]));
    }
    template <size_t N>
    void F64s(const char* sec, const char* key, std::array<double, N>& out)
    {
        // As U32s with eight bytes for each number, so the block has N * 8 bytes.
        std::vector<uint8_t> b(N * 8);
        if (p_.GetBinary(sec, key, b.data(), b.size()))
            for (size_t i = 0; i < N; ++i)
                out[i] = GetF64(&b[i * 8]);
    }
    template <class T, size_t N>
    void WU32s(const char* sec, const char* key, const std::array<T, N>& v)
    {
        // Serves signed and unsigned arrays alike: the cast keeps the 32 bits, and U32s or I32s
        // gives them their type again on reading.
        std::vector<uint8_t> b;
        for (T x : v)
            PutU32(b, static_cast<std::uint32_t>(x));
        p_.WriteBinary(sec, key, b.data(), b.size());
    }
    template <size_t N>
    void WF64s(const char* sec, const char* key, const std::array<double, N>& v)
    {
        std::vector<uint8_t> b;
        for (double x : v)
            PutF64(b, x);
        p_.WriteBinary(sec, key, b.data(), b.size());
    }
    template <size_t N>
    void Bytes(const char* sec, const char* key, std::array<std::uint8_t, N>& out)
    {
        // The scratch array starts uninitialised and is copied only after a successful read, so
        // its starting contents never reach the settings.
        std::array<std::uint8_t, N> b;
        if (p_.GetBinary(sec, key, b.data(), N))
            out = b;
    }
    template <size_t N>
    void WBytes(const char* sec, const char* key, const std::array<std::uint8_t, N>& v)
    {
        p_.WriteBinary(sec, key, v.data(), N);
    }

    cw::Profile& p_;
};

// Spreads the table into the records. Column 0 of a row is the count and the lengths start at
// column 1: row 4, {4, 40, -1, 1, -1}, gives count 4 and lengths 40, -1, 1, -1. Each record is
// cleared first, so the lengths beyond its count are 0.
void DefaultLineTypes(std::array<tagLINETYPE, 15>& types)
{
    for (size_t t = 0; t < 15; ++t) {
        types[t] = tagLINETYPE{};
        types[t].count = static_cast<std::int32_t>(kLineTypeDefaults[t][0]);
        for (int i = 0; i < types[t].count; ++i)
            types[t].lengths[i] = kLineTypeDefaults[t][i + 1];
    }
}

// "%d %s": the command id, then the caption (rest of the value, at most 80
// bytes, cut on a character boundary).
void ParseMenuEntry(const std::string& textCp932, CustomMenuEntry& e)
{
    // Without a leading number the entry keeps the command and caption it had. " 123  Abc " gives
    // command 123 and caption "Abc"; "0" gives command 0 and an empty caption.
    FieldScan f(textCp932);
    int cmd = 0;
    if (!f.Int(cmd))
        return;
    e.command = cmd;
    std::string_view rest = f.Rest();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    // Trimming byte by byte from the end is sound in CP932, because the second byte of a two-byte
    // character is never a blank or a tab.
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    e.caption = cw::MbTruncate(rest, kMenuCaptionMax);
}

// "%d %s"; an entry without caption is the command alone (it reads back
// the same and keeps the value free of a trailing blank).
std::string FormatMenuEntry(const CustomMenuEntry& e)
{
    if (e.caption.empty())
        return std::to_string(e.command);
    return std::to_string(e.command) + " " + e.caption;
}

}  // namespace

// ---------------------------------------------------------------------------

AppSettings::AppSettings()
{
    // The values that hold before a profile is read. LoadAll reads Color_Extend and Line_Types
    // without setting a default of its own, so what is set here remains when those blocks are not
    // stored.
    displays.Color16 = kDefaultDrawingColors;
    displays.Color_Extend.fill(0xFFFFFFFFu);
    displays.Custom_Color.fill(0xFFFFFFu);
    prints.Color = kDefaultDrawingColors;
    DefaultLineTypes(prints.Line_Types);
    // Index 3 is also the default of "Wide_Base" in LoadAll, so a fresh object and an empty
    // profile pick the print width from the same entry of Line_Wide.
    prints.Wide_Color.fill(prints.Line_Wide[3]);
}

// The local date, with month and day padded to two digits. LoadAll only compares it for equality
// with the stored text to detect the first start of a day, so changing the format makes the next
// start count as a new day.
std::string SettingsHost::Today()
{
    std::time_t now = Now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
    return buf;
}

std::time_t SettingsHost::Now() { return std::time(nullptr); }

// Changes the working directory of the whole process. With the error code overload a folder that
// cannot be entered raises no exception, and the directory stays as it was.
void SettingsHost::SetCurrentFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    fs::current_path(folder, ec);
}

// Asks for the login name first, which can fail when the process has no terminal, and then looks
// up the real user id in the password database. If both fail the name is empty. res->pw_name
// points into pwbuf, so it is copied into the returned string before the buffer goes away.
std::string SettingsHost::UserName()
{
    char buf[256];
    if (::getlogin_r(buf, sizeof buf) == 0)
        return buf;
    struct passwd pw {};
    struct passwd* res = nullptr;
    char pwbuf[4096];
    if (::getpwuid_r(::getuid(), &pw, pwbuf, sizeof pwbuf, &res) == 0 && res)
        return res->pw_name;
    return {};
}

std::string SettingsHost::LoadResourceString(int id)
{
    (void)id;
    return {};
}

// Gives pairs of path and label for shortening paths. DisplayPath takes the first folder that
// matches, so the profile folder, which can contain the others, comes last. A folder without a
// path keeps its place with an empty label, and the path functions pass over it.
std::vector<std::pair<std::string, std::string>> SettingsHost::SpecialFolders()
{
    std::vector<std::pair<std::string, std::string>> out;
    const SpecialFolder order[] = {SpecialFolder::LocalAppData, SpecialFolder::Documents,
                                   SpecialFolder::Desktop, SpecialFolder::Profile};
    for (SpecialFolder f : order) {
        std::string path = FsSpecialFolderPath(f);
        std::string label;
        if (!path.empty())
            label = f == SpecialFolder::LocalAppData ? "LOCAL_APPDATA" : FsFileNameOf(path);
        out.emplace_back(path, label);
    }
    return out;
}

// ---------------------------------------------------------------------------

DrawAppSettings::DrawAppSettings(cw::Profile& profile, SettingsHost& host)
    : recent(profile), profile_(profile), host_(host)
{
}

// Reads the pane sizes, the file-opening options and the background colour by itself. LoadAll does
// not read these keys, yet SaveGroup writes them, for example Back_Color in group 3 and
// Recent_File in group 25. Saving without this call would store the values the object was built
// with.
void DrawAppSettings::LoadEarlySettings()
{
    Io io(profile_);
    AppSettings& v = values;
    v.settings.TreeLR = io.I("Settings", "TreeLR", 1);
    v.settings.TreeWidth = io.I("Settings", "TreeWidth", 180);
    v.settings.KeyHeight = io.I("Settings", "KeyHeight", 140);
    // Preloaded with the present values, so a stored text with only one number changes the state
    // and keeps the index.
    int tab[2] = {v.settings.treeTabState, v.settings.treeTabIndex};
    io.Ints("Settings", "TreeTab", "0 0", tab, 2);
    v.settings.treeTabState = tab[0];
    v.settings.treeTabIndex = tab[1];
    windowVisible = true;
    keyPlanPaneState = 0;

    v.papers.Open_Last = io.I("Papers", "Open_Last", 0);
    v.papers.Last_File = io.S("Papers", "Last_File");
    v.papers.Recent_File = io.I("Papers", "Recent_File", 8);
    v.papers.ShellNew = io.I("Papers", "ShellNew", 0);

    io.Color("Displays", "Back_Color", "0", v.displays.Back_Color);
    // A second copy, kept apart from the setting so that a later change of Back_Color does not
    // alter it.
    initialBackColor = v.displays.Back_Color;
    // White only against an exact black background: 0 gives 0xFFFFFF, and any other colour, even
    // 0x000001, gives 0.
    contrastColor = v.displays.Back_Color == 0 ? 0xFFFFFF : 0;

    // Emptied first, so a host that fills in nothing leaves empty texts and not those of an
    // earlier call.
    productVersion.clear();
    legalNotice.clear();
    host_.ReadVersionText(productVersion, legalNotice);
}

// Reads up to the first empty key, so the list has no gaps: with #0 and #2 stored but #1 empty,
// only #0 is taken.
void DrawAppSettings::ReadFolderList(const char* format, std::vector<std::string>& list)
{
    list.clear();
    for (int i = 0; i < kFolderListMax; ++i) {
        std::string f = profile_.GetString("Folder", Numbered(format, i));
        if (f.empty())
            break;
        list.push_back(f);
    }
}

// Writes all ten keys, the unused ones as empty strings. With three folders #3 to #9 are blanked,
// which removes entries of a longer list and gives ReadFolderList its end mark.
void DrawAppSettings::WriteFolderList(const char* format, const std::vector<std::string>& list)
{
    for (int i = 0; i < kFolderListMax; ++i)
        profile_.WriteString("Folder", Numbered(format, i),
                             i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : std::string());
}

// The same stop at the first empty key as ReadFolderList, but the texts come as CP932 from the
// "Papers" section and there are up to twenty of them.
void DrawAppSettings::ReadTextList(const char* format, std::vector<std::string>& list)
{
    list.clear();
    for (int i = 0; i < kTextListMax; ++i) {
        std::string t = profile_.GetStringCp932("Papers", Numbered(format, i));
        if (t.empty())
            break;
        list.push_back(t);
    }
}

// One profile batch stays open over the whole load or save. Loading is not a pure read: LoadAll
// also stores today's date and advances the number of the backup ring, so calling it twice moves
// the ring on twice.
void DrawAppSettings::LoadSaveSettings(int type)
{
    cw::Profile::Batch batch(profile_);
    if (type == 0)
        LoadAll();
    else
        SaveGroup(type);
}

// The order of the steps counts, because later ones take defaults from earlier ones: the print
// colours from Color16, the print widths from Wide_Base and Line_Wide, Make_Label and Make_Balloon
// from Make. The folders programFolder, dataFolder and backupFolder must be set before the call,
// as file names are built from them.
void DrawAppSettings::LoadAll()
{
    Io io(profile_);
    AppSettings& v = values;
    auto& D = v.displays;
    auto& P = v.papers;
    auto& M = v.dimensions;
    auto& R = v.prints;

    // 1. Folder lists.
    ReadFolderList("tvd#%d", v.folder.tvd);
    ReadFolderList("pt#%d", v.folder.pt);
    ReadFolderList("prm#%d", v.folder.prm);
    ReadFolderList("bat#%d", v.folder.bat);
    {
        // The drawing folder used last becomes the working directory. is_directory gets an error
        // code, so a folder that has disappeared is skipped quietly instead of raising an
        // exception.
        std::error_code ec;
        if (!v.folder.tvd.empty() && fs::is_directory(v.folder.tvd.front(), ec))
            host_.SetCurrentFolder(v.folder.tvd.front());
    }
    // 2. Special folders.
    specialFolderPaths.clear();
    // Paths and labels are kept in two lists that are filled in pairs; DisplayPath and
    // ExpandDisplayPath rely on equal indexes belonging together.
    specialFolderLabels.clear();
    for (auto& [path, label] : host_.SpecialFolders()) {
        specialFolderPaths.push_back(path);
        specialFolderLabels.push_back(label);
    }
    // 3. Update check and the date of the last start.
    D.Check_Update = io.I("Displays", "Check_Update", 0);
    D.Date = io.S("Displays", "Date");
    std::string today = host_.Today();
    // The new date is written at once, so a second start on the same day finds it and
    // firstStartOfDay is false there.
    if (D.Date != today) {
        firstStartOfDay = true;
        D.Date = today;
        io.WS("Displays", "Date", today);
    } else {
        firstStartOfDay = false;
    }
    // 4. User name and web address.
    userName = host_.UserName().substr(0, 260);
    webAddress = host_.LoadResourceString(105);
    // 5. The application's recent lists.
    recent.CreateApplicationLists();
    // 6. Command cursors.
    D.Cursor = io.I("Displays", "Cursor", 0);
    host_.LoadCommandCursors(D.Cursor != 0);
    // 7. Measurement texts, number table, placement settings.
    measureTexts = {};
    measureTexts[2] = "0";
    measureTexts[3] = "0";
    D.Number_Table = io.I("Displays", "Number_Table", 0);
    host_.ResetPlacementSettings();

    // 8. Dimensions.
    M.Make = io.I("Dimensions", "Make", 1);
    // Falls back to the value of Make just read, so a profile that holds only Make = 0 gets 0 for
    // labels and balloons as well.
    M.Make_Label = io.I("Dimensions", "Make_Label", M.Make);
    M.Make_Balloon = io.I("Dimensions", "Make_Balloon", M.Make);
    M.Extend = io.R("Dimensions", "Extend", "10");
    M.block.Gap = io.R("Dimensions", "Gap", "0.5");
    {
        // One key holds five numbers that live in two fields, three in the block and two in
        // LengthTail. Starting from the present values lets a shorter text leave the rest
        // unchanged. Group 7 writes them back in the same order.
        double len[5] = {M.block.Length[0], M.block.Length[1], M.block.Length[2], M.LengthTail[0], M.LengthTail[1]};
        io.Reals("Dimensions", "Length", "0 50 30 0 10", len, 5);
        std::copy(len, len + 3, M.block.Length);
        M.LengthTail[0] = len[3];
        M.LengthTail[1] = len[4];
    }
    M.Length_Fix = io.I("Dimensions", "Length_Fix", 1);
    {
        std::string text = io.S("Dimensions", "Length_Angle", "0 3 15");
        FieldScan f(text);
        // The && chain stops at the first field that fails, and its result is not needed. "0 3 15"
        // gives mode 0 and the angles 3 and 15; "1" alone changes only the mode.
        f.Int(M.LengthAngleMode) && f.Real(M.block.LengthAngle[0]) && f.Real(M.block.LengthAngle[1]);
    }
    host_.RecomputeArrowShapes();
    M.block.TypeR = io.I("Dimensions", "TypeR", 0);
    M.block.Comma = io.I("Dimensions", "Comma", 0);
    M.block.ZeroCut = io.I("Dimensions", "ZeroCut", 0);
    io.Ints("Dimensions", "Unders", "0 0 0", M.block.Unders, 3);
    io.Ints("Dimensions", "Arrow_Type", "1 1 1 1 1 1 2", M.block.Arrow_Type, 7);
    // Taken after the fields of the block have been read, so the copy matches the profile. Groups
    // 6 and 7 renew it when they save; a new block field has to be read above this line to be part
    // of it.
    dimSnapshot = M.block;
    M.Length_T = io.R("Dimensions", "Length_T", "0.5");
    io.F64s("Dimensions", "Arrow_Factor", M.Arrow_Factor);
    M.UpLeft = io.I("Dimensions", "UpLeft", 1);
    // A profile without this key gets the text format the host has current at this moment, not a
    // fixed number.
    M.Format = io.I("Dimensions", "Format", host_.CurrentTextFormat());
    M.Kanji = io.I("Dimensions", "Kanji", 0);
    io.Ints("Dimensions", "Type2", "2 2", M.Type2, 2);
    M.TypeA = io.I("Dimensions", "TypeA", 1);
    M.Kanji2 = io.I("Dimensions", "Kanji2", 0);
    M.Length_D = io.R("Dimensions", "Length_D", "20");
    M.Text_L = io.I("Dimensions", "Text_L", 0);
    M.Length_L = io.R("Dimensions", "Length_L", "0");
    M.LengthX_L = io.R("Dimensions", "LengthX_L", "0");
    M.Balloon = io.R("Dimensions", "Balloon", "5");
    M.LR = io.I("Dimensions", "LR", 1);
    M.XY = io.I("Dimensions", "XY", 0);

    // 9. Colours.
    D.Color16 = kDefaultDrawingColors;
    io.U32s("Displays", "Color16", D.Color16);
    // Must follow the read of Color16, since each entry is the host's table index of the colour
    // just loaded.
    for (size_t i = 0; i < 16; ++i)
        color16Index[i] = host_.ColorTableIndex(D.Color16[i]);
    io.U32s("Displays", "Color_Extend", D.Color_Extend);
    io.Color("Displays", "Grid_Color", "800000", D.Grid_Color);
    io.Color("Displays", "Hit_Color", "ff", D.Hit_Color);
    io.Color("Displays", "Scale_Color", "408000", D.Scale_Color);
    io.Color("Displays", "View_Color", "808080", D.View_Color);
    io.Color("Displays", "Normal_Color", "e0e0e0", D.Normal_Color);
    io.Color("Displays", "Refer_Color", "4a45ef", D.Refer_Color);
    D.Reverse_Color = io.I("Displays", "Reverse_Color", 1);
    D.View_Wide = io.I("Displays", "View_Wide", 3);
    D.Wide_Base = io.I("Displays", "Wide_Base", 3);
    io.Ints("Displays", "Wide_Old", "1 2 3 4 5", D.Wide_Old, 5);
    P.Open_Attr = io.I("Papers", "Open_Attr", 0);
    D.Parallel = io.I("Displays", "Parallel", 2);
    io.Reals("Displays", "Cloud", "10 2.5", D.Cloud, 2);

    // 10. Print settings.
    {
        // Fifteen records of 88 bytes: a 32-bit count, a 32-bit reserved word and ten doubles, 4 +
        // 4 + 10 * 8. Group 4 writes the same layout, so a change on one side needs the same
        // change on the other.
        std::vector<uint8_t> b(15 * 88);
        if (profile_.GetBinary("Prints", "Line_Types", b.data(), b.size())) {
            for (size_t t = 0; t < 15; ++t) {
                const uint8_t* p = &b[t * 88];
                tagLINETYPE lt;
                // The count is limited to the size of the lengths array, because loops over a line
                // type run up to it: a stored 200 becomes the maximum and a negative count becomes
                // 0.
                lt.count = std::clamp(static_cast<std::int32_t>(GetU32(p)), 0, LINETYPE_MAX_LENGTHS);
                lt.reserved = static_cast<std::int32_t>(GetU32(p + 4));
                for (int i = 0; i < LINETYPE_MAX_LENGTHS; ++i)
                    lt.lengths[i] = GetF64(p + 8 + 8 * i);
                // Reached only when the block could be read; otherwise the line types already in
                // the settings stay.
                R.Line_Types[t] = lt;
            }
        }
    }
    io.F64s("Prints", "Line_Wide", R.Line_Wide);
    R.Factor = io.I("Prints", "Factor", 0);
    R.Factor_Paper = io.I("Prints", "Factor_Paper", 0);
    R.Percent = io.I("Prints", "Percent", 100);
    io.Reals("Prints", "Move", "0 0", R.Move, 2);
    R.Print_90 = io.I("Prints", "Print_90", 0);
    R.Stroke = io.I("Prints", "Stroke", 0);
    R.Ami = io.I("Prints", "Ami", 1);
    R.Wide_Equ = io.I("Prints", "Wide_Equ", 1);
    R.Orientation = io.I("Prints", "Orientation", 1);
    R.Form = io.I("Prints", "Form", 1);
    R.Precision = io.I("Prints", "Precision", 100);
    R.Color_Bits = io.I("Prints", "Color_Bits", 1);
    R.Wide_Mode = io.I("Prints", "Wide_Mode", 0);
    R.Color_Mode = io.I("Prints", "Color_Mode", 1);
    R.Color_Black = io.I("Prints", "Color_Black", 0);
    R.Color_256 = io.I("Prints", "Color_256", 1);
    R.Color_Wide.fill(0);
    io.I32s("Prints", "Color_Wide", R.Color_Wide);
    // The pens print in their display colours until print colours of their own are stored, so this
    // must come after Color16 has been read.
    R.Color = D.Color16;
    io.U32s("Prints", "Color", R.Color);
    // The width the base index selects; an index outside the table selects
    // entry 0.
    const int base = (D.Wide_Base >= 0 && D.Wide_Base < 17) ? D.Wide_Base : 0;
    // All entries first get the one base width, then a stored "Wide_Color" block replaces them.
    // With Wide_Base 3 and no block, each pen prints with Line_Wide[3]; with Wide_Base 40 it would
    // be Line_Wide[0].
    R.Wide_Color.fill(R.Line_Wide[static_cast<size_t>(base)]);
    io.F64s("Prints", "Wide_Color", R.Wide_Color);
    R.Pen_Flat = io.I("Prints", "Pen_Flat", 0);
    // Falls back to the display's width base, and so does Stroke_Wide below; Wide_Base has to be
    // loaded before the print settings.
    R.Marker_Wide = io.I("Prints", "Marker_Wide", D.Wide_Base);
    R.Refer_Wide = io.I("Prints", "Refer_Wide", 5);
    R.Ami_Wide = io.I("Prints", "Ami_Wide", 1);
    R.Stroke_Wide = io.I("Prints", "Stroke_Wide", D.Wide_Base);
    R.OLE_Wide = io.I("Prints", "OLE_Wide", 10);
    io.Color("Prints", "View_Color", "ffffffff", R.View_Color);

    // 11. Widths, mouse, keys, display values.
    io.I32s("Displays", "View_Wides", D.View_Wides);
    D.Hit_Dot = io.I("Displays", "Hit_Dot", 5);
    D.Cursor_Length = io.I("Displays", "Cursor_Length", 30);
    D.X_Length = io.I("Displays", "X_Length", 18);
    D.Big_Dot = io.I("Displays", "Big_Dot", 30);
    D.Both_Button = io.I("Displays", "Both_Button", 1);
    D.LU_Drag = io.I("Displays", "LU_Drag", 1);
    D.RU_Drag = io.I("Displays", "RU_Drag", 0);
    D.LD_Drag = io.I("Displays", "LD_Drag", 2);
    D.Right_Drag = io.I("Displays", "Right_Drag", 0);
    D.Drag_Angle = io.I("Displays", "Drag_Angle", 15);
    D.Drag_Area = io.I("Displays", "Drag_Area", 0);
    D.Double_Down = io.I("Displays", "Double_Down", 1);
    D.Wheel = io.I("Displays", "Wheel", 1);
    D.Big_One = io.I("Displays", "Big_One", 0);
    D.Dclick = io.I("Displays", "Dclick", 1);
    D.Point_Drag = io.I("Displays", "Point_Drag", 1);
    D.Line_Drag = io.I("Displays", "Line_Drag", 1);
    D.Rect_Drag = io.I("Displays", "Rect_Drag", 1);
    D.Triangle_Drag = io.I("Displays", "Triangle_Drag", 1);
    D.Circle_Drag = io.I("Displays", "Circle_Drag", 1);
    D.Arc_Drag = io.I("Displays", "Arc_Drag", 1);
    D.Unit_Drag = io.I("Displays", "Unit_Drag", 1);
    D.Fig_Drag = io.I("Displays", "Fig_Drag", 1);
    D.Seq_Key = io.I("Displays", "Seq_Key", 8);
    D.Space_Key = io.I("Displays", "Space_Key", 0);
    D.Big_Key = io.I("Displays", "Big_Key", 0);
    D.Scroll_Bar = io.I("Displays", "Scroll_Bar", 1);
    D.Viewer = io.I("Displays", "Viewer", 0);
    D.Fep = io.I("Displays", "Fep", 1);
    D.Kanji_Dot = io.I("Displays", "Kanji_Dot", 1);
    D.Text_Offset = io.R("Displays", "Text_Offset", "0.6");
    D.Text_Variable = io.I("Displays", "Text_Variable", 1);
    D.Text_Cut = io.I("Displays", "Text_Cut", 1);
    D.Text_Clean = io.I("Displays", "Text_Clean", 0);
    io.Reals("Displays", "Text_Clean_Offset", "0 0", D.Text_Clean_Offset, 2);
    // Derived, not stored: it is true as soon as either of the two offsets is not 0.
    D.textCleanOffsetSet = D.Text_Clean_Offset[0] != 0 || D.Text_Clean_Offset[1] != 0;
    D.Refer_Wide = io.I("Displays", "Refer_Wide", 2);
    D.Refer_Text = io.I("Displays", "Refer_Text", 6);
    D.Refer_Bold = io.I("Displays", "Refer_Bold", 0);
    D.Refer_Italic = io.I("Displays", "Refer_Italic", 0);
    D.SXF_Image = io.I("Displays", "SXF_Image", 1);
    D.Move_Pitch = io.I("Displays", "Move_Pitch", 2);
    D.Grid_Big = io.I("Displays", "Grid_Big", 0);
    D.Grid_Hit = io.I("Displays", "Grid_Hit", 0);
    D.Grid_4 = io.I("Displays", "Grid_4", 0);
    D.Grid_Type = io.I("Displays", "Grid_Type", 1);
    D.Unit_Status = io.I("Displays", "Unit_Status", 1);
    io.Ints("Displays", "Q_Under", "2 2 2 1 0 0", D.Q_Under, 6);
    D.KeyPlan = io.I("Displays", "KeyPlan", 1);
    D.YX = io.I("Displays", "YX", 0);
    // The host is told only when the option is on; with 0 its text angle is left as it is.
    if (D.YX != 0)
        host_.SetTextAngle90();
    D.Grid_Axis = io.I("Displays", "Grid_Axis", 0);
    D.Origin_Axis = io.I("Displays", "Origin_Axis", 0);
    D.angle_180 = io.I("Displays", "angle_180", 0);
    D.Min_Length = io.I("Displays", "Min_Length", 2);
    // The number stored under "Min_Length" is also what the host takes as its drag angle mode, so
    // the two are set together here.
    host_.SetDragAngleMode(D.Min_Length);
    D.Caluc = io.I("Displays", "Caluc", 0);
    D.Caluc_Only = io.I("Displays", "Caluc_Only", 0);
    D.Text_Space = io.I("Displays", "Text_Space", 0);
    D.Word_Sort = io.I("Displays", "Word_Sort", 1);
    D.Text_Adjust = io.I("Displays", "Text_Adjust", 1);
    D.Text_Cal = io.I("Displays", "Text_Cal", 0);
    D.Marker_Wide = io.I("Displays", "Marker_Wide", 3);
    io.F64s("Displays", "Marker_Factor", D.Marker_Factor);
    // Two switches: the first decides whether the snap mode is remembered between runs, the second
    // does the same for the hit area. Group 98 tests the same switches before it writes, so load
    // and save stay in step.
    io.Ints("Displays", "Hit_Save", "0 0", D.Hit_Save, 2);
    if (D.Hit_Save[0] != 0) {
        // Numbers that are missing keep the snap engine's values.
        std::array<int, 3> hm = program.snap.HitMode();
        // The empty default makes the first scan fail when the key is absent, and all three
        // numbers keep the snap engine's values. Group 98 writes a fourth number, a 0, which is
        // not read here.
        io.Ints("Displays", "Hit_Mode", "", hm.data(), hm.size());
        program.snap.SetHitMode(hm);
    }
    if (D.Hit_Save[1] != 0)
        program.selection.LoadHitArea(profile_);

    // 12. Hatch state and custom colours.
    host_.ResetHatchSettings();
    for (int i = 0; i < 16; ++i)
        io.Color("Displays", Numbered("Custom_Color#%d", i), "ffffff", D.Custom_Color[static_cast<size_t>(i)]);

    // 13. Default font of new text formats, scale options.
    defaultTextFont = LOGFONTA{};
    defaultTextFont.lfCharSet = 128;
    defaultTextFont.lfOutPrecision = 0;
    defaultTextFont.lfClipPrecision = 0;
    defaultTextFont.lfQuality = 2;
    defaultTextFont.lfPitchAndFamily = 1;
    // The face name is kept as CP932 bytes in a fixed-size field, while the literal is UTF-8 in
    // the source, hence the conversion before the copy.
    cw::MbCopyToField(defaultTextFont.lfFaceName, cw::Utf8ToCp932("ＭＳ ゴシック"));
    LoadSaveScaleOptions(false);

    // 14. Saving and the backup ring.
    P.AutoSave = io.I("Papers", "AutoSave", 1);
    P.AutoSave_Span = io.I("Papers", "AutoSave_Span", 30);
    autoSaveClock = host_.Now();
    P.Backup_Files = io.I("Papers", "Backup_Files", 1);
    P.Save = io.I("Papers", "Save", 0);
    P.Backup = io.I("Papers", "Backup", 0);
    P.Current_Backup = io.I("Papers", "Current_Backup", 1);
    // A number outside the ring starts again at 1. This happens when the ring was made smaller:
    // with 4 stored and Backup_Files now 3, the backup is number 1.
    if (P.Current_Backup > P.Backup_Files || P.Current_Backup < 1)
        P.Current_Backup = 1;
    {
        // The number has at least two digits, so backup 3 ends in "_back03.tvd". No separator is
        // put between the folder and the name, so backupFolder has to end with its own.
        char num[16];
        std::snprintf(num, sizeof num, "%02d", P.Current_Backup);
        currentBackupName = backupFolder + "_back" + num + ".tvd";
        // The stored number moves on while P.Current_Backup keeps this run's, so each load uses
        // the next file of the ring. With Backup_Files 3 a run on number 2 stores 3, and a run on
        // number 3 stores 1.
        int next = P.Current_Backup + 1;
        io.WI("Papers", "Current_Backup", next > P.Backup_Files ? 1 : next);
    }

    // 15. Word file and stored texts.
    {
        // Used when no path is stored and also when the stored file no longer exists. The default
        // itself is not tested for existence; it is taken and put into the recent list either way.
        std::string def = (dataFolder / "File" / "Word.txt").string();
        P.Word_File = io.S("Papers", "Word_File", def);
        std::error_code ec;
        if (P.Word_File.empty() || !fs::exists(P.Word_File, ec))
            P.Word_File = def;
        recent.RecentListAdd(258, P.Word_File);
    }
    ReadTextList("Word#%d", P.Word);
    ReadTextList("DimText#%d", P.DimText);

    // 16. Paper values.
    P.Subfig = io.I("Papers", "Subfig", 0);
    P.Write_Layer = io.I("Papers", "Write_Layer", 1);
    P.View_Layer = io.I("Papers", "View_Layer", 0);
    P.Edit_Layer = io.I("Papers", "Edit_Layer", 0);
    P.Layer_Data = io.I("Papers", "Layer_Data", 0);
    P.Layer_Scale = io.I("Papers", "Layer_Scale", 0);
    P.All_Scale = io.I("Papers", "All_Scale", 0);
    P.Layer_Part = io.I("Papers", "Layer_Part", 2);
    P.Subfig_Part = io.I("Papers", "Subfig_Part", 1);
    P.History = io.I("Papers", "History", 20);
    P.Emf_Color = io.I("Papers", "Emf_Color", 0);
    P.Export_Image = io.I("Papers", "Export_Image", 0);
    // Kept in 16 bits, as is the resolution below, so both numbers are expected to stay within
    // 32767.
    P.Export_Pixcel = static_cast<std::int16_t>(io.I("Papers", "Export_Pixcel", 800));
    P.Export_Dpi = static_cast<std::int16_t>(io.I("Papers", "Export_Dpi", 96));
    P.Image_Color = io.I("Papers", "Image_Color", 0);
    P.Jpeg_Quality = io.I("Papers", "Jpeg_Quality", 2);
    P.Copy_Type = io.I("Papers", "Copy_Type", 0);

    // 17. Conversion settings.
    for (const char* sec : {"JWC", "WEB", "SXF", "PDF", "PDA"})
        host_.LoadConversionSettings(sec);

    // 18. Parts.
    P.Part_Type = io.I("Papers", "Part_Type", 0);
    // Set before the read because Bytes leaves the array alone when the block is missing. Jws_Wide
    // gets no default here and keeps what it holds.
    P.Jws_Color = {7, 3, 2, 1, 5, 6, 9, 11};
    io.Bytes("Papers", "Jws_Color", P.Jws_Color);
    io.Bytes("Papers", "Jws_Wide", P.Jws_Wide);

    // 19. Custom command set.
    {
        // The stored file is tried first and "Default.cst" of the program folder second.
        // Layer_Attr is cleared before the attempt and set only after the host has read the file,
        // so a path in it names a set that was really loaded.
        std::error_code ec;
        std::string file = io.S("Papers", "Layer_Attr");
        if (file.empty() || !fs::exists(file, ec))
            file = (programFolder / "Default.cst").string();
        P.Layer_Attr.clear();
        if (fs::exists(file, ec) && host_.ReadCustomSet(file)) {
            P.Layer_Attr = file;
            recent.RecentListAdd(263, file);
        }
    }
    // 20. Same-time values.
    io.Ints("Papers", "Same_Time", "0 0 0", P.Same_Time, 3);
    sameTimeText.clear();
    // 21. Launcher file.
    {
        // The same scheme as the custom command set, with "Default.fig" as the fallback: the path
        // is kept, and goes into the recent list, only when the host has read the file.
        std::error_code ec;
        std::string file = io.S("Papers", "Figure");
        if (file.empty() || !fs::exists(file, ec))
            file = (programFolder / "Default.fig").string();
        P.Figure.clear();
        if (fs::exists(file, ec) && host_.ReadLauncherFile(file)) {
            P.Figure = file;
            recent.RecentListAdd(264, file);
        }
    }
    // 22. Layer-name attribute file.
    {
        // There is no fallback file here. An empty path is not tried, and one the host cannot read
        // is dropped from the settings, so the next group 98 save stores it empty.
        std::string file = io.S("Papers", "Name_Attr");
        if (!file.empty() && host_.ReadLayerNameAttributes(file)) {
            P.Name_Attr = file;
            recent.RecentListAdd(288, file);
        } else {
            P.Name_Attr.clear();
        }
    }

    // 23. Hatch patterns.
    try {
        LoadHatchPatterns();
    } catch (const std::bad_alloc& e) {
        // Running out of memory here ends the load: the menus, the keys, the command tree and the
        // DXF values below are not read and keep what they held.
        host_.ReportException(e);
        return;
    }

    // 24. Menus and keys.
    D.Hatting_Scale = io.I("Displays", "Hatting_Scale", 0);
    D.Touch_Pan = io.I("Displays", "Touch_Pan", 1);
    LoadMenusAndKeys();

    // 25. Command tree.
    auto& T = v.commandTrees;
    T.Large = io.I("CommandTrees", "Large", 0);
    T.Collapse = io.I("CommandTrees", "Collapse", 1);
    T.Expand = io.I("CommandTrees", "Expand", 1);
    T.Tab = io.I("CommandTrees", "Tab", 1);
    // Cleared first, because the loop stops at the first 0 and the slots after it must read as
    // empty. The loop uses the 26 keys that group 14 writes.
    T.Tree.fill(0);
    for (int i = 0; i < 26; ++i) {
        int g = profile_.GetInt("CommandTrees", Numbered("Tree#%d", i), 0);
        if (g == 0)
            break;
        T.Tree[static_cast<size_t>(i)] = g;
    }
    // An empty first slot means no tree is stored. The 23 default groups are copied in and the
    // slots after them stay 0.
    if (T.Tree[0] == 0)
        std::copy(kDefaultTreeGroups.begin(), kDefaultTreeGroups.end(), T.Tree.begin());

    // 26. DWG converter and DXF values.
    v.dxf.WexlarPath = io.S("DXF", "WexlarPath");
    v.dxf.WexlarDwg = io.I("DXF", "WexlarDwg", 1);
    host_.FindDwgConverter(v.dxf.WexlarPath);
    host_.LoadConversionSettings("DXF");
    io.Ints("DXF", "DXF3", "0 1 1 1", v.dxf.DXF3, 4);
    io.Ints("DXF", "DXF3_Attr", "5 0 1 6 0", v.dxf.DXF3_Attr, 5);
}

// Takes a table row apart field by field. The row with the numbers 2 0 and the text 10,10 gives a
// name up to the first blank, lineCount 2, style 0 and the default text "10,10", which the
// profile's "Hat#" value may replace. The list is emptied first, so if memory runs out it can end
// up with fewer than nine patterns.
void DrawAppSettings::LoadHatchPatterns()
{
    hatchPatterns.clear();
    for (int i = 0; i < 9; ++i) {
        // Converted before the name is cut, so the limit of 8 below counts CP932 bytes and a
        // two-byte character is not split.
        std::string row = cw::Utf8ToCp932(kHatchRows[i]);
        size_t sp = row.find(' ');
        HatchPattern h;
        h.name = cw::MbTruncate(row.substr(0, sp), 8);
        FieldScan f(std::string_view(row).substr(sp));
        int a = 0, b = 0;
        f.Int(a);
        f.Int(b);
        h.lineCount = static_cast<std::uint8_t>(a);
        h.style = static_cast<std::uint8_t>(b);
        // Rest starts with the blank that separates the default from the numbers; substr(1) drops
        // it. Each row of the table has this blank, and a new row needs it as well.
        std::string def(f.Rest().substr(1));
        std::string text = profile_.GetString("Displays", Numbered("Hat#%d", i), def);
        FieldScan hv(text);
        // "10,20" gives 10 and 20. The comma must follow the first number directly; without it the
        // first value is set and the second keeps its initial value.
        hv.Real(h.values[0]) && hv.Lit(',') && hv.Real(h.values[1]);
        hatchPatterns.push_back(h);
    }
}

// The plain and the shifted menu live in two sections but use the same key names "Menu#0" to
// "Menu#49", while the two key tables share the section "Keys" under different names. Group 12
// writes with the same names and counts.
void DrawAppSettings::LoadMenusAndKeys()
{
    Io io(profile_);
    auto& U = values.menus;
    U.Draft_Menu = io.I("Menus", "Draft_Menu", 0);
    U.Icon = io.I("Menus", "Icon", 1);
    U.Ctrl = io.I("Menus", "Ctrl", 0);
    for (int i = 0; i < 50; ++i) {
        for (auto [sec, arr] : {std::pair{"Menus", &U.Menu}, std::pair{"MenusShift", &U.MenuShift}}) {
            CustomMenuEntry& e = (*arr)[static_cast<size_t>(i)];
            e.kind = -1;
            // A missing key reads as "0", which ParseMenuEntry turns into command 0 with an empty
            // caption, so an entry of an earlier load is cleared as well.
            ParseMenuEntry(profile_.GetStringCp932(sec, Numbered("Menu#%d", i), "0"), e);
        }
    }
    for (int i = 0; i < 36; ++i) {
        U.Key[static_cast<size_t>(i)] = profile_.GetInt("Keys", Numbered("Key#%d", i), 0);
        U.ShiftKey[static_cast<size_t>(i)] = profile_.GetInt("Keys", Numbered("ShiftKey#%d", i), 0);
    }
}

// Each case writes one group, with the keys and text forms that LoadAll or LoadEarlySettings
// reads; a new setting needs its line on both sides. Some keys belong to several groups, such as
// Wide_Base in 3 and 18, and groups 12 and 14 include 13 and 15 by calling this method again.
void DrawAppSettings::SaveGroup(int type)
{
    Io io(profile_);
    AppSettings& v = values;
    auto& D = v.displays;
    auto& P = v.papers;
    auto& M = v.dimensions;
    auto& R = v.prints;
    switch (type) {
    case 1:
        io.WI("Prints", "Factor", R.Factor);
        io.WI("Prints", "Factor_Paper", R.Factor_Paper);
        io.WI("Prints", "Percent", R.Percent);
        io.WI("Prints", "Print_90", R.Print_90);
        io.WReals("Prints", "Move", R.Move, 2);
        io.WI("Prints", "Ami", R.Ami);
        io.WI("Prints", "Wide_Equ", R.Wide_Equ);
        io.WI("Prints", "Orientation", R.Orientation);
        break;
    case 2:
        io.WI("Prints", "Pen_Flat", R.Pen_Flat);
        io.WI("Prints", "Marker_Wide", R.Marker_Wide);
        io.WI("Prints", "Refer_Wide", R.Refer_Wide);
        io.WI("Prints", "Ami_Wide", R.Ami_Wide);
        io.WI("Prints", "Stroke", R.Stroke);
        io.WI("Prints", "Stroke_Wide", R.Stroke_Wide);
        io.WI("Prints", "OLE_Wide", R.OLE_Wide);
        break;
    case 3:
        io.WColor("Displays", "Back_Color", D.Back_Color);
        io.WColor("Displays", "Grid_Color", D.Grid_Color);
        io.WColor("Displays", "Hit_Color", D.Hit_Color);
        io.WColor("Displays", "Scale_Color", D.Scale_Color);
        io.WColor("Displays", "View_Color", D.View_Color);
        io.WColor("Displays", "Normal_Color", D.Normal_Color);
        io.WColor("Displays", "Refer_Color", D.Refer_Color);
        io.WI("Displays", "Reverse_Color", D.Reverse_Color);
        io.WU32s("Displays", "Color16", D.Color16);
        io.WI("Displays", "Wide_Base", D.Wide_Base);
        io.WI("Displays", "View_Wide", D.View_Wide);
        break;
    case 4: {
        // Builds the image that LoadAll reads back: count, reserved word, then all the lengths,
        // the unused ones included. Fifteen records of 88 bytes make 1320 bytes.
        std::vector<uint8_t> b;
        for (const tagLINETYPE& lt : R.Line_Types) {
            PutU32(b, static_cast<std::uint32_t>(lt.count));
            PutU32(b, static_cast<std::uint32_t>(lt.reserved));
            for (double x : lt.lengths)
                PutF64(b, x);
        }
        profile_.WriteBinary("Prints", "Line_Types", b.data(), b.size());
        break;
    }
    case 5:
        io.WI("Displays", "Cursor", D.Cursor);
        io.WI("Displays", "Hit_Dot", D.Hit_Dot);
        io.WI("Displays", "Cursor_Length", D.Cursor_Length);
        io.WI("Displays", "X_Length", D.X_Length);
        io.WI("Displays", "Big_Dot", D.Big_Dot);
        io.WI("Displays", "Both_Button", D.Both_Button);
        io.WI("Displays", "LU_Drag", D.LU_Drag);
        io.WI("Displays", "RU_Drag", D.RU_Drag);
        io.WI("Displays", "LD_Drag", D.LD_Drag);
        io.WI("Displays", "Right_Drag", D.Right_Drag);
        io.WI("Displays", "Drag_Angle", D.Drag_Angle);
        io.WI("Displays", "Drag_Area", D.Drag_Area);
        io.WI("Displays", "Double_Down", D.Double_Down);
        io.WI("Displays", "Wheel", D.Wheel);
        io.WI("Displays", "Big_One", D.Big_One);
        io.WI("Displays", "Dclick", D.Dclick);
        break;
    case 6: {
        io.WI("Dimensions", "Make", M.Make);
        io.WI("Dimensions", "Make_Label", M.Make_Label);
        io.WI("Dimensions", "Make_Balloon", M.Make_Balloon);
        io.WR("Dimensions", "Extend", M.Extend);
        io.WR("Dimensions", "Gap", M.block.Gap);
        // Three numbers under one key, the mode as an integer and the two angles as reals, for
        // example "0 3 15".
        io.WS("Dimensions", "Length_Angle",
              std::to_string(M.LengthAngleMode) + " " + JoinReals(M.block.LengthAngle, 2));
        io.WI("Dimensions", "TypeR", M.block.TypeR);
        io.WI("Dimensions", "Comma", M.block.Comma);
        io.WI("Dimensions", "ZeroCut", M.block.ZeroCut);
        io.WInts("Dimensions", "Arrow_Type", M.block.Arrow_Type, 7);
        io.WF64s("Dimensions", "Arrow_Factor", M.Arrow_Factor);
        io.WInts("Dimensions", "Unders", M.block.Unders, 3);
        io.WI("Dimensions", "UpLeft", M.UpLeft);
        io.WI("Dimensions", "Kanji", M.Kanji);
        io.WI("Dimensions", "TypeA", M.TypeA);
        io.WI("Dimensions", "Kanji2", M.Kanji2);
        // The saved block becomes the new reference copy, and the host works out the arrow shapes
        // again from the arrow settings just stored.
        dimSnapshot = M.block;
        host_.RecomputeArrowShapes();
        break;
    }
    case 7: {
        // Gathers the two fields into the order LoadAll expects: three block lengths, then the two
        // of LengthTail.
        double len[5] = {M.block.Length[0], M.block.Length[1], M.block.Length[2], M.LengthTail[0], M.LengthTail[1]};
        io.WReals("Dimensions", "Length", len, 5);
        io.WI("Dimensions", "Length_Fix", M.Length_Fix);
        dimSnapshot = M.block;
        break;
    }
    case 8:
        io.WR("Dimensions", "Length_D", M.Length_D);
        break;
    case 9:
        io.WR("Dimensions", "Length_L", M.Length_L);
        io.WR("Dimensions", "LengthX_L", M.LengthX_L);
        io.WR("Dimensions", "Balloon", M.Balloon);
        io.WI("Dimensions", "Text_L", M.Text_L);
        io.WI("Dimensions", "LR", M.LR);
        io.WI("Dimensions", "XY", M.XY);
        break;
    case 10:
        io.WI("Papers", "AutoSave", P.AutoSave);
        io.WI("Papers", "AutoSave_Span", P.AutoSave_Span);
        io.WI("Papers", "Backup_Files", P.Backup_Files);
        io.WI("Papers", "Save", P.Save);
        io.WI("Papers", "Backup", P.Backup);
        break;
    case 11:
        io.WI("Displays", "Point_Drag", D.Point_Drag);
        io.WI("Displays", "Line_Drag", D.Line_Drag);
        io.WI("Displays", "Rect_Drag", D.Rect_Drag);
        io.WI("Displays", "Triangle_Drag", D.Triangle_Drag);
        io.WI("Displays", "Circle_Drag", D.Circle_Drag);
        io.WI("Displays", "Arc_Drag", D.Arc_Drag);
        io.WI("Displays", "Unit_Drag", D.Unit_Drag);
        io.WI("Displays", "Fig_Drag", D.Fig_Drag);
        break;
    case 12:
        for (int i = 0; i < 50; ++i) {
            profile_.WriteStringCp932("Menus", Numbered("Menu#%d", i),
                                      FormatMenuEntry(v.menus.Menu[static_cast<size_t>(i)]));
            profile_.WriteStringCp932("MenusShift", Numbered("Menu#%d", i),
                                      FormatMenuEntry(v.menus.MenuShift[static_cast<size_t>(i)]));
        }
        for (int i = 0; i < 36; ++i) {
            profile_.WriteInt("Keys", Numbered("Key#%d", i), v.menus.Key[static_cast<size_t>(i)]);
            profile_.WriteInt("Keys", Numbered("ShiftKey#%d", i), v.menus.ShiftKey[static_cast<size_t>(i)]);
        }
        // The options of the menus, such as Icon and Ctrl, are in group 13, so saving the menus
        // stores them too.
        SaveGroup(13);
        break;
    case 13:
        io.WI("Papers", "Write_Layer", P.Write_Layer);
        io.WI("Papers", "View_Layer", P.View_Layer);
        io.WI("Papers", "Edit_Layer", P.Edit_Layer);
        io.WI("Papers", "Layer_Data", P.Layer_Data);
        io.WI("Displays", "Seq_Key", D.Seq_Key);
        io.WI("Displays", "Space_Key", D.Space_Key);
        io.WI("Displays", "Big_Key", D.Big_Key);
        io.WI("Menus", "Draft_Menu", v.menus.Draft_Menu);
        io.WI("Menus", "Icon", v.menus.Icon);
        io.WI("Menus", "Ctrl", v.menus.Ctrl);
        io.WI("Displays", "Scroll_Bar", D.Scroll_Bar);
        io.WI("Displays", "Viewer", D.Viewer);
        io.WI("Displays", "Fep", D.Fep);
        io.WI("Displays", "Startup", D.Startup);
        io.WI("Displays", "Check_Update", D.Check_Update);
        io.WI("Papers", "ShellNew", P.ShellNew);
        io.WInts("Displays", "Hit_Save", D.Hit_Save, 2);
        break;
    case 14:
        SaveGroup(15);
        for (int i = 0; i < 26; ++i)
            profile_.WriteInt("CommandTrees", Numbered("Tree#%d", i), v.commandTrees.Tree[static_cast<size_t>(i)]);
        break;
    case 15:
        io.WI("CommandTrees", "Large", v.commandTrees.Large);
        io.WI("CommandTrees", "Collapse", v.commandTrees.Collapse);
        io.WI("CommandTrees", "Expand", v.commandTrees.Expand);
        io.WI("CommandTrees", "Tab", v.commandTrees.Tab);
        io.WI("Settings", "TreeLR", v.settings.TreeLR);
        break;
    // Only the drawing folders are written here; AddDrawingFolder saves through this group. The
    // part, parameter and batch folders are written by RememberFolder.
    case 16:
        WriteFolderList("tvd#%d", v.folder.tvd);
        break;
    case 17:
        io.WI("Displays", "Kanji_Dot", D.Kanji_Dot);
        io.WR("Displays", "Text_Offset", D.Text_Offset);
        io.WI("Displays", "Text_Variable", D.Text_Variable);
        io.WI("Displays", "Text_Cut", D.Text_Cut);
        io.WI("Displays", "Text_Clean", D.Text_Clean);
        io.WReals("Displays", "Text_Clean_Offset", D.Text_Clean_Offset, 2);
        io.WI("Displays", "Refer_Wide", D.Refer_Wide);
        io.WI("Displays", "Refer_Text", D.Refer_Text);
        io.WI("Displays", "Refer_Bold", D.Refer_Bold);
        io.WI("Displays", "Refer_Italic", D.Refer_Italic);
        io.WI("Displays", "SXF_Image", D.SXF_Image);
        break;
    case 18:
        io.WF64s("Prints", "Line_Wide", R.Line_Wide);
        io.WU32s("Displays", "View_Wides", D.View_Wides);
        io.WI("Displays", "Wide_Base", D.Wide_Base);
        io.WI("Displays", "View_Wide", D.View_Wide);
        break;
    case 19:
        io.WI("Prints", "Wide_Mode", R.Wide_Mode);
        io.WI("Prints", "Color_Mode", R.Color_Mode);
        io.WI("Prints", "Color_Black", R.Color_Black);
        io.WI("Prints", "Color_256", R.Color_256);
        io.WU32s("Prints", "Color_Wide", R.Color_Wide);
        io.WU32s("Prints", "Color", R.Color);
        io.WF64s("Prints", "Wide_Color", R.Wide_Color);
        io.WColor("Prints", "View_Color", R.View_Color);
        break;
    case 20:
        io.WI("Papers", "Export_Image", P.Export_Image);
        io.WI("Papers", "Export_Pixcel", P.Export_Pixcel);
        io.WI("Papers", "Export_Dpi", P.Export_Dpi);
        io.WI("Papers", "Image_Color", P.Image_Color);
        io.WI("Papers", "Jpeg_Quality", P.Jpeg_Quality);
        io.WI("Papers", "Emf_Color", P.Emf_Color);
        break;
    case 21:
        io.WS("DXF", "WexlarPath", v.dxf.WexlarPath);
        io.WI("DXF", "WexlarDwg", v.dxf.WexlarDwg);
        break;
    case 22:
        // The host handles the extended colours before they are written, so this call has to stay
        // ahead of the write.
        host_.CopyExtendedColors(D.Color_Extend);
        io.WU32s("Displays", "Color_Extend", D.Color_Extend);
        break;
    case 23:
        io.WI("Displays", "Marker_Wide", D.Marker_Wide);
        io.WF64s("Displays", "Marker_Factor", D.Marker_Factor);
        break;
    case 24:
        // Limited by the size of the list too, since an interrupted load can leave fewer than nine
        // patterns. The comma is required by the reader: values 10 and 20 are stored as "10,20".
        for (size_t i = 0; i < hatchPatterns.size() && i < 9; ++i)
            io.WS("Displays", Numbered("Hat#%d", static_cast<int>(i)), JoinReals(hatchPatterns[i].values, 2, ','));
        break;
    case 25:
        io.WI("Papers", "Recent_File", P.Recent_File);
        io.WI("Papers", "Open_Last", P.Open_Last);
        io.WI("Papers", "Open_Attr", P.Open_Attr);
        io.WInts("Displays", "Wide_Old", D.Wide_Old, 5);
        break;
    case 26:
        io.WBytes("Papers", "Jws_Color", P.Jws_Color);
        io.WBytes("Papers", "Jws_Wide", P.Jws_Wide);
        break;
    case 27: {
        // Called before the tab fields are read below, so what the host puts into the settings is
        // what gets written.
        host_.StoreCommandTreeTab(v);
        io.WI("Settings", "TreeWidth", v.settings.TreeWidth);
        io.WI("Settings", "KeyHeight", v.settings.KeyHeight);
        int tab[2] = {0, 0};
        // The index is stored only together with a state other than 0: state 0 with index 5 is
        // written as "0 0".
        if (v.settings.treeTabState != 0) {
            tab[0] = v.settings.treeTabState;
            tab[1] = v.settings.treeTabIndex;
        }
        io.WInts("Settings", "TreeTab", tab, 2);
        break;
    }
    case 29:
        io.WI("Prints", "Form", R.Form);
        io.WI("Prints", "Precision", R.Precision);
        io.WI("Prints", "Color_Bits", R.Color_Bits);
        break;
    case 30:
        io.WS("Papers", "Last_File", P.Last_File);
        break;
    // The broad group: options that mostly have no smaller group of their own, together with the
    // snap mode, the hit area and the template list, which are fetched from their owners at this
    // point.
    case 98: {
        io.WI("Displays", "Move_Pitch", D.Move_Pitch);
        io.WI("Displays", "Grid_Big", D.Grid_Big);
        io.WI("Displays", "Grid_Hit", D.Grid_Hit);
        io.WI("Displays", "Grid_4", D.Grid_4);
        io.WI("Displays", "Grid_Type", D.Grid_Type);
        io.WI("Displays", "Unit_Status", D.Unit_Status);
        io.WInts("Displays", "Q_Under", D.Q_Under, 6);
        io.WI("Displays", "Parallel", D.Parallel);
        io.WReals("Displays", "Cloud", D.Cloud, 2);
        io.WI("Papers", "Subfig", P.Subfig);
        io.WI("Papers", "Part_Type", P.Part_Type);
        io.WS("Papers", "Layer_Attr", P.Layer_Attr);
        io.WInts("Papers", "Same_Time", P.Same_Time, 3);
        io.WS("Papers", "Figure", P.Figure);
        io.WS("Papers", "Name_Attr", P.Name_Attr);
        io.WI("Papers", "Layer_Scale", P.Layer_Scale);
        io.WI("Papers", "All_Scale", P.All_Scale);
        io.WI("Papers", "Layer_Part", P.Layer_Part);
        io.WI("Papers", "Subfig_Part", P.Subfig_Part);
        io.WI("Papers", "History", P.History);
        io.WI("Papers", "Copy_Type", P.Copy_Type);
        io.WS("Papers", "Word_File", P.Word_File);
        // At most twenty texts are written, as many as ReadTextList takes. They are stored as
        // CP932 without conversion, the form in which the list holds them.
        for (size_t i = 0; i < P.Word.size() && i < kTextListMax; ++i)
            profile_.WriteStringCp932("Papers", Numbered("Word#%d", static_cast<int>(i)), P.Word[i]);
        for (size_t i = 0; i < P.DimText.size() && i < kTextListMax; ++i)
            profile_.WriteStringCp932("Papers", Numbered("DimText#%d", static_cast<int>(i)), P.DimText[i]);
        io.WI("Displays", "KeyPlan", D.KeyPlan);
        io.WI("Displays", "Hatting_Scale", D.Hatting_Scale);
        io.WI("Displays", "YX", D.YX);
        io.WI("Displays", "Grid_Axis", D.Grid_Axis);
        io.WI("Displays", "Origin_Axis", D.Origin_Axis);
        io.WI("Displays", "angle_180", D.angle_180);
        io.WI("Displays", "Min_Length", D.Min_Length);
        io.WI("Displays", "Caluc", D.Caluc);
        io.WI("Displays", "Caluc_Only", D.Caluc_Only);
        if (D.Hit_Save[0] != 0) {
            // The snap engine keeps in the snap state the mode a one-shot mode
            // replaced, so that is what is saved.
            const std::array<int, 3> m = program.snap.HitMode();
            // Written as four numbers with a closing 0; LoadAll takes the first three.
            const int hm[4] = {m[0], m[1], m[2], 0};
            io.WInts("Displays", "Hit_Mode", hm, 4);
        }
        if (D.Hit_Save[1] != 0)
            program.selection.SaveHitArea(profile_);
        io.WI("Dimensions", "Format", M.Format);
        io.WInts("Dimensions", "Type2", M.Type2, 2);
        io.WR("Dimensions", "Length_T", M.Length_T);
        io.WI("Displays", "Number_Table", D.Number_Table);
        io.WI("Displays", "Text_Space", D.Text_Space);
        io.WI("Displays", "Word_Sort", D.Word_Sort);
        io.WI("Displays", "Text_Adjust", D.Text_Adjust);
        io.WI("Displays", "Text_Cal", D.Text_Cal);
        io.WI("Displays", "Touch_Pan", D.Touch_Pan);
        io.WInts("DXF", "DXF3", v.dxf.DXF3, 4);
        io.WInts("DXF", "DXF3_Attr", v.dxf.DXF3_Attr, 5);
        for (int i = 0; i < 16; ++i)
            io.WColor("Displays", Numbered("Custom_Color#%d", i), D.Custom_Color[static_cast<size_t>(i)]);
        recent.WriteTemplateList();
        io.WS("Papers", "Last_File", P.Last_File);
        break;
    }
    default:
        break;  // 28 and every other type write nothing
    }
}

// Works in both directions and ends by remembering the two values, so after a load or a save the
// remembered pair equals the stored pair. SetScaleOptions goes back to that pair.
void DrawAppSettings::LoadSaveScaleOptions(bool save)
{
    cw::Profile::Batch batch(profile_);
    if (save) {
        profile_.WriteInt("Papers", "Write_Scale", values.papers.Write_Scale);
        profile_.WriteInt("Dimensions", "Scale", values.dimensions.Scale);
    } else {
        values.papers.Write_Scale = profile_.GetInt("Papers", "Write_Scale", 0);
        values.dimensions.Scale = profile_.GetInt("Dimensions", "Scale", 0);
    }
    rememberedWriteScale = values.papers.Write_Scale;
    rememberedDimScale = values.dimensions.Scale;
}

// A value of 0 or more overrides both options in memory without touching the profile or the
// remembered pair; a negative value brings that pair back. With 0 and 1 remembered,
// SetScaleOptions(2) makes both 2 and SetScaleOptions(-1) returns to 0 and 1. A
// LoadSaveScaleOptions(true) in between would store and remember the override.
void DrawAppSettings::SetScaleOptions(int value)
{
    if (value >= 0) {
        values.papers.Write_Scale = value;
        values.dimensions.Scale = value;
    } else {
        values.papers.Write_Scale = rememberedWriteScale;
        values.dimensions.Scale = rememberedDimScale;
    }
}

// Looks in the "autostart" folder beside the profile folder. outPath is filled in whether or not
// the file exists, so a caller can use it to create the shortcut; an error while testing counts as
// not found.
bool DrawAppSettings::FindLauncherStartupShortcut(std::string& outPath) const
{
    outPath = (cw::ProfileFolder().parent_path() / "autostart" / (launcherName + ".desktop")).string();
    std::error_code ec;
    return fs::exists(outPath, ec);
}

// ---- histories ----------------------------------------------------------------

void DrawAppSettings::AddDrawingFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    // The newest folder is first. A known folder is only moved to the front, so nothing is
    // dropped; for a new one a full list of ten loses its last entry before the insert and holds
    // ten again. Folders are compared as plain text, so the same folder written in two ways gives
    // two entries.
    auto& list = values.folder.tvd;
    auto it = std::find(list.begin(), list.end(), folder);
    if (it != list.end())
        list.erase(it);
    else if (list.size() >= kFolderListMax)
        list.erase(list.begin() + (kFolderListMax - 1), list.end());
    list.insert(list.begin(), folder);
    // Stored at once, unlike the typed texts, which wait for the next group 98 save.
    LoadSaveSettings(16);
}

void DrawAppSettings::AddTypedHistory(const std::string& textCp932)
{
    if (textCp932.empty())
        return;
    // Moves the text to the front and keeps the newest twenty. The list changes in memory only. It
    // is compared and kept as CP932, so a caller must not pass UTF-8.
    auto& list = values.papers.Word;
    auto it = std::find(list.begin(), list.end(), textCp932);
    if (it != list.end())
        list.erase(it);
    list.insert(list.begin(), textCp932);
    while (list.size() > kTextListMax)
        list.pop_back();
}

void DrawAppSettings::RememberFolder(std::vector<std::string>& list, const char* format, int firstCommand,
                                     const std::string& currentFolder, const std::string& lastFile)
{
    // One batch spans the folder list and the recent-file list, which are written together.
    cw::Profile::Batch batch(profile_);
    // An empty folder adds nothing, but the list is still written and the file still goes into its
    // recent list.
    if (!currentFolder.empty()) {
        auto it = std::find(list.begin(), list.end(), currentFolder);
        if (it != list.end())
            list.erase(it);
        else if (list.size() >= kFolderListMax)
            list.erase(list.begin() + (kFolderListMax - 1), list.end());
        list.insert(list.begin(), currentFolder);
    }
    WriteFolderList(format, list);
    // The recent list is looked up by its first command id; when there is none, only the folders
    // are stored.
    if (RecentFileList* r = recent.GetRecentListById(firstCommand)) {
        r->Add(lastFile);
        r->WriteList(profile_);
    }
}

// This method and the two after it differ only in the list, the key format and the recent list.
// The format must be the one LoadAll passes to ReadFolderList for the same list.
void DrawAppSettings::RememberParameFolder(const std::string& currentFolder, const std::string& lastFile)
{
    RememberFolder(values.folder.prm, "prm#%d", kRecentParameFirst, currentFolder, lastFile);
}

void DrawAppSettings::RememberPartFolder(const std::string& currentFolder, const std::string& lastFile)
{
    RememberFolder(values.folder.pt, "pt#%d", kRecentPartFirst, currentFolder, lastFile);
}

void DrawAppSettings::RememberBatFolder(const std::string& currentFolder, const std::string& lastFile)
{
    RememberFolder(values.folder.bat, "bat#%d", kRecentBatFirst, currentFolder, lastFile);
}

// ---- recent-list commands --------------------------------------------------------

bool DrawAppSettings::OnRecentCommand(int command, RecentCommandHost& host)
{
    // Returns false only when the id belongs to no recent list; every other path returns true,
    // even when the file is missing or the user stays with the present drawing.
    RecentFileList* list = nullptr;
    int index = 0;
    if (!recent.ResolveCommand(command, list, index))
        return false;
    // A copy, because Add and Remove below change the list while the path is still needed.
    const std::string path = (*list)[index];
    const int first = list->FirstCommand();
    constexpr int kMsgFileNotFound = 986;

    // The running command is ended before anything else, even for an empty entry. If
    // MayOpenDrawing refuses, the list and the drawing stay as they are.
    if (first == kRecentDrawingFirst) {
        host.EndRunningCommand();
        if (path.empty()) {
            list->Remove(index);
            return true;
        }
        if (!host.MayOpenDrawing(path))
            return true;
        if (host.OpenDrawing(path)) {
            // A drawing that opened makes its folder the newest drawing folder, and
            // AddDrawingFolder saves that list.
            std::string folder;
            FsFolderOf(path, folder);
            AddDrawingFolder(folder);
        } else {
            // A drawing that failed to open loses its entry, and a new drawing is started in its
            // place.
            list->Remove(index);
            host.FileNew();
        }
        return true;
    }
    if (first == kRecentTemplateFirst) {
        if (!path.empty()) {
            host.EndRunningCommand();
            host.FileNewWithTemplate(path);
        }
        // Tested after the new drawing was started: an entry that is empty or whose file does not
        // exist is taken off the list.
        if (path.empty() || !host.FileExists(path))
            list->Remove(index);
        return true;
    }
    if (first == kRecentParameFirst || first == kRecentPartFirst || first == kRecentBatFirst) {
        if (path.empty()) {
            list->Remove(index);
            return true;
        }
        // Looked up once and kept, so the change to the list and the decision to run the launcher
        // agree even if the file changes in between.
        const bool exists = host.FileExists(path);
        if (exists) {
            list->Add(path);
        } else {
            host.ShowMessage(kMsgFileNotFound);
            list->Remove(index);
        }
        // The list is stored before the launcher runs, so its new order or the removal is kept
        // whatever the launcher does.
        list->WriteList(profile_);
        if (exists)
            host.RunLauncher(first, path);
        return true;
    }
    // Keyed lists of the dialogs' drop-downs.
    if (path.empty()) {
        list->Remove(index);
        return true;
    }
    if (!host.FileExists(path)) {
        host.ShowMessage(kMsgFileNotFound);
        list->Remove(index);
        return true;
    }
    if (first == kRecentDxtFirst) {
        // The dialog that owns the drop-down is closed first; then the settings are loaded and the
        // main window is notified by a posted message.
        host.CloseOwner();
        host.LoadDxfSettings(path);
        host.PostToMainWindow(33085);
    } else {
        // The path has to be in place before the message is sent, since the message carries only a
        // number.
        recent.chosenPath = path;
        host.SendToOwner(1589);
    }
    return true;
}

// ---- display paths --------------------------------------------------------------

namespace {
// Whether text starts with prefix followed by '/' or its end.
bool StartsWithFolder(std::string_view text, std::string_view prefix)
{
    // An empty prefix would match any text, so it is refused; this keeps special folders without a
    // path or label out of the search.
    if (prefix.empty() || text.substr(0, prefix.size()) != prefix)
        return false;
    // The match must end at a folder border: "/data/a" matches "/data/a/x" and "/data/a" itself
    // but not "/data/ab/x". Equal length is tested first, so the character after the prefix is
    // read only when there is one. A prefix that ends in '/' carries its own border.
    return text.size() == prefix.size() || text[prefix.size()] == '/' || prefix.back() == '/';
}
}  // namespace

// Replaces a leading special folder by its label: with the folder "/data/Documents" labelled
// "Documents", "/data/Documents/a.tvd" becomes "Documents/a.tvd". The first matching folder in
// list order is used, and a path outside all of them is returned unchanged.
std::string DrawAppSettings::DisplayPath(const std::string& path) const
{
    for (size_t i = 0; i < specialFolderPaths.size() && i < specialFolderLabels.size(); ++i) {
        const std::string& folder = specialFolderPaths[i];
        if (StartsWithFolder(path, folder))
            return specialFolderLabels[i] + path.substr(folder.size());
    }
    return path;
}

// Reverses DisplayPath in place and stops after the first match, so if two folders share a label,
// the earlier one is used. It goes by the text alone: a relative path that begins with a label is
// expanded as well. Text without a known label is left as it is.
void DrawAppSettings::ExpandDisplayPath(std::string& text) const
{
    for (size_t i = 0; i < specialFolderPaths.size() && i < specialFolderLabels.size(); ++i) {
        const std::string& label = specialFolderLabels[i];
        if (!specialFolderPaths[i].empty() && StartsWithFolder(text, label)) {
            text = specialFolderPaths[i] + text.substr(label.size());
            return;
        }
    }
}

// ---- DXF section accessors ---------------------------------------------------------

void ProfileWriteDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                           std::string_view value)
{
    // With a file given, the value goes into the "DXF" section of that file; with null it goes
    // into the same section of the program's profile. The other three accessors choose in the same
    // way, so one set of calls serves both the program's settings and a separate settings file.
    if (ini)
        cw::PrivateProfileWriteString("DXF", key, value, *ini);
    else
        app.WriteStringCp932("DXF", key, value);
}

// The file form has no integer writer here, so the number is turned into decimal text for it.
void ProfileWriteDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key, int value)
{
    if (ini)
        cw::PrivateProfileWriteString("DXF", key, std::to_string(value), *ini);
    else
        app.WriteInt("DXF", key, value);
}

void ProfileReadDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                          std::string_view def, std::string& result)
{
    // The default is handed to whichever source is read, and the result is cut to 1023 bytes on a
    // character boundary, so a long value comes back shortened rather than with half a character
    // at its end.
    std::string v = ini ? cw::PrivateProfileGetString("DXF", key, def, *ini) : app.GetStringCp932("DXF", key, def);
    result = cw::MbTruncate(v, 1023);
}

int ProfileReadDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key, int def)
{
    return ini ? cw::PrivateProfileGetInt("DXF", key, def, *ini) : app.GetInt("DXF", key, def);
}

}  // namespace tv
