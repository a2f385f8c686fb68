/*
 * Writes the drawing as an HTML page of VML shapes, in CP932 text with CRLF line ends. BuildHtml
 * first adds the export primitives to the document, then derives the map from the paper frame,
 * writes the head, and runs the HtmlBody methods, which append to one shared string. Positions are
 * mapped into a square of 21600 units, while text sizes are in points and use the map's factor p.
 * Several helpers leave a tag open for the caller to finish, so the order of the appends matters.
 */
#include "cad/output/web/html_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

constexpr const char* kNl = "\r\n";

std::string Int(int v) { return std::to_string(v); }

// HTML text of CP932 bytes: & " < > escaped, control characters left
// out; with nbsp each blank becomes "&nbsp;".  Trail bytes of two-byte
// characters never take these values.
std::string HtmlEscape(std::string_view s, bool nbsp) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case ' ': out += nbsp ? "&nbsp;" : " "; break;
      default:
        // Without the cast a signed char would make bytes from 0x80 up negative, and two-byte
        // characters would be dropped as control characters.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) break;
        out += ch;
    }
  }
  return out;
}

// A comment's text: no "--", no '-' at its end.
std::string CommentSafe(const std::string& s) {
  std::string out;
  for (char c : s) {
    // The test looks at what has been written so far, so runs of any length are parted: "a--b"
    // becomes "a- -b".
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  if (!out.empty() && out.back() == '-') out += ' ';
  return out;
}

// An empty string means a solid line; the writers then leave out the stroke element.
const char* DashFor(const WebOptions& o, int lineType) {
  return WebLineTypeMode(o, lineType) == 1 ? WebDashStyle(lineType) : "";
}

// Holds references only: the document, options, map and output string must outlive it.
class HtmlBody {
 public:
  HtmlBody(CDrawDoc& doc, const WebOptions& o, const VmlMap& m, std::string& out)
      : doc_(doc), o_(o), m_(m), out_(out) {}

  // Line type mode 0 leaves the entity out. Points and Texts test WebLive instead, so line types
  // do not matter to them.
  bool Written(const tagFIGHEAD& h) const {
    return WebLineWritten(doc_, h, o_) && WebLineTypeMode(o_, h.lineType) != 0;
  }
  // sep goes between x and y: a blank for v:line, a comma for v:curve.
  void Pt(const tagBPOINT& p, const char* sep) {
    out_ += Int(m_.X(p.x)) + sep + Int(m_.Y(p.y));
  }
  // Takes the centre and radii and writes the top left corner and size: centre (500,400) with
  // radii 100 and 50 gives left 400, top 350, width 200, height 100. The tag stays open so that
  // the caller can add attributes.
  void Box(const char* shape, int x, int y, int rx, int ry) {
    out_ += std::string("<v:") + shape + " style='position:relative;margin-left:" + Int(x - rx) +
            ";margin-top:" + Int(y - ry) + ";width:" + Int(2 * rx) + ";height:" + Int(2 * ry) + "'";
  }
  void Lines();
  void Polylines();
  void Circles();
  void Points();
  void Ellipses();
  void Curves();
  void Texts();

 private:
  CDrawDoc& doc_;
  const WebOptions& o_;
  const VmlMap& m_;
  std::string& out_;
};

void HtmlBody::Lines() {
  for (int i = 0; i < doc_.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = doc_.m_Lines[i];
    if (!Written(l.head)) continue;
    out_ += "<v:line from=\"";
    Pt(l.line.p1, " ");
    out_ += "\" to=\"";
    Pt(l.line.p2, " ");
    out_ += "\" strokecolor=\"" + WebColorOf(doc_, l.head.color) + "\"";
    const char* dash = DashFor(o_, l.head.lineType);
    // A dash needs a child element, so the line is then closed by an end tag of its own.
    if (*dash) out_ += std::string("><v:stroke dashstyle=\"") + dash + "\"/></v:line>" + kNl;
    else out_ += std::string("/>") + kNl;
  }
}

void HtmlBody::Polylines() {
  for (int i = 0; i < doc_.m_Polylines.Size(); ++i) {
    const tagFIGPOLY& p = doc_.m_Polylines[i];
    const std::size_t n = FigArrayCount(p.nPoints, p.points);
    if (n < 2 || !Written(p.head)) continue;
    VmlWritePolyline(m_, p.points.data(), n, &out_);
    VmlCloseShape(DashFor(o_, p.head.lineType), "polyline", WebColorOf(doc_, p.head.color), &out_);
  }
}

void HtmlBody::Circles() {
  for (int i = 0; i < doc_.m_Circles.Size(); ++i) {
    const tagFIGCIRC& c = doc_.m_Circles[i];
    if (!Written(c.head)) continue;
    const int r = m_.Len(c.circ.r);
    const bool whole = c.circ.sweep >= 360.0 || c.circ.sweep <= -360.0;
    Box(whole ? "oval" : "arc", m_.X(c.circ.cx), m_.Y(c.circ.cy), r, r);
    if (!whole) {
      // VML counts angles clockwise from the top, the drawing counterclockwise from the right, so
      // the drawing's end becomes the start here. Start 30 with sweep 90 gives 450 - 120 = 330,
      // and the end is 420. The 450 is 90 plus a full turn, which keeps sums up to 450 from going
      // negative.
      const int start = (450 - static_cast<int>(c.circ.start + c.circ.sweep)) % 360;
      out_ += " startangle=\"" + Int(start) + "\" endangle=\"" +
              Int(start + static_cast<int>(c.circ.sweep)) + "\"";
    }
    VmlCloseShape(DashFor(o_, c.head.lineType), whole ? "oval" : "arc",
                  WebColorOf(doc_, c.head.color), &out_);
  }
}

void HtmlBody::Points() {
  if (!o_.savePoints) return;
  for (int i = 0; i < doc_.m_Marks.Size(); ++i) {
    const tagFIGMARK& mk = doc_.m_Marks[i];
    if (!WebLive(doc_, mk.head, o_)) continue;
    const std::string col = WebColorOf(doc_, mk.head.color);
    const MarkOutline ol = MarkGetOutline(&mk);
    if (mk.kind == MARK_DOT || mk.kind == MARK_CIRCLE) {
      const int r = m_.Len(ol.circle.r);
      Box("oval", m_.X(mk.pos.x), m_.Y(mk.pos.y), r, r);
      if (mk.kind == MARK_DOT) out_ += " fillcolor=\"" + col + "\"";
      out_ += " strokecolor=\"" + col + "\"/>" + kNl;
    } else if (mk.kind == MARK_SQUARE || mk.kind == MARK_TRIANGLE) {
      VmlWritePolyline(m_, ol.points, static_cast<std::size_t>(std::clamp(ol.count, 0, 6)), &out_);
      out_ += " strokecolor=\"" + col + "\"/>" + kNl;
    } else {
      // The other marks are separate strokes given as pairs of points: 4 points make two lines,
      // and an odd last point is left out.
      for (int k = 0; k + 1 < std::min(ol.count, 6); k += 2) {
        out_ += "<v:line from=\"";
        Pt(ol.points[k], " ");
        out_ += "\" to=\"";
        Pt(ol.points[k + 1], " ");
        out_ += "\" strokecolor=\"" + col + "\"/>" + kNl;
      }
    }
  }
}

void HtmlBody::Ellipses() {
  for (int i = 0; i < doc_.m_Ellipses.Size(); ++i) {
    const tagFIGELLIPSE& e = doc_.m_Ellipses[i];
    if (!Written(e.head)) continue;
    const std::string col = WebColorOf(doc_, e.head.color);
    const char* dash = DashFor(o_, e.head.lineType);
    // The tilt is cut to whole degrees, so 90.4 counts as 90.
    const int tilt = static_cast<int>(e.tilt);
    // The boxes of ovals and arcs are upright, so an ellipse at another tilt is written as a
    // polyline along its outline.
    if (tilt % 90 != 0) {
      const EllipseChain chain = EllipseOutline(e);
      if (chain.size() < 2) continue;
      VmlWritePolyline(m_, chain.data(), chain.size(), &out_);
      VmlCloseShape(dash, "polyline", col, &out_);
      continue;
    }
    int rx = m_.Len(e.arc.r), ry = m_.Len(e.arc.r * e.ratio);
    // The remainder of a negative number is negative in C++; this brings -90 to 270. A quarter
    // turn then just swaps the radii.
    const int t = ((tilt % 360) + 360) % 360;
    if (t == 90 || t == 270) std::swap(rx, ry);
    const bool whole = e.arc.sweep >= 360.0 || e.arc.sweep <= -360.0;
    Box(whole ? "oval" : "arc", m_.X(e.arc.cx), m_.Y(e.arc.cy), rx, ry);
    if (!whole) {
      // The same turning of angles as in Circles, after the tilt is added: start 0, sweep 90 and
      // tilt 90 give 450 - 180 = 270 and an end of 360.
      const int start =
          (450 - static_cast<int>(GeoNormalizeAngle(e.arc.start + e.tilt) + e.arc.sweep)) % 360;
      out_ += " startangle=\"" + Int(start) + "\" endangle=\"" +
              Int(start + static_cast<int>(e.arc.sweep)) + "\"";
    }
    VmlCloseShape(dash, whole ? "oval" : "arc", col, &out_);
  }
}

void HtmlBody::Curves() {
  for (int i = 0; i < doc_.m_Curves.Size(); ++i) {
    const tagFIGCURVE& c = doc_.m_Curves[i];
    if (!Written(c.head)) continue;
    const std::string col = WebColorOf(doc_, c.head.color);
    const char* dash = DashFor(o_, c.head.lineType);
    if (c.kind == 3) {
      const std::size_t n = FigArrayCount(c.nControl, c.control);
      // Neighbouring cubic segments share an end point, so k moves by 3: 7 points make segments 0
      // to 3 and 3 to 6. Points left over that do not fill a segment are not written.
      for (std::size_t k = 0; k + 3 < n; k += 3) {
        out_ += "<v:curve style='position:absolute' from=\"";
        Pt(c.control[k], ",");
        out_ += "\" control1=\"";
        Pt(c.control[k + 1], ",");
        out_ += "\" control2=\"";
        Pt(c.control[k + 2], ",");
        out_ += "\" to=\"";
        Pt(c.control[k + 3], ",");
        out_ += "\"";
        VmlCloseShape(dash, "curve", col, &out_);
      }
      continue;
    }
    // Curves of other kinds are written as a polyline through their computed points.
    const std::size_t n = FigArrayCount(c.nComputed, c.computed);
    if (n < 2) continue;
    VmlWritePolyline(m_, c.computed.data(), n, &out_);
    VmlCloseShape(dash, "polyline", col, &out_);
  }
}

void HtmlBody::Texts() {
  if (!o_.saveTexts) return;
  for (int i = 0; i < doc_.m_Texts.Size(); ++i) {
    const tagFIGTEXT& t = doc_.m_Texts[i];
    if (!WebLive(doc_, t.head, o_) || !t.attr.text) continue;
    const tagTEXTFORMAT* f = doc_.FindTextFormat(t.attr.format);
    if (!f) continue;
    const bool vertical = f->direction != 0;
    // The letter size in whole points. Text of one point or less is left out.
    const int L = static_cast<int>((vertical ? f->height : f->width) * m_.p);
    if (L <= 1) continue;
    // A negative line spacing marks text that is kept as one line and may carry a link. The
    // expandText hook, when set, takes the place of WebSplitLinkText.
    const bool single = t.attr.lineSpacing < 0;
    std::string body = t.attr.text.str(), target;
    if (single) body = o_.expandText ? o_.expandText(doc_, t, &target) : WebSplitLinkText(body, &target);
    tagBPOINT fr[5];
    doc_.GetTextFrame(&t, fr);
    std::vector<std::string> lines;
    {
      std::string cur;
      for (std::size_t k = 0; k < body.size(); ++k) {
        // CR and CR LF both end a line. A lone LF stays in the text and is dropped later by
        // HtmlEscape. Text that ends in CR gets an empty last line.
        if (body[k] == '\r') {
          lines.push_back(cur);
          cur.clear();
          if (k + 1 < body.size() && body[k + 1] == '\n') ++k;
        } else {
          cur += body[k];
        }
      }
      lines.push_back(cur);
    }
    const double size = TextFormatGetSize(f);
    // A spacing that is not finite counts as 0, so it cannot spoil the positions.
    const double pitch = size + (std::isfinite(t.attr.lineSpacing) ? t.attr.lineSpacing : 0);
    // Across the lines: from the frame's top edge (corner 4 to 1) down.
    const double ax = fr[0].x - fr[3].x, ay = fr[0].y - fr[3].y;
    const double alen = std::hypot(ax, ay);
    // A unit vector across the lines; a frame without height falls back to straight down instead
    // of dividing by 0.
    const double ux = alen > 0 ? ax / alen : 0, uy = alen > 0 ? ay / alen : -1;
    const std::string col = WebColorOf(doc_, t.head.color);
    // A face name may fill its array without a closing null, so the length is bounded.
    const std::string face =
        HtmlEscape(std::string(f->font.lfFaceName, strnlen(f->font.lfFaceName, LF_FACESIZE)), false);
    for (std::size_t li = 0; li < lines.size(); ++li) {
      tagBPOINT a, b;
      if (single) {
        // Single text runs along the middle of the frame, between the midpoints of its two ends.
        a = {(fr[0].x + fr[3].x) / 2, (fr[0].y + fr[3].y) / 2};
        b = {(fr[1].x + fr[2].x) / 2, (fr[1].y + fr[2].y) / 2};
      } else {
        // Each line runs along its own middle: size 4 and spacing 2 give a pitch of 6 and
        // distances 2, 8 and 14 from the top edge.
        const double d = size / 2 + pitch * static_cast<double>(li);
        a = {fr[3].x + ux * d, fr[3].y + uy * d};
        b = {fr[2].x + ux * d, fr[2].y + uy * d};
      }
      const int x1 = m_.X(a.x), y1 = m_.Y(a.y), x2 = m_.X(b.x), y2 = m_.Y(b.y);
      out_ += "<v:line from=\"" + Int(x1) + " " + Int(y1) + "\" to=\"" + Int(x2) + " " + Int(y2) +
              "\" strokecolor=\"" + col + "\"";
      // A line exactly upright or level has no extent across itself, so the style gives it the
      // letter size in that direction.
      if (x1 == x2) out_ += " style='width:" + Int(L) + "pt'";
      else if (y1 == y2) out_ += " style='height:" + Int(L) + "pt'";
      out_ += std::string(">") + kNl;
      out_ += " <v:fill on=\"true\" color=\"" + col + "\"/>";
      out_ += "<v:path textpathok=\"true\"/><v:textpath on=\"true\" style=\"";
      // Cut to whole points; a spacing of less than one point is not written.
      const int sp = static_cast<int>(f->spacing * m_.p);
      if (sp != 0) out_ += "v-text-spacing:" + Int(sp) + "pt;";
      out_ += "font:normal normal normal " + Int(L) + "pt " + face + "\"" + kNl;
      out_ += " string=\"" + HtmlEscape(lines[li], true) + "\"/>" + kNl;
      out_ += std::string("</v:line>") + kNl;
    }
  }
}

}  // namespace

