#pragma once
// Compound files (OLE structured storage) through libgsf.
//
// Reading: OpenCompoundFile gives the root storage of a file; a storage
// lists its entries, reads a named stream whole or opens it for reading in
// pieces (CompoundStreamReader), and opens named sub-storages.  Every size and chain in the file is checked before use: a
// damaged file (truncated, a cycle in an allocation chain, sector numbers
// outside the file, a stream longer than its chain) makes the call fail with
// a StorageError of kind Format, never a crash or a hang.
//
// Writing: CompoundWriter builds a new file in a temporary file beside the
// target and, on Commit, flushes it to the disk and renames it over the
// target, so the target is either the old file or the complete new one.
// Streams are written one at a time (WriteStream, or BeginStream / Append /
// EndStream for large ones); sub-storages are opened with BeginStorage and
// closed with EndStorage.  Streams of any size work: small ones (under 4096
// bytes) go to the mini stream, large ones (beyond 7 MB the file needs the
// extended allocation tables) to the regular sectors.
//
// Entry names are UTF-8 (at most 31 UTF-16 units, none of '/', '\\', ':',
// '!'); the summary stream's name is "\005SummaryInformation".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _GsfOutput;  // libgsf's output object

namespace cw {

// Stream names the drawing files use.
inline constexpr std::string_view kContentsStreamName = "Contents";
inline constexpr std::string_view kSummaryInformationStreamName = "\005SummaryInformation";

struct StorageError {
  enum class Kind {
    None,
    Io,  // the operating system refused (open, read, write, rename ...)
    Format,  // not a compound file, or a damaged one
    NotFound,  // no stream or storage of that name
    Usage,  // a call out of order, an invalid or duplicate name
  };
  Kind kind = Kind::None;
  int os_error = 0;  // errno for Kind::Io
  std::string file;  // UTF-8 path of the compound file
  std::string detail;  // what exactly failed (for logs and tests, English)
  // For Kind::Format: the file is a compound file, but damaged or cut short.
  bool damaged = false;

  explicit operator bool() const { return kind != Kind::None; }
  // The text shown to the user: for a damaged or foreign file
  // "<file>\nファイル形式が違います。" (DamagedText() for a damaged one), for
  // an I/O failure the file layer's standard message naming the file.
  std::string Message() const;
  // "ファイルが壊れているか、途中で切れています。"
  static std::string DamagedText();
};

struct CompoundEntry {
  std::string name;  // UTF-8
  bool is_storage = false;
  std::uint64_t size = 0;  // stream size in bytes (0 for storages)
};

class CompoundStreamReader;

// A storage of a compound file open for reading.  Copies share the open
// file, which stays open while any copy (or any storage opened from it)
// lives.  A default-constructed storage is invalid.
class CompoundStorage {
 public:
  CompoundStorage();
  ~CompoundStorage();
  CompoundStorage(const CompoundStorage&);
  CompoundStorage& operator=(const CompoundStorage&);
  CompoundStorage(CompoundStorage&&) noexcept;
  CompoundStorage& operator=(CompoundStorage&&) noexcept;

  bool valid() const { return impl_ != nullptr; }
  // The entries directly in this storage, in directory order.  An entry
  // that cannot be opened (a damaged file) is left out and reported in *err.
  std::vector<CompoundEntry> List(StorageError* err = nullptr) const;
  // Finds an entry (exact name first, then ignoring ASCII case as the
  // format's name comparison does).
  bool Find(std::string_view name, CompoundEntry* entry = nullptr) const;
  // Reads the stream named name whole into *out.
  bool ReadStream(std::string_view name, std::vector<std::uint8_t>* out,
                  StorageError* err = nullptr) const;
  bool ReadStream(std::string_view name, std::string* out, StorageError* err = nullptr) const;
  // Opens the stream named name for reading in pieces; *out stays invalid
  // on failure.
  bool OpenStream(std::string_view name, CompoundStreamReader* out,
                  StorageError* err = nullptr) const;
  // Opens the sub-storage named name; an invalid storage on failure.
  CompoundStorage OpenStorage(std::string_view name, StorageError* err = nullptr) const;

  const std::string& file() const;

  struct Impl;  // the open libgsf storage (compound_file.cpp)

 private:
  friend CompoundStorage OpenCompoundFile(const std::filesystem::path&, StorageError*);
  std::shared_ptr<Impl> impl_;
};

// A stream open for reading from its start to its end in order; the
// storage it came from stays open while the reader lives.
class CompoundStreamReader {
 public:
  CompoundStreamReader();
  ~CompoundStreamReader();
  CompoundStreamReader(CompoundStreamReader&&) noexcept;
  CompoundStreamReader& operator=(CompoundStreamReader&&) noexcept;

  bool valid() const { return impl_ != nullptr; }
  std::uint64_t size() const;
  // Bytes read so far.
  std::uint64_t position() const;
  // Reads exactly n bytes; a request beyond the end or a stream that
  // cannot be read fails (with *err filled) and reads nothing further.
  bool Read(void* dst, std::size_t n, StorageError* err = nullptr);

  struct Impl;

 private:
  friend class CompoundStorage;
  std::unique_ptr<Impl> impl_;
};

// Opens the compound file at path for reading; an invalid storage (and
// *err filled) on failure.
CompoundStorage OpenCompoundFile(const std::filesystem::path& path, StorageError* err = nullptr);

// Whether the first bytes of the file are the compound-file signature.
bool IsCompoundFile(const std::filesystem::path& path);

// Writes a new compound file.  Nothing appears at the target until Commit
// succeeds; destroying the writer without a successful Commit removes the
// temporary file and leaves the target as it was.
class CompoundWriter {
 public:
  CompoundWriter();
  ~CompoundWriter();
  CompoundWriter(const CompoundWriter&) = delete;
  CompoundWriter& operator=(const CompoundWriter&) = delete;

  // Starts a new file that will replace path.
  bool Create(const std::filesystem::path& path);
  bool is_open() const;

  // Writes one whole stream into the current storage.
  bool WriteStream(std::string_view name, const void* data, std::size_t size);
  bool WriteStream(std::string_view name, const std::vector<std::uint8_t>& data) {
    return WriteStream(name, data.data(), data.size());
  }
  // Writes a stream in pieces: BeginStream, any number of Append, EndStream.
  bool BeginStream(std::string_view name);
  bool Append(const void* data, std::size_t size);
  bool EndStream();
  // Opens a sub-storage of the current storage; the streams and storages
  // written until the matching EndStorage go into it.
  bool BeginStorage(std::string_view name);
  bool EndStorage();

  // Closes every open stream and storage, writes the file out, flushes it
  // to the disk and renames it over the target.  beforeReplace runs just
  // before the rename (see AtomicFile::Commit).
  bool Commit(const std::function<void()>& beforeReplace = {});
  // Drops the file being written (the target stays as it was).
  void Abandon();

  // The first failure (calls after a failure fail at once).
  const StorageError& error() const { return error_; }

 private:
  struct Impl;
  bool Fail(StorageError::Kind kind, std::string detail, int os_error = 0);
  // A new stream (storage false) or storage at the current level, after the
  // checks every entry name goes through; null (and the error set) on failure.
  ::_GsfOutput* NewChild(std::string_view name, bool storage);
  std::unique_ptr<Impl> impl_;
  StorageError error_;
};

}  // namespace cw
