#include "cad/shell/custom/param_text.h"

namespace tv {

unsigned ParamCanonicalId(unsigned) { return 0; }

std::string CmdExchangeParamText(const char*, unsigned*, ParamContext& ctx) {
  ctx.replayTextFormat = -1;
  return {};
}

}  // namespace tv
