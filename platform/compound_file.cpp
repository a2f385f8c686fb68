/*
 * Reads and writes compound files, which hold a tree of storages and streams, through libgsf.
 * Opening a file first walks its whole structure with CfbChecker; the index built there then
 * supplies names, sizes and tree order, while libgsf supplies the stream bytes from the same open
 * file. Storages and stream readers share that index and keep the libgsf objects they stand on
 * alive. Writing goes the other way: a writer nests open storages on a stack, with at most one
 * stream open in the innermost one, and sends the bytes to an AtomicFile's temporary. The target
 * changes only when Commit has closed everything from the inside out. InitGsf must have succeeded
 * before a call goes through g_gsf, so both Create and OpenCompoundFile begin with it.
 */
#include "platform/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "platform/atomic_file.h"
#include "platform/file_error.h"
#include "platform/regular_file.h"
#include "platform/shared_library.h"
#include "platform/utf8.h"

namespace cw {

namespace {

constexpr const char* kFormatMessage = "ファイル形式が違います。";
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// CompoundStreamReader::Read asks libgsf for at most this many bytes at a time, 1 MiB, and
// advances its position after each piece.
constexpr std::size_t kReadPiece = 1 << 20;

// libgsf reports damaged files through GLib warnings as well as through its
// results; the results are what counts here, the warnings are kept only as
// the detail of the failure.
thread_local std::string g_last_gsf_warning;

// Only the newest message is kept, for the thread that raised it. Code that wants the warning of
// one particular call clears the string just before that call.
void GsfLogHandler(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  g_last_gsf_warning = message ? message : "";
}

// libgsf (with the GLib it stands on) is loaded when the first compound
// file is opened or made: a program that reads or writes none never maps it
// and the libraries it brings.
#define CW_GSF_CALLS(X)                                                                      \
  X(gsf_init) X(g_log_set_handler) X(g_error_free) X(g_object_unref)                        \
  X(g_type_check_instance_cast) X(g_type_check_instance_is_a) X(gsf_infile_get_type)        \
  X(gsf_output_get_type) X(gsf_outfile_get_type) X(gsf_infile_child_by_name)                \
  X(gsf_infile_num_children) X(gsf_input_read) X(gsf_input_size) X(gsf_input_stdio_new_FILE) \
  X(gsf_infile_msole_new) X(gsf_output_close) X(gsf_output_is_closed)                       \
  X(gsf_output_stdio_new_FILE) X(gsf_outfile_msole_new) X(gsf_outfile_new_child)            \
  X(gsf_output_write)

// Library functions are reached through this type's members, so a call newly used below has to be
// added to the list above as well.
CW_LIBRARY_CALLS(GsfLibrary, CW_GSF_CALLS);

// Filled once inside InitGsf's call_once and only read afterwards. Objects of the library exist
// only after that, so code that holds one may use g_gsf without checking again.
GsfLibrary g_gsf;
std::string g_gsfFailure;  // why libgsf could not be loaded; empty when loaded

// The library's calls, loaded and set up once; false (g_gsfFailure says
// why) when the library or one of its calls is missing.
bool InitGsf() {
  // The flag is spent even when loading fails, because the lambda returns normally. A missing
  // library is therefore not tried again in this process, and each later call gives the same
  // failure.
  static std::once_flag once;
  std::call_once(once, [] {
    const GsfLibrary* lib = LoadLibraryCalls<GsfLibrary>("libgsf-1.so.114", &g_gsfFailure);
    if (!lib) return;
    g_gsf = *lib;
    g_gsf.gsf_init();
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                    G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    // Handlers are set per log domain, so messages of other GLib users in the process keep their
    // own handling.
    for (const char* domain : {"libgsf:msole", "libgsf", "libgsf:utils", "GLib-GObject"})
      g_gsf.g_log_set_handler(domain, levels, GsfLogHandler, nullptr);
  });
  return g_gsfFailure.empty();
}

// The library's checked casts between its object types.
template <class T>
T* GsfCast(void* object, GType type) {
  // The check needs the run-time type that the caller passes in. The three helpers below pair each
  // C type with its matching type number, and a new helper must keep such a pair.
  return reinterpret_cast<T*>(
      g_gsf.g_type_check_instance_cast(static_cast<GTypeInstance*>(object), type));
}
GsfInfile* AsInfile(void* o) { return GsfCast<GsfInfile>(o, g_gsf.gsf_infile_get_type()); }
GsfOutput* AsOutput(void* o) { return GsfCast<GsfOutput>(o, g_gsf.gsf_output_get_type()); }
GsfOutfile* AsOutfile(void* o) { return GsfCast<GsfOutfile>(o, g_gsf.gsf_outfile_get_type()); }
bool IsInfile(void* o) {
  return o && g_gsf.g_type_check_instance_is_a(static_cast<GTypeInstance*>(o),
                                               g_gsf.gsf_infile_get_type());
}

// Takes over e and frees it, so the caller must not use it again. A null error, or one without
// text, falls back to the last warning of this thread.
std::string GErrorText(GError* e) {
  std::string text = e && e->message ? e->message : "";
  if (e) g_gsf.g_error_free(e);
  if (text.empty()) text = g_last_gsf_warning;
  return text;
}

// Writes every field, so nothing of an earlier failure stays in a reused StorageError. That
// includes damaged, which a caller has to set after this call, not before.
void SetError(StorageError* err, StorageError::Kind kind, const std::string& file,
              std::string detail, int os_error = 0) {
  if (!err) return;
  err->kind = kind;
  err->file = file;
  err->detail = std::move(detail);
  err->os_error = os_error;
  err->damaged = false;
}

// Only a to z are folded. "Data" equals "DATA", but bytes of 0x80 and above must agree exactly, so
// accented or full-width letters that differ in case count as different names.
bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Number of UTF-16 units of a UTF-8 name, or -1 when it is not valid UTF-8.
int Utf16Length(std::string_view s) {
  int units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four.
    // A continuation byte in this place gives 0 and is refused, as is a sequence running past the
    // end.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return -1;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    // A four-byte sequence stands for a character above U+FFFF, which takes a surrogate pair in
    // UTF-16. A three-byte kanji followed by "A" gives 2 units, and so does a single four-byte
    // character.
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

bool ValidEntryName(std::string_view name, std::string* why) {
  if (name.empty()) {
    *why = "empty entry name";
    return false;
  }
  // The explicit length 5 keeps the NUL in the set; built from the bare literal, the view would
  // end before it. A name with a NUL inside would also be cut there when passed on as a C string.
  if (name.find_first_of(std::string_view("/\\:!\0", 5)) != std::string_view::npos) {
    *why = "entry name holds a character the format does not allow";
    return false;
  }
  const int units = Utf16Length(name);
  if (units < 0) {
    *why = "entry name is not valid UTF-8";
    return false;
  }
  // The directory has 64 bytes for a name, which is 32 UTF-16 units with the closing NUL, so 31
  // are left. The limit counts units, not bytes: 31 kanji fit although they take 93 bytes of
  // UTF-8.
  if (units > 31) {
    *why = "entry name longer than 31 characters";
    return false;
  }
  return true;
}

}  // namespace

// Only an Io failure is worded from its errno value. Every other kind gets the damaged-file or the
// wrong-format text, and detail appears in neither, so it is there for callers that look at the
// field.
std::string StorageError::Message() const {
  if (kind == Kind::Io) return CFileException::FromErrno(os_error, file).GetErrorMessage();
  return file + "\n" + (damaged ? DamagedText() : std::string(kFormatMessage));
}

std::string StorageError::DamagedText() { return "ファイルが壊れているか、途中で切れています。"; }

// ------------------------------------------------------ structure check
//
// Before libgsf sees a file, its structure is walked once: header, the
// extended allocation table chain, the allocation table, the directory
// chain and tree, the mini allocation table and every stream's chain.
// Every sector number must lie inside the file, every chain must end
// without visiting a sector twice and be long enough for its stream, every
// directory link must name a used entry reached only once, and every name
// must end in its NUL.  The walk also gives the exact entry names, which
// libgsf shortens for some well-known streams.

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Upper bound for the number of sectors. Sector numbers inside a file thus stay below the special
// values above, and s + 1 in ReadSector cannot wrap in 32 bits.
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;

// One 128-byte directory record. Unused records (type 0) are kept as well, because left, right and
// child are positions in the directory and would point at the wrong entry if any were left out.
struct RawEntry {
  std::string name;  // UTF-8
  int type = 0;  // 1 storage, 2 stream, 5 root
  std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream, start = 0;
  std::uint64_t size = 0;
  std::vector<std::uint32_t> children;  // storages: entries in tree order
};

// Entry 0 is the root storage. The index does not change after the check, so storages can share it
// and refer to their entry by number.
struct CfbIndex {
  std::vector<RawEntry> entries;
};

// Put together byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Checks one file, once: the tables are appended to and never reset, so each file needs a new
// object. The FILE is borrowed and its position is left wherever the last read ended, so the
// caller has to seek before using it again.
class CfbChecker {
 public:
  CfbChecker(std::FILE* f, std::uint64_t size) : f_(f), file_size_(size) {}

