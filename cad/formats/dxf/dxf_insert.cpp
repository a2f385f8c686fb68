// INSERT (with column and row arrays and mirroring) and DIMENSION of the
// DXF reader: both read a recorded block again under their own transform.
#include <algorithm>
#include <cmath>
#include <string>

#include "cad/formats/dxf/dxf_entities_impl.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv::dxfent {

namespace {

// The most copies one INSERT array makes.
constexpr long kMaxArrayCopies = 100000;

int FindBlock(const DxfReadContext& ctx, const std::string& name) {
  for (std::size_t i = 0; i < ctx.blocks.size(); ++i)
    if (ctx.blocks[i].name == name) return static_cast<int>(i);
  return -1;
}

void SetRotation(DxfXform* t, double degrees) {
  t->rotation = degrees;
  t->sine = std::sin(degrees / GEO_DEG_PER_RAD);
  t->cosine = std::cos(degrees / GEO_DEG_PER_RAD);
}

void SetPreRotation(DxfXform* t, double degrees) {
  t->preRotation = degrees;
  t->preSine = std::sin(degrees / GEO_DEG_PER_RAD);
  t->preCosine = std::cos(degrees / GEO_DEG_PER_RAD);
}

// The transform of a block inserted with factors sx, sy and turn (degrees)
// inside `outer`: outer x turn x factors, offset left to the caller.  The
// factors and turns simply add up while the outer factors are equal in
// size or the inner turn is a multiple of 180 degrees (an outer mirror
// turns the other way); otherwise the product is split into a turn,
// factors and a turn before them.
DxfXform Compose(const DxfXform& outer, double sx, double sy, double turn) {
  DxfXform t = outer;
  const double a = outer.xFactor, b = outer.yFactor;
  const double gamma = outer.preRotation + turn;
  const double g = gamma / GEO_DEG_PER_RAD;
  const double sn = std::sin(g), cs = std::cos(g);
  const double scale = std::max({std::fabs(a), std::fabs(b), 1e-300});
  const bool equal = std::fabs(std::fabs(a) - std::fabs(b)) <= 1e-12 * scale;
  const bool halfTurns = std::fabs(sn) <= 1e-12;
  t.xFactor = a * sx;
  t.yFactor = b * sy;
  if (equal || halfTurns) {
    const double r = (equal && a * b < 0 && !halfTurns) ? outer.rotation - gamma
                                                          : outer.rotation + gamma;
    SetRotation(&t, r);
    SetPreRotation(&t, 0);
    return t;
  }
  // N = diag(a, b) x R(gamma) x diag(sx, sy) = R(phi) x diag(s1, s2) x R(theta).
  const double p = a * cs * sx, q = -a * sn * sy, r = b * sn * sx, u = b * cs * sy;
  const double e = (p + u) / 2, f = (p - u) / 2, gg = (r + q) / 2, h = (r - q) / 2;
  const double qq = std::hypot(e, h), rr = std::hypot(f, gg);
  const double a1 = std::atan2(gg, f), a2 = std::atan2(h, e);
  t.xFactor = qq + rr;
  t.yFactor = qq - rr;
  SetRotation(&t, outer.rotation + (a2 + a1) / 2 * GEO_DEG_PER_RAD);
  SetPreRotation(&t, (a2 - a1) / 2 * GEO_DEG_PER_RAD);
  return t;
}

}  // namespace

void Reader::ReadBlock(const DxfXform& xform, const DxfInsert& context) {
  if (ctx.error != 0) return;
  // The cap on everything one file makes, and nesting deeper than the
  // stack allows, end the expansion; a block inside itself is not followed.
  const bool deep = depth >= ctx.maxInsertDepth;
  if (deep || ++ctx.entitiesMade > ctx.maxEntities) {
    if (deep) ++ctx.insertsCut;
    else ++ctx.entitiesCut;
    if (!run.capNoted) {
      run.capNoted = true;
      ctx.WriteLogLine(cw::Utf8ToCp932(
          "複合図形の入れ子が深すぎるか図形の数が上限に達したため、一部を読み込みませんでした"));
    }
    return;
  }
  std::vector<int>& active = run.activeBlocks;
  if (std::find(active.begin(), active.end(), context.block) != active.end()) {
    ++ctx.insertsCycled;
    return;
  }
  active.push_back(context.block);
  Reader nested(ctx, run, 1, xform, &context, depth + 1);
  nested.Read();
  active.pop_back();
}

