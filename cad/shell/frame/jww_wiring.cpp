#include "cad/shell/frame/jww_wiring.h"

#include <QPointer>

#include <memory>
#include <string>

#include "cad/annotation/dim_builders.h"
#include "cad/engine/command_engine.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_import_work.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The lines of a Jw_cad arrow (point codes 1-11) with the arrow's
// attributes, through the dimension builders' arrow helper; the number of
// entities added, -1 when an append failed.
int AddJwArrow(CDrawDoc& doc, const DimSettings& dims, const tagFIGHEAD& head, const tagBPOINT& pos,
               double angle, double scale, int code, int group) {
  DimBuildEnv env(doc, dims);
  env.rowAttributes = [head](DimRow, tagFIGHEAD* h) {
    h->layer = head.layer;
    h->color = head.color;
    h->lineType = head.lineType;
    h->lineWidth = head.lineWidth;
  };
  const int lines = doc.m_Lines.Size(), polys = doc.m_Polylines.Size();
  const int circles = doc.m_Circles.Size(), hatches = doc.m_Hatches.Size();
  const int marks = doc.m_Marks.Size();
  const int r = JwArrowToLines(env, pos, angle, scale > 0 ? scale : 1.0, code, group);
  if (r < 0) return -1;
  // The entities the helper made take the arrow's layer and colour.
  auto fix = [&](tagFIGHEADS& h) {
    h.layer = head.layer;
    h.color = head.color;
    h.subfig = head.subfig;
  };
  for (int i = lines; i < doc.m_Lines.Size(); ++i) fix(doc.m_Lines[i].head);
  for (int i = polys; i < doc.m_Polylines.Size(); ++i) fix(doc.m_Polylines[i].head);
  for (int i = circles; i < doc.m_Circles.Size(); ++i) fix(doc.m_Circles[i].head);
  for (int i = hatches; i < doc.m_Hatches.Size(); ++i) fix(doc.m_Hatches[i].head);
  for (int i = marks; i < doc.m_Marks.Size(); ++i) fix(doc.m_Marks[i].head);
  return (doc.m_Lines.Size() - lines) + (doc.m_Polylines.Size() - polys) +
         (doc.m_Circles.Size() - circles) + (doc.m_Hatches.Size() - hatches) +
         (doc.m_Marks.Size() - marks);
}

// The part import work of one view: the ".jws" last read and its records.
struct JwsPartState {
  PartImportWork work;
  std::string path;
  bool loaded = false;
};

// Reads the ".jws" at path into the work: converted into a scratch
// document, moved into the work arrays, normalised to one scale.  False
// (with the reader's message when it refused the file) when it could not.
bool LoadJwsPart(JwsPartState& s, const DocSettings& settings, const JwsPenMap& pens,
                 const JwwProgram& jww, const std::string& path, std::string* message) {
  s.work.FreeImportWork();
  s.loaded = false;
  s.path = path;
  CDrawDoc scratch(&settings);
  scratch.ResetDocumentState(true);
  JwwProgram program = jww;
  program.settings.jwsPenColor = pens.color;
  JwsPartInfo info;
  PartImportWork& w = s.work;
  const bool ok = ConvertJwsPart(
      scratch, path, program,
      [&w](const jww::JwwArrowItem& a) {
        tagPARTARROW item;
        item.head = a.head;
        item.pos = a.pos;
        item.angle = a.angle;
        item.scale = a.scale;
        item.code = a.code;
        w.AddPartArrowItem(item);
        return true;
      },
      &info);
  if (!ok) {
    if (message) *message = info.message;
    s.work.FreeImportWork();
    return false;
  }
  w.groupScales = info.groupScales;
  w.partScale = 1.0;
  w.MoveAddedToPartWork(scratch, {}, true);
  // Entities drawn at different group scales come out at one scale: the
  // largest among the groups the part uses.
  w.placementScale = w.PlacementScaleFromGroups();
  w.NormalizePartWork(true);
  s.loaded = true;
  return true;
}

// Reads the ".jwk" symbol at path into the work: read into a scratch
// document at the symbol's coordinates, moved into the work arrays and
// divided by the symbol's scale factor.
bool LoadJwkPart(JwsPartState& s, const DocSettings& settings, const FormatSettings& formats,
                 const std::string& path, std::string* message) {
  s.work.FreeImportWork();
  s.loaded = false;
  s.path = path;
  CDrawDoc scratch(&settings);
  scratch.ResetDocumentState(true);
  scratch.EnsureStandardTextFormats();
  jwc::JwcProgram program = formats.jwc;
  const jwc::JwcReadResult r = jwc::ReadJwc(scratch, jwc::kJwcReadPart, path, program);
  if (r.status != 0) {
    if (message) *message = r.message;
    s.work.FreeImportWork();
    return false;
  }
  PartImportWork& w = s.work;
  w.partScale = r.partScale;
  w.MoveAddedToPartWork(scratch, {}, true);
  w.placementScale = r.partScale;
  w.NormalizePartWork(false);
  s.loaded = true;
  return true;
}

}  // namespace