  bool Run(CfbIndex* index, std::string* why) {
    why_ = why;
    // The order matters, as each step uses what the earlier ones checked: sector size and counts,
    // then the list of table sectors, then the table that Chain follows, then the entries. The
    // first failure stops the walk, and index may then be filled only in part.
    return Header() && Difat() && LoadFat() && Directory(index) && Tree(index) && MiniFat(index) &&
           Streams(index);
  }

 private:
  bool Bad(std::string text) {
    *why_ = std::move(text);
    return false;
  }

  bool ReadAt(std::uint64_t offset, std::uint8_t* dst, std::size_t n) {
    // The offset is compared first so that the subtraction cannot wrap; adding offset and n
    // instead could overflow.
    if (offset > file_size_ || n > file_size_ - offset) return false;
    if (::fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, f_) == n;
  }

  bool ReadSector(std::uint32_t s, std::vector<std::uint8_t>* buf) {
    buf->assign(ss_, 0);
    // The header takes the place of one whole sector, so sector 0 begins at ss_. With 512-byte
    // sectors, sector 3 begins at 4 * 512 = 2048.
    const std::uint64_t off = static_cast<std::uint64_t>(s + 1) * ss_;
    if (off >= file_size_) return Bad("sector " + std::to_string(s) + " lies outside the file");
    // The last sector of a file may be short; the rest reads as zeros.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ss_, file_size_ - off));
    if (!ReadAt(off, buf->data(), n)) return Bad("cannot read sector " + std::to_string(s));
    return true;
  }

  bool Header() {
    std::uint8_t h[512];
    if (file_size_ < 512 || !ReadAt(0, h, 512)) return Bad("file shorter than the header");
    if (std::memcmp(h, kSignature, 8) != 0) return Bad("no compound-file signature");
    if (Le16(h + 0x1C) != 0xFFFE) return Bad("bad byte order mark");
    // The size is stored as a power of two: 9 gives 512 bytes and 12 gives 4096.
    const unsigned shift = Le16(h + 0x1E);
    if (shift != 9 && shift != 12) return Bad("unsupported sector size");
    if (Le16(h + 0x20) != 6) return Bad("unsupported mini sector size");
    ss_ = 1u << shift;
    v4_ = shift == 12;
    num_fat_ = Le32(h + 0x2C);
    dir_start_ = Le32(h + 0x30);
    cutoff_ = Le32(h + 0x38);
    if (cutoff_ != 4096) return Bad("unsupported mini stream cutoff");
    minifat_start_ = Le32(h + 0x3C);
    num_minifat_ = Le32(h + 0x40);
    difat_start_ = Le32(h + 0x44);
    num_difat_ = Le32(h + 0x48);
    for (int i = 0; i < 109; ++i) header_difat_[i] = Le32(h + 0x4C + 4 * i);
    // Must come before the next line, whose subtraction would wrap for a file smaller than one
    // sector. With 4096-byte sectors, a file of 1000 bytes passes the 512-byte test above but
    // stops here.
    if (file_size_ < ss_) return Bad("file shorter than the header sector");
    // Rounds up, so that a short last sector counts. A file of 1700 bytes with 512-byte sectors
    // has 1188 after the header, which makes 3 sectors, the last with 164 bytes.
    nsec_ = (file_size_ - ss_ + ss_ - 1) / ss_;
    if (nsec_ > kMaxRegular) return Bad("file too large");
    // Bounds the counts before they are used to size memory: LoadFat reserves room for num_fat_
    // whole sectors, which after this test is about the size of the file at most.
    if (num_fat_ > nsec_) return Bad("more allocation sectors than the file holds");
    if (num_difat_ > nsec_) return Bad("more extension sectors than the file holds");
    return true;
  }

