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
// A JWC drawing read from its bytes, and the same bytes as a JWK symbol: a
// read or a refusal with a message.
int JwcDrawing(const std::uint8_t* data, std::size_t size);
// A DXF file, text or binary, read into a fresh drawing.
int DxfDrawing(const std::uint8_t* data, std::size_t size);
// SXF drawings read into a fresh drawing: ".sfc" and ".p21"; the caps on
// placements and log lines hold.
int SfcDrawing(const std::uint8_t* data, std::size_t size);
int P21Drawing(const std::uint8_t* data, std::size_t size);
// A check overlay (".qnz"); a refusal leaves the overlay empty.
int CheckOverlayFile(const std::uint8_t* data, std::size_t size);
// A figure text (".pt") read into a drawing and for its preview.
int FigureTextPart(const std::uint8_t* data, std::size_t size);
// A parametric part (".prm") run for the part dialog's preview, and its
// declarations listed as the dialog lists them.
int ParametricPart(const std::uint8_t* data, std::size_t size);
// A coordinate file placed into a drawing, pairs as x y and as y x.
int CoordinateFile(const std::uint8_t* data, std::size_t size);
// The fitting data of an option-file drop, read for each kind.
int FittingData(const std::uint8_t* data, std::size_t size);
// An option file of Orvix7: decoded and encoded back unchanged, split into
// symbols for each kind, their drag and data lines read.
int OptionFile(const std::uint8_t* data, std::size_t size);
// Lumeno7's previews, each file loaded under its type's extension as the
// browser loads it: native drawings (".tvd"), Jw_cad drawings and parts
// (".jww", ".jws"), JWC drawings and JWK symbols, DXF, ".sfc", ".p21",
// figure texts, parametric parts, check overlays and viewer files (".nvd").
int PreviewNative(const std::uint8_t* data, std::size_t size);
int PreviewJww(const std::uint8_t* data, std::size_t size);
int PreviewJwc(const std::uint8_t* data, std::size_t size);
int PreviewDxf(const std::uint8_t* data, std::size_t size);
int PreviewSfc(const std::uint8_t* data, std::size_t size);
int PreviewP21(const std::uint8_t* data, std::size_t size);
int PreviewFigureText(const std::uint8_t* data, std::size_t size);
int PreviewParametric(const std::uint8_t* data, std::size_t size);
int PreviewCheckOverlay(const std::uint8_t* data, std::size_t size);
int PreviewViewerFile(const std::uint8_t* data, std::size_t size);
// The siblings' files: pocket drawings (".tvp"), notes over them (".fkx"),
// drawings carried by JPEG files (".jpg") and estimates (".wsn").
int PreviewPocket(const std::uint8_t* data, std::size_t size);
int PreviewNote(const std::uint8_t* data, std::size_t size);
int PreviewJpegDrawing(const std::uint8_t* data, std::size_t size);
int PreviewEstimate(const std::uint8_t* data, std::size_t size);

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
    {"jwc_drawing", JwcDrawing},
    {"dxf_drawing", DxfDrawing},
    {"sfc_drawing", SfcDrawing},
    {"p21_drawing", P21Drawing},
    {"check_overlay", CheckOverlayFile},
    {"figure_text", FigureTextPart},
    {"parametric_part", ParametricPart},
    {"coordinate_file", CoordinateFile},
    {"fitting_data", FittingData},
    {"option_file", OptionFile},
    {"preview_tvd", PreviewNative},
    {"preview_jww", PreviewJww},
    {"preview_jwc", PreviewJwc},
    {"preview_dxf", PreviewDxf},
    {"preview_sfc", PreviewSfc},
    {"preview_p21", PreviewP21},
    {"preview_pt", PreviewFigureText},
    {"preview_prm", PreviewParametric},
    {"preview_qnz", PreviewCheckOverlay},
    {"preview_nvd", PreviewViewerFile},
    {"preview_tvp", PreviewPocket},
    {"preview_fkx", PreviewNote},
    {"preview_jpg", PreviewJpegDrawing},
    {"preview_wsn", PreviewEstimate},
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
