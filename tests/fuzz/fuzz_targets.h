#pragma once
// The readers' fuzz targets as plain functions.  Each reads one input the
// way the program reads a file of its kind, checks what the reader promises
// (no crash, only its documented exceptions, values that survive a write)
// and returns 0; a broken promise aborts with a message on standard error.
//
// The same functions are the bodies of the libFuzzer programs
// (libfuzzer_entry.cpp, built with clang) and are fed every seed and
// reproducer file by test_fuzz_corpus.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace cwfuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// A whole native drawing file (a compound file) opened from its bytes.
int NativeDrawing(const std::uint8_t* data, std::size_t size);
// A compound file: every stream listed and read, sub-storages opened, the
// summary stream read as a property set.  Bytes without the compound-file
// signature are read as a property-set stream on their own.
int CompoundFile(const std::uint8_t* data, std::size_t size);
// Object pointers read one after another from an archive (nested objects,
// class and object references, object lists, strings).
int ArchiveObjects(const std::uint8_t* data, std::size_t size);
// An INI text in either flavour: UTF-8 (the profile's) and CP932 (the
// private files').  The input is the file, optionally followed by NUL,
// section, NUL, key, NUL, value: a value then written into it.
int IniUtf8(const std::uint8_t* data, std::size_t size);
int IniCp932(const std::uint8_t* data, std::size_t size);
// A profile file read by Profile, with the same optional section, key and
// value written through it.
int ProfileFile(const std::uint8_t* data, std::size_t size);
// CP932 and UTF-8 conversions and the double-byte helpers over any bytes.
int Cp932Text(const std::uint8_t* data, std::size_t size);
// A Jw_cad drawing (".jww") read from its bytes, and the same bytes as a
// part (".jws"): a read or a refusal with a message, items inside their
// lists, embedded files inside the read's folder and the folder gone after.
int JwwDrawing(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;  // folder of its seeds and reproducers
  Entry entry;
};
inline constexpr Target kTargets[] = {
    {"native_drawing", NativeDrawing},
    {"compound_file", CompoundFile},
    {"archive_objects", ArchiveObjects},
    {"ini_utf8", IniUtf8},
    {"ini_cp932", IniCp932},
    {"profile", ProfileFile},
    {"cp932_text", Cp932Text},
    {"jww_drawing", JwwDrawing},
};

// ---- Shared by the targets -----------------------------------------------

// Reports a broken promise and aborts.
[[noreturn]] void Fault(const char* target, const char* what);

// Writes the bytes to the file name in the process's private temporary
// folder (replacing it) and returns its path; aborts when it cannot.
std::filesystem::path WriteInput(std::string_view name, const std::uint8_t* data, std::size_t size);

// ---- Inputs made by our own writers (seeds and large reproducers) -----

// Small archives of the archive target's objects: a tree, a list, a shared
// reference, strings of each length form.
std::vector<std::vector<std::uint8_t>> ArchiveSeeds();
// An archive of objects each holding the next, about bytes long.
std::vector<std::uint8_t> DeeplyNestedArchive(std::size_t bytes);
// A summary property set with count properties of distinct ids.
std::vector<std::uint8_t> SummaryWithManyIds(std::uint32_t count);

}  // namespace cwfuzz