  bool Difat() {
    // The header has room for 109 table sector numbers; a longer list goes on in the extension
    // sectors. The loop takes num_fat_ of them at most, since the slots after that carry no
    // sector.
    for (std::uint32_t i = 0; i < 109 && fat_secs_.size() < num_fat_; ++i)
      fat_secs_.push_back(header_difat_[i]);
    std::vector<std::uint8_t> buf;
    std::vector<bool> seen(nsec_, false);
    std::uint32_t s = difat_start_;
    for (std::uint32_t k = 0; k < num_difat_ && fat_secs_.size() < num_fat_; ++k) {
      if (s >= nsec_) return Bad("extension sector number outside the file");
      if (seen[s]) return Bad("cycle in the extension sector chain");
      seen[s] = true;
      if (!ReadSector(s, &buf)) return false;
      // The last number of an extension sector links to the next one. A 512-byte sector holds 127
      // entries and the link at byte 508. With 300 table sectors, 109 come from the header, 127
      // from the first extension sector and 64 from the second.
      const std::uint32_t per = ss_ / 4 - 1;
      for (std::uint32_t i = 0; i < per && fat_secs_.size() < num_fat_; ++i)
        fat_secs_.push_back(Le32(buf.data() + 4 * i));
      s = Le32(buf.data() + 4 * per);
    }
    // Reached with too few entries when num_difat_ ran out first. A table with a part missing
    // would give every later sector the wrong position in fat_.
    if (fat_secs_.size() < num_fat_) return Bad("allocation sector list ends early");
    return true;
  }

  bool LoadFat() {
    std::vector<bool> seen(nsec_, false);
    std::vector<std::uint8_t> buf;
    fat_.reserve(static_cast<std::size_t>(num_fat_) * (ss_ / 4));
    for (std::uint32_t s : fat_secs_) {
      // The list was copied unchecked by Difat, so the numbers are tested here, before anything is
      // read through them.
      if (s >= nsec_) return Bad("allocation sector number outside the file");
      if (seen[s]) return Bad("allocation sector listed twice");
      seen[s] = true;
      if (!ReadSector(s, &buf)) return false;
      // Sectors are joined in list order, so that fat_[s] is the sector that follows s in its
      // chain.
      for (std::uint32_t i = 0; i < ss_ / 4; ++i) fat_.push_back(Le32(buf.data() + 4 * i));
    }
    return true;
  }

  // Follows a chain of the allocation table from start.
  bool Chain(std::uint32_t start, std::vector<std::uint32_t>* out, const char* what) {
    out->clear();
    std::vector<bool> seen(nsec_, false);
    // A start of kEndOfChain gives an empty chain and succeeds; whether that is enough is for the
    // caller to decide. Start 4 with fat_[4] = 5 and fat_[5] = kEndOfChain gives 4, 5.
    for (std::uint32_t s = start; s != kEndOfChain; s = fat_[s]) {
      // Both limits are needed: the table may cover fewer sectors than the file has, or go on past
      // its end. The test runs before the loop step reads fat_[s]. Special values such as
      // 0xFFFFFFFF fail here too, as nsec_ never exceeds kMaxRegular.
      if (s >= nsec_ || s >= fat_.size())
        return Bad(std::string("sector number outside the file in the chain of ") + what);
      // Without this a chain that leads back into itself would never end and out would grow
      // without limit.
      if (seen[s]) return Bad(std::string("cycle in the chain of ") + what);
      seen[s] = true;
      out->push_back(s);
    }
    return true;
  }

  bool Directory(CfbIndex* index) {
    std::vector<std::uint32_t> chain;
    if (!Chain(dir_start_, &chain, "the directory")) return false;
    if (chain.empty()) return Bad("empty directory");
    std::vector<std::uint8_t> buf;
    for (std::uint32_t s : chain) {
      if (!ReadSector(s, &buf)) return false;
      // Four entries fit in a 512-byte sector and 32 in one of 4096.
      for (std::uint32_t off = 0; off + 128 <= ss_; off += 128) {
        const std::uint8_t* d = buf.data() + off;
        RawEntry e;
        e.type = d[66];
        if (e.type != 0 && e.type != 1 && e.type != 2 && e.type != 5)
          return Bad("directory entry of unknown type");
        if (e.type != 0) {
          const unsigned len = Le16(d + 64);
          // The length is in bytes and includes the NUL, so it is even and at least 2. The limit
          // of 64 also keeps the reads below inside the name field.
          if (len < 2 || len > 64 || (len & 1)) return Bad("bad directory entry name length");
          // Units without the NUL: "Data" has length 10, which gives 4, and the NUL is expected at
          // byte 8.
          const unsigned units = len / 2 - 1;
          if (Le16(d + 2 * units) != 0) return Bad("directory entry name without its NUL");
          for (unsigned i = 0; i < units; ++i) {
            std::uint32_t c = Le16(d + 2 * i);
            // A high surrogate is joined with a low one that follows it: 0xD83D, 0xDE00 becomes
            // 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the second half.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
              const std::uint32_t lo = Le16(d + 2 * (i + 1));
              if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
              }
            }
            // A surrogate still left here has no partner and no valid UTF-8 form, so the
            // replacement character takes its place.
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            AppendUtf8(&e.name, c);
          }
          e.left = Le32(d + 68);
          e.right = Le32(d + 72);
          e.child = Le32(d + 76);
          e.start = Le32(d + 116);
          e.size = Le32(d + 120);
          // With 512-byte sectors only the low 32 bits count as the size and the upper half is
          // ignored.
          if (v4_) e.size |= static_cast<std::uint64_t>(Le32(d + 124)) << 32;
        }
        index->entries.push_back(std::move(e));
      }
    }
    // Entry 0 is there to look at, since the chain was not empty and each sector gave at least
    // four entries.
    if (index->entries[0].type != 5) return Bad("directory does not start with the root");
    return true;
  }

