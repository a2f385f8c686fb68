#pragma once
// Telling a key's own presses from the repeats of a held key, for the keys
// that start something (an open) once per press.
//
// Qt marks most repeats (QKeyEvent::isAutoRepeat), but under X a repeat is a
// release and a press with the same time, and Qt marks it only when both
// have already arrived together; a repeat read in two parts comes unmarked.
// Its press still carries the time of the release just before it, which a
// press of the user's never does.
#include <QKeyEvent>

namespace lm {

class KeyRepeatGuard {
 public:
  // Whether a press is a repeat of the key held down (then it does nothing).
  bool IsRepeat(const QKeyEvent& press) const {
    if (press.isAutoRepeat()) return true;
    return press.timestamp() != 0 && press.key() == releasedKey_ && press.timestamp() == releasedAt_;
  }
  // Every release of a key goes through here.
  void Released(const QKeyEvent& release) {
    releasedKey_ = release.key();
    releasedAt_ = release.timestamp();
  }

 private:
  int releasedKey_ = 0;
  quint64 releasedAt_ = 0;
};

}  // namespace lm
