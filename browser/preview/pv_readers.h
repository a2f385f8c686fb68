#pragma once
// The readers that fill a preview document, one per format.  Each adds to
// the document it is given and never throws; the loader (pv_load.h) calls
// them by the file's type and finishes the extents.
#include <cstdint>
#include <filesystem>
#include <string>

#include "browser/preview/pv_doc.h"

namespace tv::jww {
struct JwwFile;
}

namespace lm {

// ".tvd", ".tvb": false when the file is no compound file with a
// "Contents" stream, or the archive ends early or is damaged (the caller
// then empties the document).
bool ReadNativeFile(PvDoc& doc, const std::filesystem::path& path);
// The "Contents" archive alone.
bool ReadNativeArchive(PvDoc& doc, const std::uint8_t* data, std::size_t size);

// ".jww", ".jws": sets useShellImage when the file cannot be previewed.
void ReadJwwPreview(PvDoc& doc, const std::filesystem::path& path, bool part);
// The preview of records already read (version label, header, records).
void BuildJwwPreview(PvDoc& doc, const tv::jww::JwwFile& file, bool part);

// ".jwc", ".jwk" (the kind by the first header): sets useShellImage when
// the file cannot be previewed.
void ReadJwcPreview(PvDoc& doc, const std::filesystem::path& path);
void ReadJwcPreviewBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size);

// The siblings' drawings: ".tvp" (full; the base of a note file without),
// ".nvd", and a JPEG file carrying a drawing at byte 1370 (false when it
// carries none or a newer one: the file is then a picture).
void ReadPocketPreview(PvDoc& doc, const std::filesystem::path& path, bool full);
void ReadPocketBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size, bool full);
void ReadNuvoPreview(PvDoc& doc, const std::filesystem::path& path);
// ".fkx": the pocket drawing it names (in its folder) in grey, its pen
// strokes and its notes.
struct PvLoadOptions;
void ReadNotePreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options);
void ReadNoteBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size,
                   const std::filesystem::path& folder, const PvLoadOptions& options);
void ReadNuvoBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size);
bool ReadPirellPreview(PvDoc& doc, const std::filesystem::path& path);
bool ReadPirellBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size);

// ".sfc" (sfc true) and ".p21" through the SXF library; sets useShellImage
// when the file cannot be read.  Reads through the library take turns.
void ReadSxfPreview(PvDoc& doc, const std::filesystem::path& path, bool sfc);
// The header of an SXF file: the version text after "_Ver" of the
// preprocessor version; who = author "@" organisation, system = the
// originating system.
std::string PvSxfFileInfo(const std::filesystem::path& path, std::string* who, std::string* system);

// Figure texts (".pt"): the drawing records; variables A-D start at 0 for
// every file.
void ReadPtPreview(PvDoc& doc, const std::filesystem::path& path);
void ReadPtPreviewText(PvDoc& doc, std::string text);

// ".qnz" overlays and ".wsn" estimates: the base drawing they name (found
// beside the file when stored relative), then their own remarks or
// header texts.
void ReadQuonzPreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options);
void ReadWistanPreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options);

// Parametric parts (".prm") run with their default parameters; false when
// the file cannot be read or has no header end ("%%").  Called files are
// looked for in folder.
bool ReadPrmPreview(PvDoc& doc, const std::filesystem::path& path);
bool ReadPrmPreviewText(PvDoc& doc, const std::string& text, const std::filesystem::path& folder);

// Header texts of the siblings' files for the file-information command: the
// version text (empty when the file is not of that kind) and up to five
// header strings.
struct PvHeaderInfo {
  std::string version;
  std::string texts[5];
};
PvHeaderInfo PocketFileInfo(const std::filesystem::path& path);  // text 1, 2, author, keywords, comments
PvHeaderInfo NuvoFileInfo(const std::filesystem::path& path);  // pairs 5, 6, 7, "", 8
PvHeaderInfo QuonzFileInfo(const std::filesystem::path& path);  // text 1, 2, author
PvHeaderInfo WistanFileInfo(const std::filesystem::path& path);  // texts 1-3

// ".dxf", ASCII or binary.  Returns false (with message) when the file
// cannot be opened; a file that cannot be previewed sets useShellImage.
bool ReadDxfPreview(PvDoc& doc, const std::filesystem::path& path, std::string* message = nullptr);
bool ReadDxfPreviewBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size);

}  // namespace lm
