/*
 * Reads an SXF file into a Contents value and writes such a value out again, for tests that
 * compare or round-trip drawings. ReadAll takes the tables of kinds 1 to 7 first, then the
 * assemblies of kinds 1 to 3 with their features, and WriteAll replays them through the matching
 * write calls. The library's calls name only the form, not a file, so the open file is state
 * inside the library and each successful open must be followed by that form's close.
 */
#pragma once
// What the SXF library tests share: the test data folder, whole-file reads
// and writes, and a drawing file's whole content read through the library's
// calls and written back (flag 1: the plain form, 0: AP202).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/sxf/sxf_lib.h"
#include "platform/cp932.h"

namespace tv::sxftest {

inline std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

inline std::filesystem::path Data(const char* name) {
  return std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / name;
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void Spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Everything one file gives through the read calls.
struct Feature {
  // Kept beside the record because both the write call and the delete call need the name to know
  // what rec points to.
  std::string name;
  std::shared_ptr<void> rec;
};
struct Asm {
  int kind = 0;
  std::shared_ptr<void> rec;
  std::vector<Feature> features;
};
struct Contents {
  std::string author, org, text3, text4;
  // Indexed by the library's kind number, which starts at 1, so element 0 stays empty here and in
  // asms.
  std::vector<std::shared_ptr<void>> tableRecs[8];
  std::vector<Asm> asms[4];
};

// The shared_ptr<void> still destroys the record as its real type, because make_shared fixes the
// deleter before the conversion.
inline std::shared_ptr<void> TableCopy(int kind) {
  switch (kind) {
    case 1:
      return std::make_shared<SxfLayerRec>();
    case 2:
      return std::make_shared<SxfColourRec>();
    case 3:
      return std::make_shared<SxfUserColourRec>();
    case 4:
      return std::make_shared<SxfLineTypeRec>();
    case 5:
      return std::make_shared<SxfUserLineTypeRec>();
    case 6:
      return std::make_shared<SxfWidthRec>();
    default:
      return std::make_shared<SxfFontRec>();
  }
}

// flag 1: the plain form; 0: AP202.
inline bool ReadAll(const std::filesystem::path& path, int flag, Contents* c, std::string* message) {
  char a[SXF_HEADER_SIZE], o[SXF_HEADER_SIZE], t3[SXF_HEADER_SIZE], t4[SXF_HEADER_SIZE];
  const int r = flag == 1 ? SXFopen_part21(path.c_str(), 0, 0.001, 0.001, 0.0, 2, 1, a, o, t3, t4)
                          : SXFopen_AP202(path.c_str(), 0, 0.001, 0.001, 0.0, 2, 2, a, o, t3, t4);
  if (r < 0) {
    *message = SxfPopMessage(flag);
    flag == 1 ? SXFclose_part21() : SXFclose_AP202();
    return false;
  }
  c->author = a;
  c->org = o;
  c->text3 = t3;
  c->text4 = t4;
  for (int k = 1; k <= 7; ++k) {
    int end = 0;
    while (!end) {
      // A new record each turn, since the one before is now owned by tableRecs.
      auto rec = TableCopy(k);
      const int n = SxfReadTable(flag, k, rec.get(), &end);
      if (n <= 0) break;
      c->tableRecs[k].push_back(rec);
    }
  }
  for (int k = 1; k <= 3; ++k) {
    int end = 0;
    while (!end) {
      void* rec = nullptr;
      if (SxfReadAssemblyName(flag, k, rec, &end) <= 0) break;
      Asm as;
      as.kind = k;
      // The library made the record, so its own delete call must free it, with the same form and
      // kind.
      as.rec.reset(rec, [k, flag](void* p) { SxfDeleteAssembly(flag, k, p); });
      int fend = 0;
      while (!fend) {
        char name[SXF_NAME_SIZE];
        void* f = nullptr;
        if (SxfReadNextFeature(flag, name, f, &fend) <= 0) break;
        // The name buffer lasts one turn only; the deleter keeps this copy for as long as the
        // record lives.
        const std::string n = name;
        as.features.push_back({n, std::shared_ptr<void>(f, [n, flag](void* p) {
                                 SxfDeleteFeature(flag, n.c_str(), p);
                               })});
      }
      c->asms[k].push_back(std::move(as));
    }
  }
  flag == 1 ? SXFclose_part21() : SXFclose_AP202();
  return true;
}

inline bool WriteAll(const std::filesystem::path& path, int flag, const Contents& c) {
  char a[SXF_HEADER_SIZE], o[SXF_HEADER_SIZE], t3[SXF_HEADER_SIZE], t4[SXF_HEADER_SIZE]{};
  std::strcpy(a, c.author.c_str());
  std::strcpy(o, c.org.c_str());
  std::strcpy(t3, c.text3.c_str());
  const int r = flag == 1 ? SXFopen_part21(path.c_str(), 1, 0.001, 0.001, 0.0, 2, 1, a, o, t3, t4)
                          : SXFopen_AP202(path.c_str(), 1, 0.001, 0.001, 0.0, 2, 2, a, o, t3, t4);
  if (r < 0) return false;
  // After the first failure the && skips the remaining writes, but the close below still runs.
  bool ok = true;
  for (int k = 1; k <= 7; ++k)
    for (const auto& rec : c.tableRecs[k]) ok = ok && SxfWriteTable(flag, k, rec.get()) >= 0;
  // Kinds go out in the reverse of the order ReadAll took them.
  for (int k : {3, 2, 1})
    for (const Asm& as : c.asms[k]) {
      ok = ok && SxfWriteAssemblyName(flag, k, as.rec.get()) >= 0;
      for (const Feature& f : as.features)
        ok = ok && SxfWriteNextFeature(flag, f.name.c_str(), f.rec.get()) >= 0;
    }
  const int closed = flag == 1 ? SXFclose_part21() : SXFclose_AP202();
  return closed >= 0 && ok;
}

}  // namespace tv::sxftest
