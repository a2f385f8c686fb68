/*
 * Keeps the single hook set, built on the first call.
 */
#include "cad/annotation/annot_xform_hooks.h"

namespace tv {

AnnotXformHooks& AnnotHooks() {
  static AnnotXformHooks hooks;
  return hooks;
}

}  // namespace tv
