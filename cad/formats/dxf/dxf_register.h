#pragma once
// The ".dxf" row of the file-type registry.
namespace tv {

class FileTypeRegistry;

void RegisterDxfTypes(FileTypeRegistry& types);

}  // namespace tv
