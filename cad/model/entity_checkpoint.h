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

 private:
  static constexpr std::size_t kStores = 14;
  CDrawDoc& doc_;
  std::array<int, kStores> sizes_{};
};

}  // namespace tv