  // Siblings in a storage form a binary tree through left and right, and child names the top of
  // that tree. The walk turns each tree into a flat list in children, which Lookup and List go
  // through later.
  bool Tree(CfbIndex* index) {
    auto& es = index->entries;
    std::vector<bool> seen(es.size(), false);
    seen[0] = true;
    // Storages still to expand.
    std::vector<std::uint32_t> storages{0};
    while (!storages.empty()) {
      const std::uint32_t st = storages.back();
      storages.pop_back();
      // In-order walk of the storage's tree without recursion.
      std::vector<std::uint32_t> stack;
      std::uint32_t cur = es[st].child;
      std::vector<std::uint32_t> order;
      // Tests a link before it is followed and marks its entry as reached. seen covers the whole
      // directory, not one storage, so an entry cannot belong to two storages or be linked twice
      // within one.
      auto enter = [&](std::uint32_t n) -> bool {
        if (n == kNoStream) return true;
        if (n >= es.size() || es[n].type == 0 || es[n].type == 5)
          return Bad("directory link to an unused entry");
        if (seen[n]) return Bad("cycle in the directory tree");
        seen[n] = true;
        return true;
      };
      if (!enter(cur)) return false;
      while (cur != kNoStream || !stack.empty()) {
        // Goes down to the leftmost entry, then takes entries back off the stack, each before its
        // right subtree. A child link to 2 with left 1 and right 3 gives the order 1, 2, 3. The
        // stack is a vector, so a very lopsided tree in a file costs heap memory, not call depth.
        while (cur != kNoStream) {
          stack.push_back(cur);
          const std::uint32_t l = es[cur].left;
          if (!enter(l)) return false;
          cur = l;
        }
        cur = stack.back();
        stack.pop_back();
        order.push_back(cur);
        const std::uint32_t r = es[cur].right;
        if (!enter(r)) return false;
        cur = r;
      }
      // Sub-storages are expanded in turn; their trees' roots are entered
      // then, so a link back to any entry already reached is a cycle.
      for (std::uint32_t n : order)
        if (es[n].type == 1) storages.push_back(n);
      // The list is moved away here, so the loop over order has to come first.
      es[st].children = std::move(order);
    }
    return true;
  }

  bool MiniFat(CfbIndex* index) {
    // The root entry's start and size describe the mini stream, the container in which the small
    // streams are stored in 64-byte pieces.
    const RawEntry& root = index->entries[0];
    // Without a mini stream minifat_ stays empty, and Streams then refuses any small stream that
    // is not empty.
    if (root.size == 0) return true;
    if (!Chain(root.start, &mini_stream_, "the mini stream")) return false;
    if (static_cast<std::uint64_t>(mini_stream_.size()) * ss_ < root.size)
      return Bad("mini stream shorter than its size");
    std::vector<std::uint32_t> chain;
    if (!Chain(minifat_start_, &chain, "the mini allocation table")) return false;
    std::vector<std::uint8_t> buf;
    for (std::uint32_t s : chain) {
      if (!ReadSector(s, &buf)) return false;
      for (std::uint32_t i = 0; i < ss_ / 4; ++i) minifat_.push_back(Le32(buf.data() + 4 * i));
    }
    return true;
  }

  bool Streams(CfbIndex* index) {
    // Number of whole mini sectors: a root size of 640 allows the numbers 0 to 9.
    const std::uint64_t mini_count = index->entries[0].size / 64;
    std::vector<std::uint32_t> chain;
    // Goes through all entries rather than the tree, so a stream that no storage links to must be
    // sound too.
    for (const RawEntry& e : index->entries) {
      // The start of an empty stream is not looked at, whatever it holds.
      if (e.type != 2 || e.size == 0) continue;
      // Besides catching damage, this bounds the memory that ReadStreamInto asks for by the size
      // of the file.
      if (e.size > file_size_) return Bad("stream '" + e.name + "' larger than the file");
      // A stream of 4095 bytes is in the mini stream, one of 4096 in ordinary sectors. Each kind
      // of chain has its own table, and its numbers mean nothing in the other.
      if (e.size < cutoff_) {
        std::vector<bool> seen(static_cast<std::size_t>(mini_count), false);
        std::uint64_t n = 0;
        for (std::uint32_t s = e.start; s != kEndOfChain; s = minifat_[s]) {
          if (s >= mini_count || s >= minifat_.size())
            return Bad("mini sector number outside the mini stream in '" + e.name + "'");
          if (seen[s]) return Bad("cycle in the mini chain of '" + e.name + "'");
          seen[s] = true;
          ++n;
        }
        // 100 bytes need two mini sectors: one gives 64 and fails, two give 128 and pass. A chain
        // longer than needed is accepted.
        if (n * 64 < e.size) return Bad("mini chain of '" + e.name + "' shorter than its size");
      } else {
        if (!Chain(e.start, &chain, ("'" + e.name + "'").c_str())) return false;
        if (static_cast<std::uint64_t>(chain.size()) * ss_ < e.size)
          return Bad("chain of '" + e.name + "' shorter than its size");
      }
    }
    return true;
  }

  std::FILE* f_;
  // Taken once when the file was opened; every offset is tested against it.
  std::uint64_t file_size_;
  std::string* why_ = nullptr;
  std::uint32_t ss_ = 512;
  bool v4_ = false;
  // Sectors after the header, a short last one included. Valid sector numbers are below it.
  std::uint64_t nsec_ = 0;
  std::uint32_t num_fat_ = 0, dir_start_ = 0, cutoff_ = 4096, minifat_start_ = 0, num_minifat_ = 0,
                difat_start_ = 0, num_difat_ = 0;
  std::uint32_t header_difat_[109] = {};
  std::vector<std::uint32_t> fat_secs_;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> minifat_;
  std::vector<std::uint32_t> mini_stream_;
};

}  // namespace

// ---------------------------------------------------------------- reading

struct CompoundStorage::Impl {
  // One reference is owned here and released by the destructor; the constructor takes over the
  // caller's without adding another.
  GsfInfile* infile = nullptr;
  // Shared by the root and every storage opened below it, so it lives as long as the last of them.
  std::shared_ptr<const CfbIndex> index;
  std::uint32_t entry = 0;  // this storage in the index
  std::string file;
  std::uint64_t file_size = 0;

