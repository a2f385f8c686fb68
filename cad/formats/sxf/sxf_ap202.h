#pragma once
// The AP202 form of SXF files (".p21"): an ISO 10303-21 instance graph of
// associative-draughting entities, converted from and to the same table,
// assembly and feature records that the feature-comment form gives.  Used
// only by sxf_lib.cpp; the calls the reader and writer use are in
// sxf_lib.h (the "_AP202" family).
//
// The graph, as written and read (ids are instance references):
//   tables      PRESENTATION_LAYER_ASSIGNMENT(name,'',(items))  + INVISIBILITY((layers))
//               DRAUGHTING_PRE_DEFINED_COLOUR(name)    COLOUR_RGB('',r,g,b)  (0..1)
//               DRAUGHTING_PRE_DEFINED_CURVE_FONT(name)
//               CURVE_STYLE_FONT(name,(CURVE_STYLE_FONT_PATTERN(dash,gap)...))
//               LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(w),unit)
//               EXTERNALLY_DEFINED_TEXT_FONT(name,EXTERNAL_SOURCE)
//   sheet       DRAWING_SHEET_REVISION(name,(items),context,'1'); its size code,
//               orientation and free size as DESCRIPTIVE_REPRESENTATION_ITEMs
//               ('size','orientation') and a PLANAR_BOX('sheet',w,h,placement)
//   sub-figure  DRAUGHTING_SUBFIGURE_REPRESENTATION(name,(items),context) with
//               DESCRIPTIVE_REPRESENTATION_ITEM('kind',n); placed through its
//               REPRESENTATION_MAP by MAPPED_ITEM(name,map,transformation)
//   curve       ANNOTATION_CURVE_OCCURRENCE('',(style),COMPOSITE_CURVE(...));
//               invisible ones listed by an INVISIBILITY
//   features    ANNOTATION_CURVE_OCCURRENCE over LINE/CIRCLE/ELLIPSE (trimmed
//               or whole), POLYLINE, B_SPLINE_CURVE_WITH_KNOTS;
//               ANNOTATION_SYMBOL_OCCURRENCE (point markers, POINT_STYLE);
//               ANNOTATION_TEXT_OCCURRENCE over TEXT_LITERAL;
//               LINEAR/RADIUS/DIAMETER/ANGULAR_DIMENSION callouts;
//               LEADER_DIRECTED_CALLOUT ('label' or 'balloon');
//               ANNOTATION_FILL_AREA_OCCURRENCE with FILL_AREA_STYLE_COLOUR,
//               _HATCHING or _TILES.
// Attributes: colour, line type and width through CURVE_STYLE (numbers:
// pre-defined colour 1-16 and line type 1-15 by name, user colours from 17,
// user line types from 16, widths and fonts by table position); the layer
// is the layer assignment that lists the feature (0 when none).  Only
// layers that list something are written.  Fills name their outlines by
// COMPOSITE_CURVE; the reader gives a curve's number as its 0-based
// position + 2, the writer takes the 1-based position.
//
// The reader never follows references recursively: each entity is reached
// through a fixed path from its feature, so reference cycles and deep
// graphs cost nothing but a message.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cad/formats/sxf/sxf_p21.h"

namespace tv::sxf202 {

struct Feature {
  int kind = -1;  // -1: an entity this library does not read (record null)
  std::string name;  // served name
  std::shared_ptr<void> rec;
};
struct Assembly {
  int kind = 0;
  std::shared_ptr<void> rec;
  std::vector<Feature> features;
};

struct Content {
  std::vector<std::shared_ptr<void>> tables[8];  // kinds 1-7
  std::vector<Assembly> assemblies[4];  // reading: kinds 1-3, each in file order
  std::vector<Assembly> written;  // writing: every assembly in the order written
};

struct Header {
  std::string fileName, time, author, organisation, text3, text4;
};

// The data instances of a file, kept compactly for the graph reader: each
// instance's parameters encoded in a few bytes of a shared arena (numbers
// as themselves, texts as their decoded bytes, lists with their counts),
// found by its place in the file or by its id.
class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Room for about n instances.
  void Reserve(std::size_t n);
  // The file's next data instance: its id, its name as written and its
  // parameters packed (p21::Pack's form).
  void Add(std::int64_t id, std::string_view name, std::string_view packed);
  std::size_t size() const { return at_.size(); }

  // For the reader: the encoded instance at place k in the file; the one
  // of an id (null when the file has none); an upper-case name by its
  // number; the place of the first instance whose id an earlier one had
  // (size() when none).
  const unsigned char* Record(std::size_t k) const { return at_[k]; }
  const unsigned char* Find(std::int64_t id) const {
    if (id >= 0 && static_cast<std::uint64_t>(id) < dense_.size()) {
      const std::uint32_t k = dense_[static_cast<std::size_t>(id)];
      if (k) return at_[k - 1];
    }
    return FindSparse(id);
  }
  std::string_view Name(std::uint32_t code) const { return upper_[code]; }
  // How many names the file has (numbers 0 to Names() - 1).
  std::size_t Names() const { return upper_.size(); }
  std::size_t FirstDuplicate() const { return hasDuplicate_ ? duplicate_ : at_.size(); }

 private:
  unsigned char* Room(std::size_t n);
  const unsigned char* FindSparse(std::int64_t id) const;
  std::uint32_t NameCode(std::string_view raw);

  std::vector<const unsigned char*> at_;  // each instance's record, in file order
  std::vector<std::uint32_t> dense_;  // small ids: place + 1 (0: none)
  std::unordered_map<std::int64_t, std::uint32_t> sparse_;  // the other ids: place
  std::size_t duplicate_ = 0;
  bool hasDuplicate_ = false;
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  unsigned char* free_ = nullptr;
  std::size_t left_ = 0;
  std::deque<std::string> raw_;  // each spelling of a name once
  std::unordered_map<std::string_view, std::uint32_t> codes_;  // spelling -> number
  std::vector<std::string> upper_;  // number -> upper case
  static constexpr std::size_t kRecent = 61;
  struct Recent {
    std::string_view name;  // in raw_
    std::uint32_t code = 0;  // number + 1 (0: empty)
  };
  Recent recent_[kRecent];
};

// The graph of a file's data instances into content; false with *error
// (CP932).
bool ReadGraph(const Store& store, Content* out, std::string* error);

// The whole file for content, appended to *out; false with *error (CP932)
// when a record names a table entry or curve that was not written (*out
// then holds part of the file).  With spill, the file is handed on as it
// grows: spill(out) is called whenever *out holds a few hundred kilobytes
// and once at the end, and takes (writes and removes) what it holds.
bool WriteGraph(const Content& content, const Header& header, std::string* out, std::string* error,
                const std::function<void(std::string*)>& spill = {});

// A text as a quoted file string: printable ASCII as it is, everything
// else in \X2\ runs (UTF-16).
std::string QuoteText(std::string_view cp932);

}  // namespace tv::sxf202
