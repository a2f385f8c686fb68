#include "cad/engine/option_bar_model.h"

#include <algorithm>

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "platform/cp932.h"

namespace tv {

namespace {

using Kind = res::ControlKind;

bool IsButtonLike(Kind k) { return k == Kind::Button || k == Kind::Check || k == Kind::Radio; }

}  // namespace

const std::string& NumberDotsItem() {
  static const std::string s = cw::Utf8ToCp932("数値...");
  return s;
}

std::string CommandButtonText(const std::string& s) {
  std::string t = s;
  if (const auto nl = t.rfind('\n'); nl != std::string::npos) t = t.substr(nl + 1);
  if (const auto slash = t.rfind('/'); slash != std::string::npos && slash != 0)
    t = t.substr(0, slash);
  return t;
}

std::string OptionItemTail(const std::string& caption) {
  const auto p = caption.rfind('(');
  return p == std::string::npos ? caption : caption.substr(p);
}

int NumericComboKind(int id, int strip) {
  switch (id) {
    case 1214:
    case 1230:
    case 1231:
    case 1423:
    case 1424:
      return kNumAngle;
    case 1222:
    case 1227:
    case 1384:
    case 1493:
    case 1503:
    case 1651:
    case 1652:
    case 1653:
      return kNumDistance;
    case 1232:
    case 1237:
      return kNumMm;
    case 1376:
      return kNumLeftRight;
    case 1573:
      return kNumXyScale;
    case 1631:
      return (strip == 417 || strip == 418 || strip == 586) ? kNumXySize : kNumLeftRight;
    default:
      return -1;
  }
}

OptionBarModel::OptionBarModel() = default;

const OptionControl* OptionBarModel::Find(int id) const {
  for (const OptionControl& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

OptionControl* OptionBarModel::Get(int id) { return const_cast<OptionControl*>(Find(id)); }

void OptionBarModel::Changed(int id) {
  if (onControlChanged) onControlChanged(id);
}

int OptionBarModel::ItemCount(int kind) const {
  return kind >= 0 && kind < kNumberKinds ? items_[kind] : 0;
}

// ---------------------------------------------------------------------------
// Building

int OptionBarModel::BuildOptionBar(int nTemplate, std::intptr_t lo, std::intptr_t hi,
                                   const std::string* text) {
  if (nTemplate != 0) {
    template_ = nTemplate;
    lo_ = lo;
    hi_ = hi;
    hasValueText_ = text != nullptr;
    valueText_ = text ? *text : std::string();
  } else if (template_ == kStripIdle || template_ == kStripDocument) {
    return 0;
  }
  controls_.clear();
  const res::Strip* strip = res::FindStrip(static_cast<unsigned>(template_));
  hasStrip_ = strip != nullptr;
  ++builds_;
  if (!strip) {
    if (onRebuilt) onRebuilt();
    return 0;
  }
  for (const res::StripControl& sc : strip->controls) {
    OptionControl c;
    c.kind = sc.kind;
    c.id = static_cast<int>(sc.id);
    c.x = sc.x;
    c.y = sc.y;
    c.width = sc.width;
    c.height = sc.height;
    c.caption = std::string(sc.captionCp932);
    controls_.push_back(std::move(c));
  }
  if (command != 0) {
    if (OptionControl* b = Get(kIdcCommandButton)) {
      b->caption = CommandButtonText(std::string(res::StringCp932(command)));
      b->pushed = true;
    }
  }
  for (int k = 0; k < kNumberKinds; ++k) items_[k] = static_cast<int>(NumberComboTexts(k).size());
  Fill();
  if (template_ == kStripIdle || template_ == kStripSelection)
    SetStretchedItemText(kIdcTitle, valueText_);
  else if (template_ == kStripDocument) SetStretchedItemText(kIdcDocumentTitle, valueText_);
  if (onRebuilt) onRebuilt();
  if (hooks.focusView) hooks.focusView();
  return 0;
}

void OptionBarModel::FillNumericCombo(OptionControl& c, int kind) {
  c.items = NumberComboTexts(kind);
  c.curSel = -1;
}

void OptionBarModel::Fill() {
  OptionValues& v = values;
  const int s = template_;
  const OptionReadBack fmt(*this, yFirst);
  auto num = [](double x) { return NumText(x); };
  auto pair = [](const double p[2]) { return NumPairText(p[0], p[1]); };
  for (OptionControl& c : controls_) {
    const int kind = NumericComboKind(c.id, s);
    if (kind >= 0 && c.kind == Kind::Combo) FillNumericCombo(c, kind);
    switch (c.id) {
      case 1214:
        c.text = num(v.ellipseAxisAngle);
        break;
      case 1222:
        c.text = num(s == 407 ? v.parallelDistance : s == 513 ? v.moveDistance : v.stretchLength);
        break;
      case 1227:
        if (s == 414 || s == 415) c.text = num(v.circleRadius);
        else if (s == 416) c.text = num(v.polygonRadius);
        else if (s == 491) c.text = num(v.filletRadius);
        else if (s == 487 || s == 578) c.text = num(v.cornerRadius);
        break;
      case 1230:
        switch (s) {
          case 414:
            c.text = num(v.circleStartAngle);
            break;
          case 416:
            c.text = num(v.polygonStartAngle);
            break;
          case 418:
            c.text = num(v.ellipseStartAngle);
            break;
          case 492:
          case 493:
          case 496:
            c.text = num(v.textAngle);
            break;
          case 506:
            c.text = num(v.dimensionAngle);
            break;
          case 509:
            c.text = num(drag->moveDirection);
            break;
          case 510:
            c.text = num(v.rotationAngle);
            break;
          case 516:
          case 524:
          case 682:
            c.text = num(v.partAngle);
            break;
          case 518:
            c.text = num(v.parametricAngle);
            break;
          case 575:
            c.text = num(v.tangentAngle);
            break;
          case 680:
            c.text = num(v.slantAngle);
            break;
          default:
            break;  // 706: the list only
        }
        break;
      case 1231:
        if (s == 414) c.text = num(v.circleOpenAngle);
        else if (s == 418) c.text = num(v.ellipseOpenAngle);
        else if (s == 585) c.text = num(v.chamferAngle);
        break;
      case 1233: {
        int n = v.copyCount;
        int lo = 1;
        if (s == 408) lo = 0;
        else if (s == 412 || s == 564) n = v.divisionCount, lo = 2;
        else if (s == 413) n = v.midLineCount, lo = 2;
        else if (s == 420) n = v.curveDivision, lo = 2;
        else if (s == 416) n = v.polygonCorners, lo = 3;
        (void)lo;
        c.text = std::to_string(n);
        if (OptionControl* spin = Get(kIdcOptCountSpin)) spin->spinPos = n;
        if (s == 438 || s == 510 || s == 511) c.enabled = command % 2 == 1 || s == 438;
        break;
      }
      case 1237:
        c.text = num(s == 502 ? v.dimensionDistance : v.textLineSpacing);
        break;
      case 1367:
        c.checked = DirectionValue() == 90;
        break;
      case 1373:
      case 1543:
        c.visible = false;
        break;
      case 1376:
        c.text = pair(s == 409 ? v.offsetPair : v.linePair);
        break;
      case 1384:
        if (s == 407) c.text = num(v.doubleLineWidth);
        else if (s == 408) c.text = num(v.copyInterval);
        else if (s == 585) c.text = num(v.chamferLength);
        else if (s == 697) c.text = num(drag->lineLength);
        break;
      case 1423:
        if (s == 499 || s == 501) c.text = num(v.hatchAngle);
        break;
      case 1424:
        c.text = num(v.shearAngle);
        break;
      case 1573:
        if (s == 511) c.text = pair(v.scaleRatio);
        else if (s == 516 || s == 524) c.text = pair(v.partRatio);
        break;
      case 1590:
        c.checked = DirectionValue() == 90 || DirectionValue() == -180;
        break;
      case 1591:
        c.checked = DirectionValue() == 90 || DirectionValue() == -90;
        break;
      case 1621:
        c.text = num(v.cleanupLength);
        break;
      case 1631: {
        const double* p = nullptr;
        if (s == 410 || s == 498) p = v.coordPoint;
        else if (s == 417) p = v.rectSize;
        else if (s == 418) p = v.ellipseAxes;
        else if (s == 438 || s == 514) p = v.relativePair;
        else if (s == 586) p = v.chamferPair;
        if (p) c.text = fmt.PairText(p[0], p[1]);
        break;
      }
      case 1651:
      case 1652:
      case 1653:
        c.text = num(v.wave[c.id - 1651]);
        break;
      default:
        break;
    }
    if (c.id == 1488 && (s == 410 || s == 498) && lo_ == 0) c.visible = false;
  }
}

// ---------------------------------------------------------------------------
// Helpers

void OptionBarModel::SetIdleBarText(const std::string& text) {
  if (template_ != kStripIdle || !hasStrip_) return;
  valueText_ = text;
  SetOptionBarItemText(kIdcTitle, text);
}

void OptionBarModel::SetStretchedItemText(int id, const std::string& text) {
  if (OptionControl* c = Get(id)) {
    c->stretched = true;
    c->caption = text;
    c->text = text;
    Changed(id);
  }
}

void OptionBarModel::SetOptionBarItemText(int id, const std::string& text) {
  OptionControl* c = Get(id);
  if (!c) return;
  if (IsButtonLike(c->kind) || c->kind == Kind::Static) c->caption = text;
  else c->text = text;
  Changed(id);
}

void OptionBarModel::SetExternalProgramText(const std::string& text) {
  if (template_ != 571) return;
  const OptionControl* c = Find(kIdcExternalText);
  if (!c || c->caption == text) return;
  SetOptionBarItemText(kIdcExternalText, text);
}

void OptionBarModel::ShowOptionBarItem(int id, bool show) {
  if (OptionControl* c = Get(id)) {
    c->visible = show;
    Changed(id);
  }
}

void OptionBarModel::EnableOptionBarItem(int id, bool enable) {
  if (OptionControl* c = Get(id)) {
    c->enabled = enable;
    Changed(id);
  }
}

void OptionBarModel::SetOptionBarComboIndex(int id, int index) {
  OptionControl* c = Get(id);
  if (!c) return;
  c->curSel = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
  if (c->curSel >= 0 && c->kind == Kind::Combo) c->text = c->items[c->curSel];
  Changed(id);
}

void OptionBarModel::SetCheck(int id, bool checked) {
  if (OptionControl* c = Get(id)) {
    c->checked = checked;
    Changed(id);
  }
}

std::string OptionBarModel::GetOptionItemTail(int id) const {
  const OptionControl* c = Find(id);
  return c ? OptionItemTail(c->caption) : std::string();
}

double& OptionBarModel::DirectionValue() {
  switch (template_) {
    case 493:
      return drag->textDirection;
    case 507:
    case 508:
      return drag->leaderDirection;
    case 509:
      return drag->moveDirection;
    case 514:
      return drag->stretchDirection;
    default:
      return drag->lineDirection;
  }
}

void OptionBarModel::SetPitch(double pitch, double angle) {
  if (template_ == 507 || template_ == 508) {
    drag->leaderPitch = pitch;
    drag->leaderDirection = angle;
    return;
  }
  drag->commonPitch = pitch;
  DirectionValue() = angle;
  if (template_ == 509 || template_ == 514) {
    SetCheck(1590, angle == 90 || angle == -180);
    SetCheck(1591, angle == 90 || angle == -90);
  } else {
    SetCheck(kIdcHorzVert, angle == 90);
  }
}

// ---------------------------------------------------------------------------
// OptionControlTexts

std::string OptionBarModel::ControlText(int id) const {
  const OptionControl* c = Find(id);
  if (!c) return std::string();
  return IsButtonLike(c->kind) || c->kind == Kind::Static ? c->caption : c->text;
}

void OptionBarModel::SetControlText(int id, const std::string& t) { SetOptionBarItemText(id, t); }

void OptionBarModel::SetSpinPosition(int spinId, int pos) {
  if (OptionControl* c = Get(spinId)) {
    c->spinPos = pos;
    Changed(spinId);
  }
}

// ---------------------------------------------------------------------------
// Actions

void OptionBarModel::TypeText(int id, const std::string& t) {
  if (OptionControl* c = Get(id)) c->text = t;
}

void OptionBarModel::OptionComboDropDown(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || n < 0) return;
  if (static_cast<int>(c->items.size()) > n) c->items.resize(static_cast<std::size_t>(n));
  c->items.push_back(NumberDotsItem());
  Changed(id);
}

void OptionBarModel::OptionComboSelEndOk(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || c->curSel != n || n < 0 || n > static_cast<int>(c->items.size())) return;
  g_KeypadText = c->text;
  std::string result = g_KeypadText;
  if (hooks.numberInput) {
    if (std::optional<std::string> r = hooks.numberInput(g_KeypadText)) result = *r;
  }
  // The keyed value goes in before "数値..." and stays selected.
  c->items.insert(c->items.begin() + n, result);
  c->curSel = n;
  c->text = result;
  Changed(id);
}

void OptionBarModel::OptionComboSelChange(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || c->curSel != n + 1 || n + 1 >= static_cast<int>(c->items.size())) return;
  c->items.erase(c->items.begin() + n + 1);
  c->curSel = n;
  c->text = c->items[static_cast<std::size_t>(n)];
  Changed(id);
}