  Impl(GsfInfile* f, std::shared_ptr<const CfbIndex> idx, std::uint32_t e, std::string name,
       std::uint64_t size)
      : infile(f), index(std::move(idx)), entry(e), file(std::move(name)), file_size(size) {}
  ~Impl() {
    if (infile) g_gsf.g_object_unref(infile);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The index entry of the child called name (exact, then ignoring ASCII
  // case), or -1.
  long Lookup(std::string_view name) const {
    // Two children may differ only in case in a file made elsewhere. With "DATA" before "Data",
    // asking for "Data" finds the second, while "data" finds the first in tree order.
    long loose = -1;
    for (std::uint32_t n : index->entries[entry].children) {
      const std::string& child = index->entries[n].name;
      if (name == child) return n;
      if (loose < 0 && AsciiEqualNoCase(name, child)) loose = n;
    }
    return loose;
  }

  // Opens the libgsf child for index entry n (libgsf drops the leading
  // control character of some well-known names).
  GsfInput* OpenChild(std::uint32_t n, StorageError* err) const {
    const std::string& raw = index->entries[n].name;
    g_last_gsf_warning.clear();
    GsfInput* child = g_gsf.gsf_infile_child_by_name(infile, raw.c_str());
    std::size_t skip = 0;
    // Takes off one control character per attempt, and only while the lookup fails: byte 5
    // followed by "Summary" is tried whole and then as "Summary". The result is the library's
    // object, which the caller has to release.
    while (!child && skip < raw.size() && static_cast<unsigned char>(raw[skip]) < 0x20) {
      ++skip;
      child = g_gsf.gsf_infile_child_by_name(infile, raw.c_str() + skip);
    }
    if (!child)
      SetError(err, StorageError::Kind::Format, file,
               "cannot open entry '" + raw + "'" +
                   (g_last_gsf_warning.empty() ? "" : ": " + g_last_gsf_warning));
    return child;
  }

  CompoundEntry EntryOf(std::uint32_t n) const {
    const RawEntry& e = index->entries[n];
    CompoundEntry out;
    out.name = e.name;
    out.is_storage = e.type == 1;
    out.size = out.is_storage ? 0 : e.size;
    return out;
  }
};

// Copies share one Impl, so the library's object is released with the last copy, sub-storage
// handles having their own. A default-made storage has no Impl, and the methods test for that.
CompoundStorage::CompoundStorage() = default;
CompoundStorage::~CompoundStorage() = default;
CompoundStorage::CompoundStorage(const CompoundStorage&) = default;
CompoundStorage& CompoundStorage::operator=(const CompoundStorage&) = default;
CompoundStorage::CompoundStorage(CompoundStorage&&) noexcept = default;
CompoundStorage& CompoundStorage::operator=(CompoundStorage&&) noexcept = default;

const std::string& CompoundStorage::file() const {
  // A reference is returned, so the empty answer needs an object that outlives the call.
  static const std::string empty;
  return impl_ ? impl_->file : empty;
}

std::vector<CompoundEntry> CompoundStorage::List(StorageError* err) const {
  std::vector<CompoundEntry> out;
  if (!impl_) {
    SetError(err, StorageError::Kind::Usage, {}, "storage not open");
    return out;
  }
  for (std::uint32_t n : impl_->index->entries[impl_->entry].children)
    out.push_back(impl_->EntryOf(n));
  return out;
}

// entry may be null when only the presence matters, and it is left as it was when nothing is
// found. A storage that is not open just counts as not having the name.
bool CompoundStorage::Find(std::string_view name, CompoundEntry* entry) const {
  if (!impl_) return false;
  const long n = impl_->Lookup(name);
  if (n < 0) return false;
  if (entry) *entry = impl_->EntryOf(static_cast<std::uint32_t>(n));
  return true;
}

// The destructor body releases input before the members go, so the storage is still there at that
// moment. A reader may thus outlive the CompoundStorage it came from.
struct CompoundStreamReader::Impl {
  std::shared_ptr<CompoundStorage::Impl> storage;  // keeps the file open
  GsfInput* input = nullptr;
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t done = 0;
  // Once set, every further Read fails: after a broken read the library's position and done may no
  // longer agree.
  bool failed = false;

  ~Impl() {
    if (input) g_gsf.g_object_unref(input);
  }
};

CompoundStreamReader::CompoundStreamReader() = default;
CompoundStreamReader::~CompoundStreamReader() = default;
CompoundStreamReader::CompoundStreamReader(CompoundStreamReader&&) noexcept = default;
CompoundStreamReader& CompoundStreamReader::operator=(CompoundStreamReader&&) noexcept = default;

std::uint64_t CompoundStreamReader::size() const { return impl_ ? impl_->size : 0; }
std::uint64_t CompoundStreamReader::position() const { return impl_ ? impl_->done : 0; }

bool CompoundStreamReader::Read(void* dst, std::size_t n, StorageError* err) {
  if (!impl_) {
    SetError(err, StorageError::Kind::Usage, {}, "stream not open");
    return false;
  }
  Impl& r = *impl_;
  const std::string& file = r.storage->file;
  // done never exceeds size, so the subtraction cannot wrap. A request is met whole or not at all:
  // with 90 of 100 bytes read, asking for 20 fails without handing out the last 10, and the reader
  // stays failed.
  if (r.failed || n > r.size - r.done) {
    r.failed = true;
    SetError(err, StorageError::Kind::Format, file,
             "read beyond the end of stream '" + r.name + "'");
    return false;
  }
  auto* p = static_cast<guint8*>(dst);
  while (n > 0) {
    // A read of 2.5 MiB becomes pieces of 1, 1 and 0.5 MiB. If a later piece fails, dst already
    // holds the earlier ones, so its content counts only when the whole call succeeds.
    const std::size_t piece = std::min(kReadPiece, n);
    g_last_gsf_warning.clear();
    if (!g_gsf.gsf_input_read(r.input, piece, p)) {
      r.failed = true;
      SetError(err, StorageError::Kind::Format, file,
               "stream '" + r.name + "' cannot be read whole" +
                   (g_last_gsf_warning.empty() ? "" : ": " + g_last_gsf_warning));
      return false;
    }
    p += piece;
    n -= piece;
    r.done += piece;
  }
  return true;
}

bool CompoundStorage::OpenStream(std::string_view name, CompoundStreamReader* out,
                                 StorageError* err) const {
  // Closes whatever out had open, so after a failure it is a closed reader and not the previous
  // stream.
  out->impl_.reset();
  if (!impl_) {
    SetError(err, StorageError::Kind::Usage, {}, "storage not open");
    return false;
  }
  const long n = impl_->Lookup(name);
  // A storage of that name gives NotFound as well. The test for n < 0 has to come first, as n is
  // used as an index after it.
  if (n < 0 || impl_->index->entries[n].type != 2) {
    SetError(err, StorageError::Kind::NotFound, impl_->file,
             "no stream named '" + std::string(name) + "'");
    return false;
  }
  const std::uint64_t size = impl_->index->entries[n].size;
  GsfInput* child = impl_->OpenChild(static_cast<std::uint32_t>(n), err);
  if (!child) return false;
  auto reader = std::make_unique<CompoundStreamReader::Impl>();
  reader->storage = impl_;
  reader->input = child;
  reader->name = std::string(name);
  reader->size = size;
  // The size in the index bounds what Read asks of the library, so the two must agree. On a
  // mismatch reader goes out of scope and releases child.
  if (g_gsf.gsf_input_size(child) != static_cast<gsf_off_t>(size)) {
    SetError(err, StorageError::Kind::Format, impl_->file,
             "stream '" + std::string(name) + "' has an inconsistent size");
    return false;
  }
  out->impl_ = std::move(reader);
  return true;
}

template <class Buffer>
static bool ReadStreamInto(const CompoundStorage& storage, std::string_view name, Buffer* out,
                           StorageError* err) {
  out->clear();
  CompoundStreamReader reader;
  if (!storage.OpenStream(name, &reader, err)) return false;
  try {
    // The whole size is allocated before reading. Running out of memory becomes an ENOMEM error
    // here instead of an exception in the caller.
    out->resize(static_cast<std::size_t>(reader.size()));
  } catch (const std::bad_alloc&) {
    SetError(err, StorageError::Kind::Io, storage.file(), "out of memory", ENOMEM);
    return false;
  }
  if (!reader.Read(out->data(), out->size(), err)) {
    // Pieces read before the failure are dropped, so the caller never sees part of a stream.
    out->clear();
    return false;
  }
  return true;
}

bool CompoundStorage::ReadStream(std::string_view name, std::vector<std::uint8_t>* out,
                                 StorageError* err) const {
  return ReadStreamInto(*this, name, out, err);
}

bool CompoundStorage::ReadStream(std::string_view name, std::string* out, StorageError* err) const {
  return ReadStreamInto(*this, name, out, err);
}

CompoundStorage CompoundStorage::OpenStorage(std::string_view name, StorageError* err) const {
  CompoundStorage result;
  if (!impl_) {
    SetError(err, StorageError::Kind::Usage, {}, "storage not open");
    return result;
  }
  const long n = impl_->Lookup(name);
  if (n < 0 || impl_->index->entries[n].type != 1) {
    SetError(err, StorageError::Kind::NotFound, impl_->file,
             "no storage named '" + std::string(name) + "'");
    return result;
  }
  GsfInput* child = impl_->OpenChild(static_cast<std::uint32_t>(n), err);
  if (!child) return result;
  // The type is tested before the cast, as the child is known only as an input until then.
  if (!IsInfile(child) || g_gsf.gsf_infile_num_children(AsInfile(child)) < 0) {
    // No Impl owns the child yet, so this way out has to release it by hand.
    g_gsf.g_object_unref(child);
    SetError(err, StorageError::Kind::Format, impl_->file,
             "'" + std::string(name) + "' does not open as a storage");
    return result;
  }
  result.impl_ =
      std::make_shared<Impl>(AsInfile(child), impl_->index, static_cast<std::uint32_t>(n),
                             impl_->file, impl_->file_size);
  return result;
}

bool IsCompoundFile(const std::filesystem::path& path) {
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return false;
  }
  unsigned char head[8] = {};
  // Only the first eight bytes are compared. A true result does not mean the file is sound;
  // OpenCompoundFile decides that. A file shorter than eight bytes gives false.
  const bool ok = std::fread(head, 1, 8, f) == 8 && std::memcmp(head, kSignature, 8) == 0;
  std::fclose(f);
  return ok;
}

CompoundStorage OpenCompoundFile(const std::filesystem::path& path, StorageError* err) {
  CompoundStorage result;
  const std::string file = path.string();
  if (!InitGsf()) {
    SetError(err, StorageError::Kind::Io, file, g_gsfFailure, ENOENT);
    return result;
  }
  // Anything but a regular file is refused before a byte is read (a FIFO
  // would block the open for ever).
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) {
    // errno of 0 would read as no error, so EIO takes its place.
    const int os = errno ? errno : EIO;
    SetError(err, StorageError::Kind::Io, file,
             os == EISDIR || os == EINVAL ? "not a regular file" : std::strerror(os), os);
    return result;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int os = errno ? errno : EIO;
    ::close(fd);
    SetError(err, StorageError::Kind::Io, file, std::strerror(os), os);
    return result;
  }
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0) {
    const int os = errno ? errno : EIO;
    std::fclose(f);
    SetError(err, StorageError::Kind::Io, file, std::strerror(os), os);
    return result;
  }
  auto index = std::make_shared<CfbIndex>();
  std::string why;
  const bool sound = CfbChecker(f, static_cast<std::uint64_t>(st.st_size)).Run(index.get(), &why);
  // A file that begins as a compound file but fails the check is damaged
  // (or cut short) rather than of another format.
  unsigned char head[8] = {};
  // Read again from the start because the checker moved the position. A file shorter than eight
  // bytes counts as unsigned.
  const bool signed_ = ::fseeko(f, 0, SEEK_SET) == 0 && std::fread(head, 1, 8, f) == 8 &&
                       std::memcmp(head, kSignature, 8) == 0;
  if (!sound) {
    std::fclose(f);
    SetError(err, StorageError::Kind::Format, file, why);
    // Has to follow SetError, which clears the flag. With it set, Message gives the damaged-file
    // text instead of the wrong-format one.
    if (err) err->damaged = signed_;
    return result;
  }
  GError* e = nullptr;
  g_last_gsf_warning.clear();
  // The file checked is the file read: the same open file from the check
  // to the end, even when another program replaces the path meanwhile.
  // Plain reading rather than a mapping: a file cut short by someone else
  // while it is open must give a read error, not a bus error.
  if (::fseeko(f, 0, SEEK_SET) != 0) {
    const int os = errno ? errno : EIO;
    std::fclose(f);
    SetError(err, StorageError::Kind::Io, file, std::strerror(os), os);
    return result;
  }
  GsfInput* input = g_gsf.gsf_input_stdio_new_FILE(path.c_str(), f, FALSE);  // closes f
  if (!input) {
    const int os = errno ? errno : EIO;
    SetError(err, StorageError::Kind::Io, file, GErrorText(e), os);
    return result;
  }
  GsfInfile* infile = g_gsf.gsf_infile_msole_new(input, &e);
  // Our own reference to the input is no longer needed whether or not the infile was made; from
  // here on the infile is the only handle this code keeps.
  g_gsf.g_object_unref(input);
  if (!infile) {
    SetError(err, StorageError::Kind::Format, file, GErrorText(e));
    return result;
  }
  // An error can be set beside a usable result; it is freed and otherwise ignored.
  if (e) g_gsf.g_error_free(e);
  result.impl_ = std::make_shared<CompoundStorage::Impl>(infile, std::move(index), 0, file,
                                                         static_cast<std::uint64_t>(st.st_size));
  return result;
}