// Both factors fit the longer side of the paper: 420 x 297 gives s = 21600 / 420, about 51.4, and
// p = 600 / 420, about 1.43, at size 600. The paper frame must have a width and a height, as both
// are divisors.
VmlMap MakeVmlMap(const CDrawDoc& doc, int vmlSize) {
  const tagBLINE f = WebPaperFrame(doc);
  const double W = f.p2.x - f.p1.x, H = f.p2.y - f.p1.y;
  VmlMap m;
  m.s = std::min(21600.0 / H, 21600.0 / W);
  m.cx = (f.p1.x + f.p2.x) / 2;
  m.y0 = f.p2.y;
  m.half = W * m.s / 2;
  const double V = vmlSize > 0 ? vmlSize : 600;
  m.p = std::min(V / H, V / W);
  return m;
}

// Leaves the tag open after the points, for VmlCloseShape or the caller to finish. With n = 0 not
// even the tag is written.
void VmlWritePolyline(const VmlMap& m, const tagBPOINT* p, std::size_t n, std::string* out) {
  if (n == 0) return;
  *out += "<v:polyline points=\"" + Int(m.X(p[0].x)) + "," + Int(m.Y(p[0].y));
  for (std::size_t i = 1; i < n; ++i) {
    *out += ",";
    // Breaks the line after each ten points to keep lines short.
    if (i % 10 == 0) *out += std::string(kNl) + " ";
    *out += Int(m.X(p[i].x)) + "," + Int(m.Y(p[i].y));
  }
  *out += "\"";
}

