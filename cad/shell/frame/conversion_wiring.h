#pragma once
// Command 33085 "開くと保存の変換方法": the conversion sheet with the pages of
// where it was asked for (the menu, or a file dialog's "変換方法(&G)..."),
// and the services its pages use in the running program.
#include <functional>

class QWidget;

namespace tv {

class CDrawApp;
class CDrawDoc;

// Runs the sheet.  afterOpenOptions: the native-format open options
// changed (the older widths).
void RunConversionCommand(CDrawApp& app, QWidget* parent, CDrawDoc* doc,
                          const std::function<void()>& afterOpenOptions);

}  // namespace tv