// ---------------------------------------------------------------- writing

struct CompoundWriter::Impl {
  std::filesystem::path target;
  AtomicFile file;  // the temporary file and its final rename
  // Written through stdio by the sink, but closed by this code so that the outcome of the last
  // flush is seen.
  std::FILE* fp = nullptr;  // a stream on a duplicate of its descriptor
  GsfOutput* sink = nullptr;
  // One storage being written, with the names already used directly in it. Names are checked per
  // storage, so two storages may each have a stream of the same name.
  struct Level {
    GsfOutfile* outfile = nullptr;
    std::vector<std::string> names;
  };
  std::vector<Level> levels;  // [0] the root storage
  // Belongs to levels.back(). While it is set, no other entry can be begun and no storage ended.
  GsfOutput* stream = nullptr;

  // Releases from the inside out, because closing a child may still write to its parent, the
  // parent to the sink and the sink to fp. Results are ignored since the temporary file is thrown
  // away at the end. It works from any half-built state, as Create relies on.
  void Drop() {
    if (stream) {
      g_gsf.gsf_output_close(stream);
      g_gsf.g_object_unref(stream);
      stream = nullptr;
    }
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
      g_gsf.gsf_output_close(AsOutput(it->outfile));
      g_gsf.g_object_unref(it->outfile);
    }
    levels.clear();
    if (sink) {
      if (!g_gsf.gsf_output_is_closed(sink)) g_gsf.gsf_output_close(sink);
      g_gsf.g_object_unref(sink);
      sink = nullptr;
    }
    if (fp) {
      std::fclose(fp);
      fp = nullptr;
    }
    file.Abandon();
  }
};

