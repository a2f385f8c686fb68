// A JWC drawing read from its bytes, then the same bytes as a JWK symbol
// (a part).
#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int JwcDrawing(const std::uint8_t* data, std::size_t size) {
  for (const int mode : {tv::jwc::kJwcReadDrawing, tv::jwc::kJwcReadPart}) {
    tv::jwc::JwcProgram program;
    tv::CDrawDoc doc;
    const tv::jwc::JwcReadResult r = tv::jwc::ReadJwcBytes(doc, mode, data, size, program);
    if (r.status != 0 && r.status != 1) Fault("jwc_drawing", "a status outside 0 and 1");
    if (r.status == 1 && r.message.empty()) Fault("jwc_drawing", "a refusal without a message");
  }
  return 0;
}

}  // namespace cwfuzz