void Reader::Insert() {
  tagFIGHEAD head;
  int color = 7;
  if (!Head(&head, &color)) return;
  tagBPOINT p;
  if (!ctx.PointOf(0, &p) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
    ctx.WriteLogMessage(9);
    return;
  }
  const std::string* name = ctx.TextOf(2);
  if (!name) {
    ctx.WriteLogMessage(20);
    return;
  }
  const int block = FindBlock(ctx, *name);
  if (block < 0) {
    ++ctx.insertsUndefined;
    return;
  }
  double z = 1;
  ctx.RealOf(43, &z);
  if (!std::isfinite(z)) z = 1;
  if (z < 0) p.x = -p.x;
  // The insertion's own transform: its factors, then its turn; a negative
  // z factor mirrors it in x.
  double sx = 1, sy = 1, turn = 0, v = 0;
  if (ctx.RealOf(41, &v) && std::isfinite(v)) sx = v;
  if (ctx.RealOf(42, &v) && std::isfinite(v)) sy = v;
  if (ctx.RealOf(50, &v) && std::isfinite(v)) turn = v;
  if (z < 0) {
    sx = -sx;
    turn = 360.0 - turn;
  }
  DxfXform t = Compose(xf, sx, sy, turn);
  t.offset = X(p);
  const double rotation = t.rotation;
  long columns = 1, rows = 1;
  ctx.IntOf(70, &columns);
  ctx.IntOf(71, &rows);
  columns = std::clamp(columns, 1L, kMaxArrayCopies);
  rows = std::clamp(rows, 1L, std::max(1L, kMaxArrayCopies / columns));
  double colSpacing = 0, rowSpacing = 0;
  if (ctx.RealOf(44, &v) && std::isfinite(v)) colSpacing = v * t.xFactor;
  if (ctx.RealOf(45, &v) && std::isfinite(v)) rowSpacing = v * t.yFactor;
  const std::string blockName = *name;

  DxfInsert context;
  context.block = block;
  context.groupLink = ins ? ins->groupLink : ctx.doc.NewNamedGroup(blockName.c_str(), nullptr);
  context.color = color;
  context.lineType = head.lineType;
  context.layer = head.layer;

  const double r = rotation / (180.0 / 3.1415926535);
  const double cs = std::cos(r), sn = std::sin(r);
  tagBPOINT rowStart = t.offset;
  for (long row = 0; row < rows && ctx.error == 0; ++row) {
    tagBPOINT at = rowStart;
    for (long col = 0; col < columns && ctx.error == 0; ++col) {
      t.offset = at;
      ReadBlock(t, context);
      if (ctx.entitiesMade > ctx.maxEntities) return;
      at.x += cs * colSpacing;
      at.y += sn * colSpacing;
    }
    rowStart.x -= sn * rowSpacing;
    rowStart.y += cs * rowSpacing;
  }
}

void Reader::Dimension() {
  tagFIGHEAD head;
  int color = 7;
  if (!Head(&head, &color)) return;
  const std::string* name = ctx.TextOf(2);
  if (!name) {
    ctx.WriteLogMessage(20);
    return;
  }
  const int block = FindBlock(ctx, *name);
  if (block < 0) return;
  tagBPOINT p{0, 0};
  if (!ctx.PointOf(2, &p) || !std::isfinite(p.x) || !std::isfinite(p.y)) p = {0, 0};
  DxfXform t = xf;
  t.offset = X(p);
  DxfInsert context;
  context.block = block;
  context.groupLink = ins ? ins->groupLink : ctx.doc.NewGroup();
  context.color = color;
  context.lineType = head.lineType;
  context.layer = head.layer;
  ReadBlock(t, context);
}

}  // namespace tv::dxfent
