#pragma once
// The text entry dialogs' settings kept in the profile and shared by all
// drawings: the one-line entry's word list, the input method at the first
// entry and the multi-line window's font.

#include <string>

namespace tv {

struct TextEntrySettings {
  // The word-list file (UTF-8 path; "Papers" "Word_File").
  std::string wordFile;
  // The check box "単語一覧(&W)" ("Displays" "Word_List").
  int bShowWordList = 1;
  // "単語を50音順に表示する": new words join the list in byte order
  // ("Displays" "Word_Sort"; the profile's default is on).
  int bWordSort = 0;
  // The main window's input method is open at the first text entry
  // ("Displays" "Text_IME").
  int bImeAtTextEntry = 0;
  // The multi-line window's font face (UTF-8; empty: the dialog's font).
  std::string editorFontFace;
};

}  // namespace tv