void OptionBarModel::ComboDropDown(int id) {
  const int kind = NumericComboKind(id, template_);
  if (kind >= 0) OptionComboDropDown(id, ItemCount(kind));
}

void OptionBarModel::ComboSelect(int id, int index) {
  OptionControl* c = Get(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
  c->curSel = index;
  // The edit keeps what was typed while "数値..." is being picked.
  if (c->kind == Kind::Combo && c->items[static_cast<std::size_t>(index)] != NumberDotsItem())
    c->text = c->items[static_cast<std::size_t>(index)];
  const int kind = NumericComboKind(id, template_);
  if (kind >= 0) {
    const int n = ItemCount(kind);
    OptionComboSelChange(id, n);
    OptionComboSelEndOk(id, n);
    return;
  }
  Changed(id);
}

void OptionBarModel::Post(int id) {
  if (hooks.postCommand) hooks.postCommand(id);
}

void OptionBarModel::RestartCommand() { Post(static_cast<int>(command)); }

void OptionBarModel::PostTwin(bool flag) { Post(static_cast<int>(command) - (flag ? 0 : 2) + 1); }

void OptionBarModel::ReadValues(unsigned cmd) {
  if (cmd == 0 || !hasStrip_) return;
  ReadOptionValues(cmd, *this, values, yFirst);
  drag->lineOffsetLeft = values.linePair[0];
  drag->lineOffsetRight = values.linePair[1];
}

void OptionBarModel::ReadBack() {
  if (command == 0) return;
  ReadValues(command);
  if (hooks.readOptionValues) hooks.readOptionValues(command);
}

void OptionBarModel::RereadLeftRight(bool negate, bool swap) {
  OptionReadBack r(*this, yFirst);
  r.ReadLeftRightLines(negate, swap, template_ == 409 ? values.offsetPair : values.linePair);
  drag->lineOffsetLeft = values.linePair[0];
  drag->lineOffsetRight = values.linePair[1];
}

void OptionBarModel::RereadPair(bool negate, bool swap) {
  OptionReadBack r(*this, yFirst);
  double* p = nullptr;
  double lower = -1000000.0;
  bool lowerTaken = false;
  switch (template_) {
    case 410:
    case 498:
      p = values.coordPoint;
      break;
    case 438:
    case 514:
      p = values.relativePair;
      break;
    case 417:
      p = values.rectSize, lower = 0, lowerTaken = true;
      break;
    case 418:
      p = values.ellipseAxes, lower = 0;
      break;
    case 586:
      p = values.chamferPair, lower = 0, lowerTaken = true;
      break;
    default:
      return;
  }
  r.ReadOptionPair(negate, swap, lower, lowerTaken, p);
}

void OptionBarModel::Click(int id) {
  OptionControl* c = Get(id);
  if (c && c->kind == Kind::Check) {
    c->checked = !c->checked;
    Changed(id);
  } else if (c && c->kind == Kind::Radio) {
    // A group is a run of radio buttons with consecutive ids.
    const std::size_t at = static_cast<std::size_t>(c - controls_.data());
    std::size_t first = at, last = at;
    while (first > 0 && controls_[first - 1].kind == Kind::Radio &&
           controls_[first - 1].id + 1 == controls_[first].id)
      --first;
    while (last + 1 < controls_.size() && controls_[last + 1].kind == Kind::Radio &&
           controls_[last + 1].id == controls_[last].id + 1)
      ++last;
    for (std::size_t i = first; i <= last; ++i) {
      controls_[i].checked = i == at;
      Changed(controls_[i].id);
    }
  }
  const bool on = c && c->checked;
  const int s = template_;
  switch (id) {
    // ---- command buttons
    case kIdcCommandButton:
      Post(32830);
      return;
    case 1339:
      Post(32966);
      return;
    case 1387:
      Post(33084);
      return;
    case 1446:
      Post(33217);
      return;
    case 1453:
      Post(32972);
      return;
    case 1599:
      Post(32991);
      return;
    case 1641:
      Post(33152);
      return;
    case 1745:
      Post(33384);
      return;
    case 1813:
      Post(33500);
      return;
    case 1369:
    case 1794:
      if (hooks.sendCommand) hooks.sendCommand(32795);
      return;
    case 1373:
      Post(command == 32805 ? 33021 : 33129);
      return;
    case 1394:
      RereadPair(false, false);
      Post(33071);
      return;
    case 1395:
      RereadPair(false, false);
      Post(33072);
      return;
    // ---- value buttons
    case 1371:
      if (s == 407) {
        values.doubleLineWidth = 0;
        SetControlText(1384, "0");
      } else {
        values.linePair[0] = values.linePair[1] = 0;
        drag->lineOffsetLeft = drag->lineOffsetRight = 0;
        SetControlText(1376, "0,0");
      }
      return;
    case 1380:
    case 1636:
      SetControlText(1230, "0");
      SetControlText(1231, "0");
      return;
    case 1606:
      RereadLeftRight(true, false);
      return;
    case 1633:
      RereadLeftRight(false, true);
      return;
    case 1616:
      RereadPair(true, false);
      return;
    case 1634:
      RereadPair(false, true);
      return;
    case 1494:
    case 1495:
    case 1496:
    case 1497:
    case 1498:
    case 1499:
    case 1500:
      values.midLineCount = id - 1492;
      SetControlText(kIdcOptCount, std::to_string(values.midLineCount));
      SetSpinPosition(kIdcOptCountSpin, values.midLineCount);
      return;
    // ---- direction and pitch
    case kIdcHorzVert:
      DirectionValue() = on ? 90 : 0;
      return;
    case 1590:
    case 1591: {
      const bool h = Find(1590) && Find(1590)->checked;
      const bool v = Find(1591) && Find(1591)->checked;
      DirectionValue() = h && v ? 90 : h ? -180 : v ? -90 : 0;
      return;
    }
    case kIdcPitchButton: {
      if (!hooks.pitchDialog) return;
      if (auto r = hooks.pitchDialog(drag->commonPitch, DirectionValue()))
        SetPitch(r->first, r->second);
      return;
    }
    // ---- variant check boxes (twin restarts)
    case 1377:
      Post(on ? 33177 : 32805);
      return;
    case 1413:
      if (s == 438 || s == 510 || s == 511) ReadBack();
      PostTwin(on);
      return;
    case 1661:
      Post(on ? 32984 : 32809);
      return;
    case 1610:
      Post(32814);
      return;
    case 1471:
      Post(32815);
      return;
    case 1797:
      Post(32807);
      return;
    case 1536:
      Post(32853);
      return;
    case 1589:
      Post(32911);
      return;
    default:
      break;
  }
  if (hooks.subsystem) hooks.subsystem(id);
}

void OptionBarModel::Enter() {
  if (hooks.sendToView) hooks.sendToView(33419);
  ReadBack();
  if (hooks.focusView) hooks.focusView();
}

bool OptionBarModel::RightClick(int id) {
  OptionControl* c = Get(id);
  if (!c) return false;
  if (c->kind == Kind::Combo) {
    g_KeypadText = c->text;
    if (hooks.numberInput) {
      if (std::optional<std::string> r = hooks.numberInput(g_KeypadText)) {
        c->text = *r;
        Changed(id);
      }
    }
    return true;
  }
  if (c->kind == Kind::Edit) {
    if (hooks.numberInput) hooks.numberInput(c->text);
    return true;
  }
  if (IsButtonLike(c->kind)) {
    if (id == kIdcPitchButton) SetPitch(0, 0);
    return true;
  }
  return false;
}

void OptionBarModel::ToolTip(int id) {
  if (!toolTips || id == 0 || !hooks.statusTip) return;
  if (!res::HasString(static_cast<unsigned>(id))) return;
  std::string t(res::StringCp932(static_cast<unsigned>(id)));
  if (t.size() > 256) t.resize(256);
  hooks.statusTip(t);
}

}  // namespace tv
