#pragma once
// "点の設定": the size factor of each point-marker kind, the line width the
// markers are drawn with and the marker kind of new points.  The factors
// and the width are the program's (kept in the profile by the shell); the
// kind lasts until the program ends.  A new point takes the factor of its
// kind as its size (DocSettings::markerSizes).
//
//   PointSettingsCommands points(docSettings);
//   points.Hooks().runDialog = [](CPointDlgData& d) { return RunPointDialog(d, parent); };
//   points.Register(docCommands);

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class CommandMap;
struct DocSettings;
struct OptionValues;

inline constexpr int kPointMarkerKinds = 7;
inline constexpr int kMarkerWidthCount = 9;

// The size factors of kinds 0-6 at their defaults: 1.0 for the dot, 0.5
// for the others.
std::array<double, kPointMarkerKinds> DefaultMarkerFactors();

// The data and the rules of dialog "点の設定".
struct CPointDlgData {
  std::array<double, kPointMarkerKinds> factors = DefaultMarkerFactors();
  int width = 3;  // 1-based index into the nine standard line widths
  int kind = 0;  // the row selected last: the current marker kind, 0-6
  // The nine standard line widths in millimetres (the width table's 1-9).
  std::array<double, kMarkerWidthCount> widthsMm{0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};

  // The name of a kind's row: the nominal size of its shape at factor 1
  // (UTF-8).
  static std::string KindName(int kind);
  // A factor or width as its list cell shows it ("%g").
  static std::string NumberText(double v);
  // The row the list reports as changed becomes the selected kind; the
  // text the factor box then shows.
  std::string SelectRow(int row);
  // "変更(&C)": the text must be a decimal number with 0 < f < 100; false
  // (nothing changes) otherwise, else the selected kind's factor is set.
  bool ChangeFactor(const std::string& text);
  // The width combo's item of the width, and back (item n is width n + 1).
  int WidthItem() const;
  void SetWidthItem(int item);
};

struct PointSettingsHooks {
  // The dialog over its data: 1 OK, 2 cancel.  Unset: nothing changes.
  std::function<int(CPointDlgData&)> runDialog;
  // After OK: the factors and the width are to be kept (the settings
  // group of the point markers: the width, then the factors).
  std::function<void(const std::array<double, kPointMarkerKinds>& factors, int width)> save;
};

class PointSettingsCommands {
 public:
  // `settings` is the document's settings block whose marker sizes new
  // points read; `options` the program's option values (the marker kind).
  PointSettingsCommands(DocSettings& settings, OptionValues& options);
  PointSettingsCommands(const PointSettingsCommands&) = delete;
  PointSettingsCommands& operator=(const PointSettingsCommands&) = delete;

  PointSettingsHooks& Hooks() { return m_hooks; }

  // The program's factors and width (from the profile); factors outside
  // 0 < f < 100 keep their defaults, a width outside 1-9 becomes 3.
  void SetMarkers(const std::array<double, kPointMarkerKinds>& factors, int width);
  const std::array<double, kPointMarkerKinds>& Factors() const { return m_factors; }
  int Width() const { return m_width; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Command 32943: runs the dialog; OK stores the factors, the kind and
  // the width and saves; cancel changes nothing.
  void OnPointSettings();

 private:
  void Apply();

  DocSettings& m_settings;
  OptionValues& m_options;
  std::array<double, kPointMarkerKinds> m_factors = DefaultMarkerFactors();
  int m_width = 3;
  PointSettingsHooks m_hooks;
};

}  // namespace tv
