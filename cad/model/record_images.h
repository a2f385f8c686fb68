#pragma once
// Byte images of the records that the native file stores in their in-memory
// layout: the logical font of a text format (60 bytes), a layer group (30
// bytes) and the fixed part of a layer (18 bytes: the eight flag bytes, the
// 9-byte name and the byte after it).  Packed, little-endian.
//
// Reading never trusts the image's texts: every name is cut to its limit on a
// CP932 character boundary and NUL-terminated.

#include <cstddef>
#include <cstdint>

#include "cad/model/org_records.h"

inline constexpr std::size_t LOGFONT_IMAGE_SIZE = 60;
inline constexpr std::size_t LAYERGROUP_IMAGE_SIZE = 30;
inline constexpr std::size_t DRAFTLAYER_IMAGE_SIZE = 18;

void LogFontToImage(const LOGFONTA* font, std::uint8_t out[LOGFONT_IMAGE_SIZE]);
// The face name keeps at most 31 bytes.
void LogFontFromImage(const std::uint8_t in[LOGFONT_IMAGE_SIZE], LOGFONTA* font);

void LayerGroupToImage(const tagLAYERGROUP* group, std::uint8_t out[LAYERGROUP_IMAGE_SIZE]);
// The name keeps at most 16 bytes.
void LayerGroupFromImage(const std::uint8_t in[LAYERGROUP_IMAGE_SIZE], tagLAYERGROUP* group);

// The long name is not part of the image (the file carries it as a string).
void DraftLayerToImage(const tv::CDraftLayer* layer, std::uint8_t out[DRAFTLAYER_IMAGE_SIZE]);
// The name keeps at most 8 bytes; the long name is left as it is.
void DraftLayerFromImage(const std::uint8_t in[DRAFTLAYER_IMAGE_SIZE], tv::CDraftLayer* layer);