CompoundWriter::CompoundWriter() = default;

CompoundWriter::~CompoundWriter() { Abandon(); }

bool CompoundWriter::is_open() const { return impl_ != nullptr; }

// Keeps the first failure only, so a later one that merely follows from it does not hide the
// cause. It reads the target from impl_, so call it before Abandon. It returns false so that
// callers can return it directly.
bool CompoundWriter::Fail(StorageError::Kind kind, std::string detail, int os_error) {
  if (!error_) {
    error_.kind = kind;
    error_.detail = std::move(detail);
    error_.os_error = os_error;
    error_.file = impl_ ? impl_->target.string() : error_.file;
  }
  return false;
}

// error_ is left alone, so the reason can still be read after the writer was dropped; only Create
// clears it.
void CompoundWriter::Abandon() {
  if (impl_) {
    impl_->Drop();
    impl_.reset();
  }
}

bool CompoundWriter::Create(const std::filesystem::path& path) {
  Abandon();
  error_ = StorageError{};
  error_.file = path.string();
  if (!InitGsf()) return Fail(StorageError::Kind::Io, g_gsfFailure, ENOENT);
  // Built in a local and moved to impl_ at the very end, so a Create that fails leaves the writer
  // closed.
  auto impl = std::make_unique<Impl>();
  impl->target = path;
  CFileException fe;
  if (!impl->file.Create(path, &fe))
    return Fail(StorageError::Kind::Io, "cannot create the temporary file", fe.m_lOsError);
  // The AtomicFile keeps its own descriptor for the sync and the rename. Both refer to one open
  // file, so closing the duplicate does not give up the flock held on the temporary.
  const int fd = ::dup(impl->file.Handle());
  impl->fp = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
  if (!impl->fp) {
    const int os = errno;
    // Without a FILE nothing else owns the duplicate. AtomicFile's destructor removes the
    // temporary when impl goes.
    if (fd >= 0) ::close(fd);
    return Fail(StorageError::Kind::Io, "cannot open the temporary file", os);
  }
  // TRUE keeps fp open when the sink is closed, which lets Commit flush and close it itself and
  // notice a write error.
  impl->sink = g_gsf.gsf_output_stdio_new_FILE(impl->file.TempPath().c_str(), impl->fp, TRUE);
  GsfOutfile* root = impl->sink ? g_gsf.gsf_outfile_msole_new(impl->sink) : nullptr;
  if (!root) {
    impl->Drop();
    return Fail(StorageError::Kind::Io, "cannot start the compound file", EIO);
  }
  impl->levels.push_back({root, {}});
  impl_ = std::move(impl);
  return true;
}

// Checks and records in one step. After "Data", the name "DATA" is refused too, because Lookup
// ignores ASCII case and could confuse the two.
static bool NewName(std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names)
    if (AsciiEqualNoCase(n, name)) return false;
  names.emplace_back(name);
  return true;
}

