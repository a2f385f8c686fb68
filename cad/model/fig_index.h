#pragma once
// The spatial index of a document's entities, for picking and snapping: a
// uniform grid per entity kind of the records' bounding boxes (widened
// outward so that they hold the records), kept beside the stores (keyed by
// kind and index, nothing in the records).  A query gives the indices of
// one kind whose boxes may come near a point (a few more than those that
// do: the exact tests sort them out), ascending,
// so a search that visits them in that order finds what a walk over the
// whole store finds, in the same order, and the pick cycles stay as they
// are.  The exact tests still run on the current records; readability and
// state are not indexed (they are tested on the records).
//
// The index follows the document without rebuilding everything: records
// appended since the last query and records reported changed
// (CDrawDoc::NoteFigChange) get their boxes anew and are checked beside the
// grid until a kind has so many of them that it is rebuilt.  A kind is
// rebuilt when its store shrank, when every entity was reported changed,
// and, for the kinds that show a text frame, when the text formats or the
// text metrics changed; the hatches when the outline store changed.
//
//   FigSpatialIndex& index = FigSpatialIndex::Of(doc);
//   std::vector<int> cand;
//   if (index.Candidates(doc, FIG_CIRCLE, pt, radius, &cand)) ... visit cand
//   else ... walk the store

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

// Stores smaller than this are walked.
inline constexpr int kFigIndexMinCount = 1024;

// The used count of the store of one entity kind (FIG_LINE ... FIG_CURVE):
// for FIG_LINE how many line numbers there are (DocLines::Total); 0 for any
// other value.
int FigStoreCount(const CDrawDoc& d, int kind);

class FigSpatialIndex {
 public:
  FigSpatialIndex() = default;
  FigSpatialIndex(const FigSpatialIndex&) = delete;
  FigSpatialIndex& operator=(const FigSpatialIndex&) = delete;
  ~FigSpatialIndex();

  // The document's index, made on first use; a build PrepareInBackground
  // started is finished first.
  static FigSpatialIndex& Of(CDrawDoc& doc);

  // Every kind is rebuilt at its next query.
  void InvalidateAll();
  // Takes the document's reported changes, store sizes and text formats.
  // Cheap when nothing changed; the queries call it.
  void Sync(CDrawDoc& doc);

  // The indices of the entities of kind `kind` (one FIG_* bit) whose
  // boxes come within r of p, ascending and unique, into *out; false when
  // the store is to be walked instead (smaller than kFigIndexMinCount, a
  // point or radius that is not finite, or a radius wider than the grid
  // serves).
  bool Candidates(CDrawDoc& doc, int kind, const tagBPOINT& p, double r, std::vector<int>* out);

  // Builds now every kind a query would search through the index, so that
  // the first pick or snap finds it ready: the open calls it once the
  // records are read (and their text widths measured).
  void Prepare(CDrawDoc& doc);
  // As Prepare, but the kinds are built on two worker threads while the
  // caller goes on (draws the drawing: the build only reads the records).
  // Until it ends the document must not change: every member of the index,
  // Of, and the document's own edit paths (an undo step or record, an
  // append, a reported change, emptying the document) wait for it first,
  // so a query never sees a half-built kind.
  void PrepareInBackground(CDrawDoc& doc);
  // Waits for the build PrepareInBackground started (nothing when none
  // runs).  Not to be called from the build itself.
  void Wait() const;
  // Whether a build PrepareInBackground started has not been waited for
  // yet (it may have ended); does not wait.
  bool Busy() const;

  // Off: every query answers false (the stores are walked).  The smallest
  // store searched through the index (kFigIndexMinCount unless set).
  void SetEnabled(bool on) {
    Wait();
    m_enabled = on;
  }
  bool Enabled() const { return m_enabled; }
  void SetMinCount(int n) {
    Wait();
    m_minCount = n;
  }

  // Statistics for tests and benchmarks: full builds of a kind, and the
  // records of a kind checked beside the grid.
  int Builds(int kind) const;
  int Pending(int kind) const;
  // The bytes the index holds (its arrays' capacities).
  std::size_t MemoryBytes() const;

  struct Box {
    double x0, y0, x1, y1;
  };

 private:
  // A record checked by its own box (single precision, each side moved
  // outward to the next float): appended or changed since the build, or
  // too large for the grid.
  struct BoxedRecord {
    std::int32_t index;
    float x0, y0, x1, y1;
  };
  // The grid holds record indices only.  A record no wider and no taller
  // than a cell is listed once, in the cell of its box's centre, and a
  // query looks half a cell farther on every side; a larger record is
  // listed in every cell its box covers.  Every record listed in a cell a
  // query looks at is a candidate, but no query beside the extent of the
  // boxes gets any.
  struct Kind {
    bool dirty = true;  // rebuilt at the next query
    int builds = 0;
    int count = 0;  // records with a box (the store's count when last synced)
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, cell = 1;
    double ex0 = 0, ey0 = 0, ex1 = -1, ey1 = -1;  // extent of the listed boxes
    // The listings, cell after cell, each cell's record indices ascending.
    // The j-th is chunkBase[j / kChunk] + low[j]; a chunk whose indices lie
    // farther apart than 16 bits reach has its base's top bit set and the
    // rest of it the chunk's first place in wide, which holds them whole.
    // Without chunk bases, wide holds every listing whole.
    std::vector<std::uint16_t> low;
    std::vector<std::uint32_t> chunkBase;
    std::vector<std::int32_t> wide;
    // Where the listings of cell c start (nx * ny + 1 of them):
    // blockStart[c / kBlock] + cellStart[c], or offsets[c] where a block of
    // cells holds more listings than 16 bits count (cellStart then empty).
    std::vector<std::uint16_t> cellStart;
    std::vector<std::uint32_t> blockStart;
    std::vector<std::int32_t> offsets;
    static constexpr std::size_t kChunk = 64, kBlock = 32;
    static constexpr std::uint32_t kWideBit = 0x80000000u;

    std::size_t Start(std::size_t c) const {
      return cellStart.empty() ? static_cast<std::size_t>(offsets[c])
                               : std::size_t{blockStart[c / kBlock]} + cellStart[c];
    }
    int Item(std::size_t j) const {
      if (chunkBase.empty()) return wide[j];
      const std::uint32_t base = chunkBase[j / kChunk];
      return (base & kWideBit) ? wide[(base & ~kWideBit) + j % kChunk]
                               : static_cast<int>(base + low[j]);
    }
    std::vector<BoxedRecord> always;  // boxes that are not finite or huge
    std::vector<BoxedRecord> extra;  // appended or changed since the build
  };

  void Build(CDrawDoc& doc, int slot);
  bool LineCandidates(CDrawDoc& doc, const tagBPOINT& p, double r, std::vector<int>* out);
  bool KindCandidates(CDrawDoc& doc, int slot, const tagBPOINT& p, double r,
                      std::vector<int>* out);
  void TakeTextStamp(const CDrawDoc& doc);
  void Refresh(CDrawDoc& doc, int slot, int index);

  std::array<Kind, 12> m_kinds;
  std::vector<int> m_polyScratch;  // the polylines a line query looks at
  bool m_enabled = true;
  int m_minCount = kFigIndexMinCount;
  std::uint64_t m_textStamp = 0;
  int m_edgeCount = -1;
  std::vector<std::pair<int, int>> m_changes;
  // The builds PrepareInBackground started; joined by Wait.
  mutable std::array<std::thread, 2> m_workers;
};

}  // namespace tv
