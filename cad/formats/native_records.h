#pragma once
// The record images of the native tables: one serialiser per table that
// writes the fields in their order when the archive stores and reads them
// back into the same fields when it loads.  What an image leaves out keeps
// the initialiser's value or is recomputed by the section reader.
//
// Writing takes references from the record's state after
// CDrawDoc::MarkUsedItems (ordinals); a reference outside its store raises
// std::invalid_argument.  Reading checks every reference against the tables
// read so far (the limits below) and raises cw::CArchiveException (badIndex)
// for one outside them, as it does for a real that is NaN or infinite.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace cw {
class CArchive;
}

namespace tv {

class CDrawDoc;

// The largest magnitude of a hatch's numbers read (reference point,
// pitches, angle, outline coordinates): beyond it the file is damaged, as
// no drawing holds such a hatch and its lines could not be placed apart.
inline constexpr double kHatchMaxMagnitude = 1e100;
// Whether every number of a hatch record, or of an outline element, is at
// most kHatchMaxMagnitude (and so no NaN).
bool HatchNumbersInRange(const tagFIGHATCH& h);
bool HatchNumbersInRange(const tagHATCHEDGE& e);

class NativeRecordIo {
 public:
  NativeRecordIo(cw::CArchive& ar, CDrawDoc& doc, int minor)
      : m_ar(ar), m_doc(doc), m_minor(minor) {}

  // Limits of references while loading (counts of the stored tables).
  int m_nSubfigs = 1;
  int m_nGroups = 0;
  int m_nParts = 0;

  void Subfig(tagSUBFIG* rec);
  void LayerGroup(tagLAYERGROUP* rec);
  void Layer(CDraftLayer* rec);
  void Part(tagFIGPART* rec);
  void Group(tagFIGGROUP* rec);
  void ScaleArea(tagSCALEAREA* rec);
  void TextFormat(tagTEXTFORMAT* rec);
  void Line(tagFIGLINE* rec);
  void Polyline(tagFIGPOLY* rec);
  void Circle(tagFIGCIRC* rec);
  void Ellipse(tagFIGELLIPSE* rec);
  void Point(tagFIGMARK* rec);
  void Text(tagFIGTEXT* rec);
  void Dim(tagFIGDIM* rec);
  void AngDim(tagFIGANGDIM* rec);
  void Leader(tagFIGLEADER* rec);
  void Balloon(tagFIGBALLOON* rec);
  void Hatch(tagFIGHATCH* rec);
  void HatchEdge(tagHATCHEDGE* rec);
  void Curve(tagFIGCURVE* rec);

  // Head images A (12 bytes) and B (10 bytes).
  void HeadA(tagFIGHEAD* head);
  void HeadB(tagFIGHEADS* head);
  // The text part of dimensions, leaders and balloons.
  void TextPart(tagTEXTATTR* attr);
  // The ordinal of a partial drawing (negative: none, stored as it is).
  std::int32_t SubfigOrdinal(std::int32_t subfig);
  // An entity's partial drawing: none (negative) stops the save.
  std::int32_t HeadSubfigOrdinal(std::int32_t subfig);
  // A partial-drawing reference read: negative or below the stored count.
  std::int32_t CheckSubfig(std::int32_t subfig);

 private:
  // A record image taken whole from a loading archive: its fields are read
  // in their order with the checks of the field-by-field reading, without
  // a bounds check for each.
  class Image;
  // The next n bytes of a loading archive as one image, or null when
  // storing or when fewer are left (the fields are then read one by one,
  // so that a file cut short inside a record fails as it always did).
  const std::uint8_t* LoadImage(std::size_t n);
  void HeadA(Image& in, tagFIGHEAD* head);
  void HeadB(Image& in, tagFIGHEADS* head);
  void HeadRefs(std::int32_t subfig, std::int32_t link, tagFIGHEADS* head);
  void ReadHeadRefs(tagFIGHEADS* head);
  void DimCore(tagFIGDIMCORE* rec);
  void Points(std::int32_t* count, std::vector<tagBPOINT>* points);
  void Points(std::int32_t* count, FigPoints* points);
  template <class Arr>
  void PointsOf(std::int32_t* count, Arr* points);
  void Bytes(void* data, std::size_t size);
  void U8(std::uint8_t* v);
  void I32(std::int32_t* v);
  void F64(double* v);
  // v, or the archive exception (badIndex) when v is not finite.
  double Finite(double v);
  void Str(FigString* s, std::size_t maxBytes = SIZE_MAX);
  void PointXY(tagBPOINT* p);
  void LineXY(tagBLINE* l);
  void Circ(tagBCIRC* c);

  cw::CArchive& m_ar;
  CDrawDoc& m_doc;
  int m_minor;
  std::string m_scratch;  // the bytes of the string being read; kept for its capacity
  FigPointPool m_pointPool;  // the room of the polylines' points read
};

}  // namespace tv
