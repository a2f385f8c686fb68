#include "cad/formats/dxf/dxf_read.h"

#include "cad/formats/dxf/dxf_read_context.h"

namespace tv {

DxfProgram& ProgramDxf() {
  static DxfProgram program;
  return program;
}

DxfReadResult ReadDxf(CDrawDoc& doc, const std::filesystem::path& path, DxfProgram& program,
                      const std::string& typeWord) {
  (void)doc;
  (void)path;
  (void)program;
  (void)typeWord;
  DxfReadResult r;
  r.error = 1;
  return r;
}

bool ReadDxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     DxfProgram& program, const std::string& typeWord) {
  (void)app;
  return ReadDxf(doc, path, program, typeWord).error == 0;
}

}  // namespace tv
