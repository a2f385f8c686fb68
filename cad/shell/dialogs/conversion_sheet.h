#pragma once
// The conversion-settings sheet "開くと保存の変換方法" (command 33085): the
// outer pages DXF (an inner sheet of the DXF save, open, layer-name,
// line-type, style and template pages), JWC, SXF, DWG, PDF, WEB, NVD, 画像
// and 開く, chosen by where the command came from (the menu, or a file
// dialog's "変換方法(&G)..." with its open/save kind and chosen file type).
// The pages edit the conversion settings handed to them (ConvSheetHooks::
// conversion) and the image, converter and open values of the application
// settings.
//
// A page takes its values when first shown and gives them back when the
// user leaves it (OnKillActive); a refused value beeps, keeps the page and
// puts the focus in the field.  Controls carry their ids as object names.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "cad/shell/widgets/property_sheet.h"

class QDialog;
class QTabWidget;

namespace tv {

class CDrawDoc;
class DrawAppSettings;
class ConversionStore;
struct DocFileInfo;

// Where the sheet was asked for: the menu (filterIndex 0) or a file
// dialog: open or save, its save kind (0 drawings, 1 exports, 2 the viewer
// format) and the pattern of the chosen file type ("*.sfc;*.p21").
struct ConvSheetContext {
  int filterIndex = 0;
  bool open = false;
  int saveMode = 0;
  std::string pattern;
};

// The pages of a context, by their captions, and the first outer page.
enum class ConvPage { Dxf, Jwc, Sxf, Dwg, Pdf, Web, Pda, Image, Native };
enum class DxfInnerPage { Save, Open, Layer, Line, Style, Template };
struct ConvSheetLayout {
  bool loadDxf = false;
  std::vector<DxfInnerPage> inner;
  std::vector<ConvPage> outer;
  int first = 0;  // index into outer
};
ConvSheetLayout ChooseConvPages(const ConvSheetContext& ctx);

// What the pages ask of the program; tests answer them.
struct ConvSheetHooks {
  std::function<void()> beep;
  // A message box with the text (messages 783 and 986).
  std::function<void(QWidget* parent, const QString& text)> message;
  // Runs a dialog of a page modally (QDialog::exec when unset).
  std::function<int(QDialog& dialog)> exec;
  // File choosers: the chosen path or empty.  filter: the string table's
  // "text|*.ext|..." form.
  std::function<QString(QWidget* parent, bool save, const QString& filter, const QString& ext,
                        const QString& start)>
      chooseFile;
  std::function<bool(QWidget* parent, std::string& folder)> chooseFolder;
  // A command to the main window after the current event (33085).
  std::function<void(unsigned id)> postCommand;
  // The program's settings (image, converter, open groups) and what a
  // change of them sets off.
  DrawAppSettings* app = nullptr;
  // The conversion settings the pages edit (the application's); the sheet
  // is built only with one.
  ConversionStore* conversion = nullptr;
  std::function<void(const std::string& folder)> dwgFolderChanged;
  std::function<void()> openOptionsChanged;
  // Opens a web address with the desktop's handler.
  std::function<void(const QString& url)> openUrl;
  // The short layer name (CP932) of layer n of the drawing (for
  // "図面レイヤ名"); unset: none.
  std::function<std::string(int n)> docLayerName;
  // The current drawing's file state (what its own DXF read matched and
  // found undefined); unset or null: none.
  std::function<const DocFileInfo*()> docFile;
  // The application's palette colour 0 differs from the built-in one
  // (unset: the program palette is compared with the built-in colours).
  std::function<bool()> paletteChanged;
  // Picks a colour index (unset: the basic colours, then the palette).
  std::function<bool(int& index)> chooseColor;
  // The rise-position attributes of the JWC page's "...".
  std::function<void(QWidget* parent)> riseAttributes;
};
ConvSheetHooks& ConvHooks();

// A page of the sheet.
class CConvPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CConvPage(int templateId, const QString& caption, QWidget* parent = nullptr);
  // Takes the page's values back; false keeps the user on the page.
  virtual bool OnKillActive() { return true; }
  // The sheet saves the page's group after closing.
  bool visited = false;

 protected:
  // Beeps and moves the focus to w; returns false.
  bool Refuse(QWidget* w);
  int Exec(QDialog& d);
};

// Asks the leaving page of tabs (by index) before another page shows.
void GuardPageChanges(QTabWidget* tabs, std::function<CConvPage*(int)> page);

// The outer sheet: "閉じる" and the close box both take the active page's
// values first.  CloseDiscarding ends it without (a template was loaded).
class CConvSheet : public CClosePropertySheet {
  Q_OBJECT
 public:
  CConvSheet(QWidget* parent, int firstPage);
  void accept() override;
  void reject() override;
  void CloseDiscarding();
  CConvPage* Page(int i) const;
  CConvPage* ActivePage() const;

 private:
  bool discarding_ = false;
};

// The DXF page: its inner sheet of the DXF pages.
class CDxfSheet : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfSheet(QWidget* parent = nullptr);
  void AddInnerPage(CConvPage* page);
  void OnInitPage() override;
  bool OnKillActive() override;
  QTabWidget* Inner() const;
  CConvPage* InnerPage(int i) const;
  CConvPage* ActiveInnerPage() const;

 private:
  CDlgPropertySheet* inner_;
  std::vector<CConvPage*> pages_;
};

// The sheet that is open (the template commands close it), or null.
CConvSheet* OpenConversionSheet();

// Builds the sheet of the context and runs it; afterwards saves the
// groups of the visited pages.  doc: the drawing whose layer names the
// layer page may copy (may be null).
void RunConversionSheet(const ConvSheetContext& ctx, QWidget* parent);
// The same, returning the sheet unshown (tests drive it and then call
// FinishConversionSheet).
CConvSheet* BuildConversionSheet(const ConvSheetContext& ctx, QWidget* parent);
void FinishConversionSheet(CConvSheet* sheet);

}  // namespace tv
