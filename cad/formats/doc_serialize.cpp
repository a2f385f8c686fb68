// CDrawDoc::Serialize: the document's own read and write go through the
// native reader and writer with the document's file state and summary.
#include "cad/formats/doc_serialize.h"

#include "cad/formats/native_format.h"
#include "cad/model/draw_doc.h"

namespace tv {
namespace {
NativeAppState* g_nativeProgram = nullptr;
}  // namespace

NativeAppState* SetNativeProgramState(NativeAppState* app) {
  NativeAppState* old = g_nativeProgram;
  g_nativeProgram = app;
  return old;
}

NativeAppState* NativeProgramState() { return g_nativeProgram; }

void CDrawDoc::Serialize(cw::CArchive& ar) {
  NativeIo io;
  io.state = &m_Native;
  io.app = g_nativeProgram;
  io.summary = Summary();
  SerializeNative(*this, ar, io);
}

}  // namespace tv
