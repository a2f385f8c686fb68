#include "cad/formats/dxf/dxf_register.h"

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/file_types.h"

namespace tv {

void RegisterDxfTypes(FileTypeRegistry& types) {
  types.Register({"dxf",
                  {"dxf"},
                  "DXF (*.dxf)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    return ReadDxfDocument(doc, path, app, ProgramDxf());
                  },
                  {},
                  true,
                  false});
}

}  // namespace tv
