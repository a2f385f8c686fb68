/*
 * Packs logical fonts, layer groups and layers into fixed little-endian byte images and unpacks
 * them again. Each pair of functions uses the same hard-coded offsets, so a field can move only if
 * both change together. Writers copy name fields whole, while readers pass them through GetText,
 * which shortens and terminates them.
 */
#include "cad/model/record_images.h"

#include <cstring>
#include <string_view>

#include "platform/mbcs.h"

namespace {

void PutI32(std::uint8_t* p, std::int32_t v) {
  // Shifting the unsigned value keeps the bit pattern, so -1 is stored as four FF bytes.
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetI32(const std::uint8_t* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void PutF64(std::uint8_t* p, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

double GetF64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// Reads a text field of `size` bytes from an image into a field of the same
// size, keeping at most maxBytes bytes cut on a character boundary.
void GetText(const std::uint8_t* p, std::size_t size, std::size_t maxBytes, char* field) {
  const char* s = reinterpret_cast<const char*>(p);
  // The image's field may lack a NUL, so the scan stops at its size.
  std::size_t len = strnlen(s, size);
  std::size_t keep = cw::MbSafeLength(std::string_view(s, len), maxBytes);
  // Zeroing first leaves a NUL after the copied bytes, provided maxBytes is less than size, as it
  // is in each call here. Nothing of an earlier, longer name remains.
  std::memset(field, 0, size);
  std::memcpy(field, s, keep);
}

}  // namespace

void LogFontToImage(const LOGFONTA* f, std::uint8_t out[LOGFONT_IMAGE_SIZE]) {
  PutI32(out + 0, f->lfHeight);
  PutI32(out + 4, f->lfWidth);
  PutI32(out + 8, f->lfEscapement);
  PutI32(out + 12, f->lfOrientation);
  PutI32(out + 16, f->lfWeight);
  out[20] = f->lfItalic;
  out[21] = f->lfUnderline;
  out[22] = f->lfStrikeOut;
  out[23] = f->lfCharSet;
  out[24] = f->lfOutPrecision;
  out[25] = f->lfClipPrecision;
  out[26] = f->lfQuality;
  out[27] = f->lfPitchAndFamily;
  // The face name fills bytes 28 to 59, which ends the 60-byte image.
  std::memcpy(out + 28, f->lfFaceName, LF_FACESIZE);
}

void LogFontFromImage(const std::uint8_t in[LOGFONT_IMAGE_SIZE], LOGFONTA* f) {
  f->lfHeight = GetI32(in + 0);
  f->lfWidth = GetI32(in + 4);
  f->lfEscapement = GetI32(in + 8);
  f->lfOrientation = GetI32(in + 12);
  f->lfWeight = GetI32(in + 16);
  f->lfItalic = in[20];
  f->lfUnderline = in[21];
  f->lfStrikeOut = in[22];
  f->lfCharSet = in[23];
  f->lfOutPrecision = in[24];
  f->lfClipPrecision = in[25];
  f->lfQuality = in[26];
  f->lfPitchAndFamily = in[27];
  GetText(in + 28, LF_FACESIZE, LF_FACESIZE - 1, f->lfFaceName);
}

void LayerGroupToImage(const tagLAYERGROUP* g, std::uint8_t out[LAYERGROUP_IMAGE_SIZE]) {
  out[0] = g->used;
  out[1] = g->shown;
  out[2] = g->editable;
  out[3] = g->writeLayer;
  // The double follows the four flag bytes directly, without alignment padding, so it is written
  // byte by byte: 4 + 8 + 18 = 30.
  PutF64(out + 4, g->scale);
  std::memcpy(out + 12, g->name, LAYERGROUP_NAME_SIZE);
}

void LayerGroupFromImage(const std::uint8_t in[LAYERGROUP_IMAGE_SIZE], tagLAYERGROUP* g) {
  g->used = in[0];
  g->shown = in[1];
  g->editable = in[2];
  g->writeLayer = in[3];
  g->scale = GetF64(in + 4);
  // Sixteen of the 18 bytes are kept, so the last two end up zero.
  GetText(in + 12, LAYERGROUP_NAME_SIZE, LAYERGROUP_NAME_MAX, g->name);
}

void DraftLayerToImage(const tv::CDraftLayer* l, std::uint8_t out[DRAFTLAYER_IMAGE_SIZE]) {
  out[0] = l->used;
  out[1] = l->flag1;
  out[2] = l->mayUpdate;
  out[3] = l->shown;
  out[4] = l->editable;
  out[5] = l->locked;
  out[6] = l->keyPlan;
  out[7] = l->printed;
  // Nine name bytes from offset 8 end at 16, which puts the reserved byte at 17.
  std::memcpy(out + 8, l->name, tv::LAYER_NAME_SIZE);
  out[17] = l->reserved;
}

void DraftLayerFromImage(const std::uint8_t in[DRAFTLAYER_IMAGE_SIZE], tv::CDraftLayer* l) {
  l->used = in[0];
  l->flag1 = in[1];
  l->mayUpdate = in[2];
  l->shown = in[3];
  l->editable = in[4];
  l->locked = in[5];
  l->keyPlan = in[6];
  l->printed = in[7];
  GetText(in + 8, tv::LAYER_NAME_SIZE, tv::LAYER_NAME_MAX, l->name);
  l->reserved = in[17];
}
