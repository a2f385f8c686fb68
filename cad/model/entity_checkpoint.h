#pragma once
// A scope guard over the entity stores: the records added while it lives
// (the temporary primitives a writer adds for a format without composite
// entities) are removed again when it ends, also when the writer throws,
// so they can never be saved as real entities.  Group member lists lose
// the members that pointed at removed records; groups made since go too.
//
//   {
//     EntityCheckpoint cp(doc);
//     ... append export primitives, write the file ...
//   }  // the drawing is as before
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class CDrawDoc;

class EntityCheckpoint {
 public:
  explicit EntityCheckpoint(CDrawDoc& doc);
  ~EntityCheckpoint() { Rollback(); }
  EntityCheckpoint(const EntityCheckpoint&) = delete;
  EntityCheckpoint& operator=(const EntityCheckpoint&) = delete;

  // Removes what was added since the checkpoint (again and again: the
  // checkpoint stays).
  void Rollback();

  CDrawDoc& Doc() const { return doc_; }
  // Records of the line store below this index were there before.
  int RecordedLines() const { return sizes_[0]; }
  // Remembers the state field of an existing hatch (FIG_HATCH; other kinds
  // are not kept) that a writer's preparation changes; the rollback puts it
  // back.  Records added since are not remembered (they go anyway).
  void KeepFigState(int kind, int index);

 private:
  struct KeptState {
    int kind;
    int index;
    std::int32_t state;
  };
  static constexpr std::size_t kStores = 14;
  CDrawDoc& doc_;
  std::array<int, kStores> sizes_{};
  std::array<int, kStores> live_{};
  std::vector<KeptState> kept_;
};

}  // namespace tv