// shape must be the name the tag was opened with, because a dash makes an end tag necessary. VML
// fills shapes unless told otherwise, hence the filled attribute.
void VmlCloseShape(const char* dash, const char* shape, const std::string& colour,
                   std::string* out) {
  *out += " filled=\"f\" strokecolor=\"" + colour + "\"";
  if (dash && *dash)
    *out += std::string("><v:stroke dashstyle=\"") + dash + "\"/></v:" + shape + ">" + kNl;
  else
    *out += std::string("/>") + kNl;
}

bool BuildHtml(CDrawDoc& doc, const WebOptions& o, std::string* out) {
  out->clear();
  std::string& s = *out;
  EntityCheckpoint cp(doc);
  // Has to come before the body is written, since HtmlBody reads the document's lists directly. On
  // failure out is left empty.
  if (!AddExportPrimitives(cp, o.outputLayer == 1 ? 1 : 0, o.saveHatches ? EXPORT_HATCHES : 0u, 0,
                           o.exportHooks))
    return false;
  const VmlMap m = MakeVmlMap(doc, o.vmlSize);
  const tagBLINE f = WebPaperFrame(doc);
  const double W = f.p2.x - f.p1.x, H = f.p2.y - f.p1.y;
  // The page is declared as shift_jis and the body copies the document's CP932 bytes, so the title
  // is converted to match.
  const std::string title = cw::Utf8ToCp932(doc.GetTitle());
  doc.StatusProgress(std::string(), 2);
  s += "<!-- Generator: " + CommentSafe(HtmlEscape(WebGenerator(o), false)) + " " +
       CommentSafe(HtmlEscape(WebNow(o), false)) + " " + CommentSafe(HtmlEscape(title, false)) +
       " -->" + kNl;
  s += std::string("<html xmlns:v=\"urn:schemas-microsoft-com:vml\">") + kNl;
  s += std::string("<head>") + kNl;
  s += std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">") + kNl;
  s += "<title>" + HtmlEscape(title, false) + "</title>" + kNl;
  // Ties the v: elements to the object written below; its id must stay VMLRender.
  s += std::string("<style type=\"text/css\">v\\:* { behavior: url(#VMLRender); }</style>") + kNl;
  s += std::string("</head>") + kNl;
  s += std::string("<body>") + kNl;
  s += std::string("<object id=\"VMLRender\" classid=\"CLSID:10072CEC-8CC1-11D1-986E-00A0C955B42E\">"
                   "</object>") + kNl;
  s += std::string("<div>") + kNl;
  s += "<v:group style='position:relative; margin-left:0pt; margin-top:0pt; width:" +
       Int(o.vmlSize) + "pt; height:" + Int(o.vmlSize) + "pt; z-index:1' coordsize=\"21600,21600\">" +
       kNl;
  // The paper comes first so that the shapes are drawn over it.
  s += "<v:rect style='width:" + Int(static_cast<int>(W * m.s)) + ";height:" +
       Int(static_cast<int>(H * m.s)) + "' fillcolor=\"" + WebColor(o.background) + "\"/>" + kNl;
  HtmlBody body(doc, o, m, s);
  // The seven progress calls report steps 4 to 10.
  int step = 3;
  auto progress = [&] { doc.StatusProgress(std::string(), ++step); };
  body.Lines();
  progress();
  body.Polylines();
  progress();
  body.Circles();
  progress();
  body.Points();
  progress();
  body.Ellipses();
  progress();
  body.Curves();
  progress();
  body.Texts();
  progress();
  s += std::string("</v:group>") + kNl + "</div>" + kNl + "</body>" + kNl + "</html>" + kNl;
  return true;
}

bool ExportHtml(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& o) {
  // ExportWebPage receives BuildHtml as the function that makes the page's text.
  return ExportWebPage(doc, path, o, BuildHtml);
}

}  // namespace tv