void InstallJwwWiring(CDrawView* view, std::function<int()> baseWidth, FormatSettings& formats) {
  DrawSession& session = view->Session();
  CommandEngine& engine = session.engine;
  JwwProgram& program = formats.jww;
  program.baseWidth = std::move(baseWidth);
  const DimSettings* dims = &session.settings.dim;
  program.hooks.addArrowLines = [dims](CDrawDoc& doc, const jww::JwwArrowItem& a) {
    return AddJwArrow(doc, *dims, a.head, a.pos, a.angle, a.scale, a.code, 0) >= 0;
  };
  // A ".jws" from File > Open becomes the part of Open part.
  program.openPart = [v = QPointer<CDrawView>(view)](const std::string& path) {
    if (!v) return false;
    SetPartFile(v->Session().settings.part, kPartFileJws, path);
    v->Session().engine.Host().PostCommand(ID_OPEN_PART);
    return true;
  };

  PartPlaceCommands& parts = *session.partPlaceCommands;
  auto state = std::make_shared<JwsPartState>();
  parts.Hooks().readJwPart = [state, &parts, &engine, &session, &formats](CDrawDoc& doc, int kind,
                                                                const std::string& path, int mode) {
    if (kind != kPartFileJws && kind != kPartFileJwk) return false;
    const bool drag = mode == kReadDragFull || mode == kReadDragLight;
    // Every new drag reads the file again (it may have changed); a
    // placement uses what the drag read.
    if (drag || !state->loaded || state->path != path) {
      std::string message;
      const bool read = kind == kPartFileJwk
                            ? LoadJwkPart(*state, doc.Settings(), formats, path, &message)
                            : LoadJwsPart(*state, doc.Settings(), session.settings.part.JwsPenMap,
                                          formats.jww, path, &message);
      if (!read) {
        if (!message.empty()) engine.Host().SetMessagePaneText(cw::Utf8ToCp932(message));
        return false;
      }
    }
    PartImportWork& w = state->work;
    if (drag) {
      PartPlacer& read = parts.Placer();
      read.Scale = w.placementScale > 0 ? w.placementScale : 1.0;
      read.NamedPoints = w.hasExtent
                             ? PartNamedPoints{w.extMin.x, w.extMax.x, w.extMin.y, w.extMax.y}
                             : PartNamedPoints{};
      // The drag draws the work itself (drawJwPart below).
      return true;
    }
    const PartPlacer& placer = parts.Placer();
    // The arrows' records take the placement's link (a group, or a part
    // as a negative number) and join its member list in the commit.
    const int link = placer.newLink;
    const int added = w.CommitPartWork(
        doc, placer, session.settings.part.PartLayerMode, placer.newLink,
        [link, &session](CDrawDoc& d, const tagPARTARROW& a) {
          return AddJwArrow(d, session.settings.dim, a.head, a.pos, a.angle, a.scale, a.code, link);
        });
    return added >= 0;
  };
  parts.Hooks().drawJwPart = [state, &session](DrawContext* dc, const PartPlacer& placer,
                                               bool detailed) {
    if (state->loaded) state->work.DrawPartWork(session.doc, dc, detailed, &placer);
  };
  // The part dialog's preview of a ".jws".
  g_JwsPartPreview = [v = QPointer<CDrawView>(view), &formats](const std::string& path,
                                                                bool figures, bool full,
                                                                PartPreview* out) {
    auto s = std::make_shared<JwsPartState>();
    static const DocSettings defaults;
    const JwsPenMap pens = v ? v->Session().settings.part.JwsPenMap : JwsPenMap{};
    // The application's settings while the view is there, else the
    // defaults.
    const JwwProgram jww = v ? formats.jww : JwwProgram{};
    if (!LoadJwsPart(*s, defaults, pens, jww, path, nullptr)) return false;
    const double scale = s->work.placementScale > 0 ? s->work.placementScale : 1.0;
    out->commentLine = PartCommentLine(scale, "");
    if (figures) PartWorkPreview(std::shared_ptr<const PartImportWork>(s, &s->work), full, out);
    return true;
  };
}

}  // namespace tv
