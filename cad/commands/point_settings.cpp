// The point-marker settings and the data of their dialog.

#include "cad/commands/point_settings.h"

#include <algorithm>
#include <cmath>

#include "cad/commands/point_options.h"
#include "cad/engine/option_values.h"
#include "cad/model/doc_services.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

// Both ends are excluded, so 0 and 100 fail while 0.01 and 99.9 pass. A NaN fails both comparisons
// and is refused too.
bool FactorInRange(double f) { return f > 0 && f < 100; }

}  // namespace

std::array<double, kPointMarkerKinds> DefaultMarkerFactors() {
  return {1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
}

std::string CPointDlgData::KindName(int kind) {
  switch (kind) {
    case 0:
      return "φ1mm";
    case 1:
      return "φ2.5mm";
    case 2:
      return "2.5x2.5mm";
    default:
      // Kinds 3 to 6 share one size text; a kind outside the table gives an empty name.
      return kind >= 3 && kind < kPointMarkerKinds ? "2.5mm" : "";
  }
}

std::string CPointDlgData::NumberText(double v) { return NumToStringG(v); }

std::string CPointDlgData::SelectRow(int row) {
  // A row outside 0-6, such as -1, keeps the current kind and returns its factor. This path
  // indexes with kind unchecked, so kind must already be in range.
  if (row < 0 || row >= kPointMarkerKinds)
    return NumberText(factors[static_cast<std::size_t>(kind)]);
  kind = row;
  return NumberText(factors[static_cast<std::size_t>(row)]);
}

bool CPointDlgData::ChangeFactor(const std::string& text) {
  // Both checks come before the write, so refused text leaves the old factor in place.
  if (NumCheckDecimal(text.c_str()) <= 0) return false;
  const double f = NumAtof(text.c_str());
  if (!FactorInRange(f)) return false;
  factors[static_cast<std::size_t>(std::clamp(kind, 0, kPointMarkerKinds - 1))] = f;
  return true;
}

// Width 3 gives item 2; a width of 0 gives item 0 and one of 12 gives item 8.
int CPointDlgData::WidthItem() const { return std::clamp(width, 1, kMarkerWidthCount) - 1; }

void CPointDlgData::SetWidthItem(int item) {
  width = std::clamp(item, 0, kMarkerWidthCount - 1) + 1;
}

PointSettingsCommands::PointSettingsCommands(DocSettings& settings, OptionValues& options)
    : m_settings(settings), m_options(options) {
  // Puts the default factors into the document's settings, so marker sizes are set even before
  // SetMarkers is called.
  Apply();
}

void PointSettingsCommands::SetMarkers(const std::array<double, kPointMarkerKinds>& factors,
                                       int width) {
  const auto defaults = DefaultMarkerFactors();
  // Each factor is judged alone: one bad value falls back to its default without discarding the
  // others.
  for (std::size_t i = 0; i < factors.size(); ++i)
    m_factors[i] = FactorInRange(factors[i]) ? factors[i] : defaults[i];
  m_width = width >= 1 && width <= kMarkerWidthCount ? width : 3;
  Apply();
}

void PointSettingsCommands::Apply() {
  // m_factors is the master and markerSizes a copy of it, so each change to m_factors has to be
  // followed by this call. The width is not copied.
  for (std::size_t i = 0; i < m_factors.size(); ++i) m_settings.markerSizes[i] = m_factors[i];
}

const std::vector<int>& PointSettingsCommands::CommandIds() {
  static const std::vector<int> ids = {ID_POINT_SETTINGS};
  return ids;
}

std::size_t PointSettingsCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  return docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnPointSettings") return [this] { OnPointSettings(); };
    return nullptr;
  });
}

void PointSettingsCommands::OnPointSettings() {
  if (!m_hooks.runDialog) return;
  // The dialog edits a copy, so a cancel needs no restoring.
  CPointDlgData d;
  d.factors = m_factors;
  d.width = m_width;
  // SelectRow and the dialog's factor table index by kind, so it has to be in range before the
  // dialog opens.
  d.kind = std::clamp(m_options.nMarkerKind, 0, kPointMarkerKinds - 1);
  if (m_hooks.runDialog(d) != 1) return;
  // An out-of-range factor here keeps the value in force before the dialog, not the default as in
  // SetMarkers.
  for (std::size_t i = 0; i < m_factors.size(); ++i)
    if (FactorInRange(d.factors[i])) m_factors[i] = d.factors[i];
  m_width = std::clamp(d.width, 1, kMarkerWidthCount);
  m_options.nMarkerKind = std::clamp(d.kind, 0, kPointMarkerKinds - 1);
  Apply();
  if (m_hooks.save) m_hooks.save(m_factors, m_width);
}

}  // namespace tv