GsfOutput* CompoundWriter::NewChild(std::string_view name, bool storage) {
  // An earlier failure stops every further step and is not reported anew, so a caller may make a
  // run of calls and look at the result once.
  if (error_) return nullptr;
  // Fail's result is dropped by the comma, since this function has to return a pointer.
  if (!impl_) return Fail(StorageError::Kind::Usage, "writer not created"), nullptr;
  if (impl_->stream) return Fail(StorageError::Kind::Usage, "a stream is still open"), nullptr;
  std::string why;
  if (!ValidEntryName(name, &why)) return Fail(StorageError::Kind::Usage, why), nullptr;
  auto& level = impl_->levels.back();
  if (!NewName(level.names, name))
    return Fail(StorageError::Kind::Usage, "duplicate entry name '" + std::string(name) + "'"),
           nullptr;
  const std::string n(name);
  GsfOutput* child = g_gsf.gsf_outfile_new_child(level.outfile, n.c_str(), storage ? TRUE : FALSE);
  if (!child)
    Fail(StorageError::Kind::Io, (storage ? "cannot create storage " : "cannot create stream ") + n,
         EIO);
  return child;
}

bool CompoundWriter::BeginStream(std::string_view name) {
  GsfOutput* s = NewChild(name, false);
  if (!s) return false;
  impl_->stream = s;
  return true;
}

bool CompoundWriter::Append(const void* data, std::size_t size) {
  if (error_) return false;
  if (!impl_ || !impl_->stream) return Fail(StorageError::Kind::Usage, "no stream open");
  const auto* p = static_cast<const guint8*>(data);
  while (size > 0) {
    // Pieces of at most 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5. A size of 0 writes nothing and
    // succeeds.
    const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
    if (!g_gsf.gsf_output_write(impl_->stream, piece, p)) {
      const int os = errno ? errno : EIO;
      return Fail(StorageError::Kind::Io, "write failed", os);
    }
    p += piece;
    size -= piece;
  }
  return true;
}

bool CompoundWriter::EndStream() {
  if (error_) return false;
  if (!impl_ || !impl_->stream) return Fail(StorageError::Kind::Usage, "no stream open");
  GsfOutput* s = impl_->stream;
  // Cleared before the close, so that a later Drop cannot close and release the same stream again,
  // even if the close fails.
  impl_->stream = nullptr;
  const bool ok = g_gsf.gsf_output_close(s);
  g_gsf.g_object_unref(s);
  if (!ok) return Fail(StorageError::Kind::Io, "closing the stream failed", errno ? errno : EIO);
  return true;
}

bool CompoundWriter::WriteStream(std::string_view name, const void* data, std::size_t size) {
  // Stops at the first step that fails. A stream left open by a failed Append is closed by Abandon
  // or Commit.
  return BeginStream(name) && Append(data, size) && EndStream();
}

bool CompoundWriter::BeginStorage(std::string_view name) {
  GsfOutput* dir = NewChild(name, true);
  if (!dir) return false;
  // The level takes over dir. Entries made from now on go into this storage until EndStorage
  // returns to the one around it.
  impl_->levels.push_back({AsOutfile(dir), {}});
  return true;
}

bool CompoundWriter::EndStorage() {
  if (error_) return false;
  // levels[0] is the root, which only Commit closes, so at least two levels are needed here.
  if (!impl_ || impl_->levels.size() < 2) return Fail(StorageError::Kind::Usage, "no storage open");
  if (impl_->stream) return Fail(StorageError::Kind::Usage, "a stream is still open");
  GsfOutfile* dir = impl_->levels.back().outfile;
  // Taken off before the close for the same reason as the stream: Drop must not find it again. Its
  // list of names goes too, while the parent's stays.
  impl_->levels.pop_back();
  const bool ok = g_gsf.gsf_output_close(AsOutput(dir));
  g_gsf.g_object_unref(dir);
  if (!ok) return Fail(StorageError::Kind::Io, "closing the storage failed", EIO);
  return true;
}

bool CompoundWriter::Commit(const std::function<void()>& beforeReplace) {
  if (!impl_) return error_ ? false : Fail(StorageError::Kind::Usage, "writer not created");
  // A failure in any earlier step ends here: nothing of the file is kept, the target stays as it
  // was and the first error remains readable.
  if (error_) {
    Abandon();
    return false;
  }
  // A stream or storages still open are closed for the caller, the stream first, since EndStorage
  // refuses while one is open.
  if (impl_->stream && !EndStream()) {
    Abandon();
    return false;
  }
  while (impl_->levels.size() > 1)
    if (!EndStorage()) {
      Abandon();
      return false;
    }
  GsfOutfile* root = impl_->levels.back().outfile;
  // Emptied before the close, so that Abandon on a later failure does not release the root twice.
  impl_->levels.clear();
  bool ok = g_gsf.gsf_output_close(AsOutput(root));
  g_gsf.g_object_unref(root);
  // Closing the root closes its sink too; close it here only when it is not.
  if (!g_gsf.gsf_output_is_closed(impl_->sink)) ok = g_gsf.gsf_output_close(impl_->sink) && ok;
  g_gsf.g_object_unref(impl_->sink);
  impl_->sink = nullptr;
  if (!ok) {
    Fail(StorageError::Kind::Io, "writing the compound file failed", errno ? errno : EIO);
    Abandon();
    return false;
  }
  std::FILE* fp = impl_->fp;
  impl_->fp = nullptr;
  int os = 0;
  // The bytes may still be in the stdio buffer, where the fsync in AtomicFile::Commit would not
  // reach them. fp therefore has to be flushed and closed first, and either call may be where a
  // full disk shows. The first error wins.
  if (std::fflush(fp) != 0) os = errno;
  if (std::fclose(fp) != 0 && !os) os = errno;
  if (os) {
    Fail(StorageError::Kind::Io, "writing the file failed", os);
    Abandon();
    return false;
  }
  CFileException fe;
  // The only step that changes the target. beforeReplace runs inside it, after the new content is
  // synchronised and just before the rename, so the old file is still in place then.
  if (!impl_->file.Commit(&fe, beforeReplace)) {
    Fail(StorageError::Kind::Io, "flushing or renaming the file failed", fe.m_lOsError);
    Abandon();
    return false;
  }
  // Everything has been released by now and the temporary has become the target, so no Drop is
  // needed.
  impl_.reset();
  return true;
}

}  // namespace cw
