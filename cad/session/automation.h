#pragma once
// DocAutomation: the drawing program's automation methods ("Tevara.Document"
// on the session bus), one member function per method, in dispatch order.
// The methods are thin: they convert the client's coordinates, check their
// arguments and call the document's store and attribute operations.  Bad
// arguments and calls while the automation is not initialised are ignored
// without a report; only results (bool, number, text) go back.
//
// Coordinates: a client point (x, y) is the world point
// (x / s + ox, y / s + oy), s the document's current scale and (ox, oy) the
// origin the paper's origin code chose; radii are divided by s, angles,
// ratios and marker sizes are not converted.
//
// Texts are CP932 byte strings (the bus adaptor converts); paths are UTF-8.
// What needs the program around the drawing (open, save, new drawing, the
// window, the panes, quitting) goes through the hooks; unset hooks make
// the method do nothing (or fail, for the checked open and save).  No Qt.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/geometry/geo.h"

namespace tv {

class DrawSession;
class CDrawDoc;

// The method names in dispatch order (id = position + 1).
inline constexpr int kAutomationMethodCount = 57;
extern const std::array<const char*, kAutomationMethodCount> kAutomationMethodNames;

// Colour names of SetColor and line-type names of SetLineType (the
// position is the value).
extern const std::array<const char*, 15> kAutomationColorNames;
extern const std::array<const char*, 8> kAutomationLineTypeNames;

// "7.79" -> 779, "7.0" -> 700, "7.5" -> 750: the version text as a decimal
// number times 100, truncated, read with integers; 0 for a text without a
// leading number.
long AutomationVersionNumber(std::string_view text);

struct AutomationHooks {
  // A new empty drawing (the program's File New without questions).
  std::function<bool()> newDocument;
  // The program's open (the open dispatch) and save (the save hub, the
  // writer chosen by the extension); false with a message on failure.
  std::function<bool(const std::string& path, std::string* message)> open;
  std::function<bool(const std::string& path, std::string* message)> saveAs;
  // The client session starts: hide the main window, reset the frame and
  // build the full menu.
  std::function<void()> prepareClient;
  // Shows the main window with a show code (0 hide, 1 normal, 2
  // minimised, 3 maximised).
  std::function<void(int show)> setVisible;
  // Updates the views and the layer bars.
  std::function<void()> redraw;
  // The paper and scale panes after a paper or scale change.
  std::function<void()> refreshPanes;
  // Ends the process with exit code 0 after the reply went out.
  std::function<void()> quit;
  // The application's current colour (the tool-bar button).
  std::function<void(int index)> applicationColor;
};

class DocAutomation {
 public:
  explicit DocAutomation(DrawSession& session);

  AutomationHooks hooks;
  // The program's product version text (GetVersion).
  std::string productVersion = "7.0";
  // The organisation name (CP932) written into files that carry one.
  std::string organization;

  // ---- the methods, in dispatch order ------------------------------------------------
  void Quit();  // 1
  void New();  // 2
  void Open(const std::string& path);  // 3
  void SaveAs(const std::string& path);  // 4
  void Redraw();  // 5
  void AddLine(double x1, double y1, double x2, double y2);  // 6
  void AddCircle(double x, double y, double r);  // 7
  void AddArc(double x, double y, double r, double start, double sweep);  // 8
  void AddPoint(double x, double y);  // 9
  void SetFormat(long n, double height, double width, double spacing,
                 const std::string& direction);  // 10
  void AddText(double x, double y, const std::string& text);  // 11
  void SetColor(const std::string& name);  // 12
  void SetLineType(const std::string& name);  // 13
  void SetPaper(const std::string& name);  // 14
  void SetScale(double scale, long mode);  // 15
  void MoveTo(double x, double y);  // 16
  void MoveToRel(double dx, double dy);  // 17
  void LineTo(double x, double y);  // 18
  void LineToRel(double dx, double dy);  // 19
  void OpenPart(double x, double y, const std::string& path, long flag);  // 20
  void SaveAsPart(double x, double y, const std::string& path);  // 21
  void SetOrigin(long code);  // 22
  bool Init();  // 23
  void SetVisible(long show);  // 24
  void SetLayerGroup(long n);  // 25
  void SetLayer(long n);  // 26
  void SetColorNo(long n);  // 27
  void SetLineTypeNo(long n);  // 28
  void SetLineWide(long n);  // 29
  void SetTextFormat(long n);  // 30
  void SetTextAngle(double angle);  // 31
  void SetTextAlign(const std::string& code);  // 32
  void SetLayerGroupName(const std::string& name);  // 33
  void SetLayerGroupScale(double scale);  // 34
  void SetLayerName(const std::string& name);  // 35
  void SetPartAngle(double angle);  // 36
  void SetPartFactor(double x, double y);  // 37
  void SetPartLayer(long mode);  // 38
  bool TextReplace(const std::string& listPath);  // 39
  void SetTextGap(double gap);  // 40
  void StartGroup();  // 41
  void EndGroup();  // 42
  long GetVersion() const;  // 43
  void SetRGB(long r, long g, long b);  // 44
  void AddEllipse(double x, double y, double a, double b, double angle);  // 45
  void AddEllipseArc(double x, double y, double a, double b, double angle, double start,
                     double sweep);  // 46
  void AddMarker(double x, double y, long kind, double size, double angle);  // 47
  std::string GetAuthor() const;  // 48
  void SetAuthor(const std::string& name);  // 49
  std::string GetOrganization() const;  // 50
  void SetOrganization(const std::string& name);  // 51
  bool FindText(long mode, const std::string& words);  // 52
  std::string FindBehindText(const std::string& text, double maxTop, double dx, double dy);  // 53
  void SetFindArea(long all);  // 54
  std::string FindTextRight(const std::string& text);  // 55
  // Open and SaveAs with their outcome: relative paths are refused, a
  // failed save leaves the target untouched.
  bool OpenChecked(const std::string& path, std::string* message);  // 56
  bool SaveAsChecked(const std::string& path, std::string* message);  // 57

  // ---- state ---------------------------------------------------------------------------
  bool Active() const { return m_active; }
  const tagBPOINT& CurrentPoint() const { return m_point; }
  int GroupLink() const { return m_groupLink; }
  int TextAlignCode() const { return m_textAlign; }
  int OriginCode() const;
  // Client point to world point, client length to world length.
  tagBPOINT ToWorld(double x, double y) const;
  double ToWorldLength(double length) const;

 private:
  CDrawDoc& Doc();
  const CDrawDoc& Doc() const;
  double Scale() const;
  tagBPOINT Origin() const;
  void ApplyPaperIndex(int paper);
  void AppendLineTo(const tagBPOINT& to);
  void AppendEllipse(double x, double y, double a, double b, double angle, double start,
                     double sweep);
  bool InFindArea(const tagBPOINT& p) const;

  DrawSession& m_session;
  bool m_active = false;
  tagBPOINT m_point{0, 0};
  int m_groupLink = 0;
  int m_findAll = 1;
  double m_textAngle = 0;
  int m_textAlign = 0;
  double m_textGap = 0;
  double m_partAngle = 0;
  double m_partX = 1;
  double m_partY = 1;
  int m_partLayer = 0;
};

}  // namespace tv
