// Text boxes and anchor positions.

#include "common/geometry/geo_textbox.h"

namespace {

// CP932 lead byte of a double-byte character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Result of one CountRun pass. stop remains null only when the text itself was null.
struct RunCount {
  int half = 0;
  int full = 0;
  bool lastFull = false;  // the last character counted is full-width
  const char* stop = nullptr;
};

RunCount CountRun(const char* text) {
  RunCount rc;
  if (text == nullptr) return rc;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && *p != '\r') {
    // The second byte is checked before stepping by two, so the scan cannot jump over the
    // terminator. The bytes 0x82 0xA0 0x41 count as one full-width and one half-width character,
    // with lastFull false.
    if (IsLeadByte(*p) && p[1] != 0 && p[1] != '\r') {
      ++rc.full;
      rc.lastFull = true;
      p += 2;
    } else {
      ++rc.half;
      rc.lastFull = false;
      ++p;
    }
  }
  rc.stop = reinterpret_cast<const char*>(p);
  return rc;
}

bool ValidAnchor(int code) { return code >= 0 && code <= 8; }

}  // namespace

// A null text gives zero counts and a null return, so the result must be checked before it is
// read.
const char* StrCountHalfFullWidth(const char* text, int* halfCount, int* fullCount) {
  RunCount rc = CountRun(text);
  if (halfCount != nullptr) *halfCount = rc.half;
  if (fullCount != nullptr) *fullCount = rc.full;
  return rc.stop;
}

double GeoTextLength(int nh, int nf, double wh, double wf, double g) {
  double len = nh * wh + nf * wf;
  // Gaps lie between characters only: two half-width of 5 and one full-width of 10 with g = 1 make
  // 20 + 2 = 22.
  if (g != 0.0) len += g * (nh + nf - 1);
  return len;
}

double GeoTextLengthUniform(int nh, int nf, double w, double g) {
  return (nh + nf) * w + (nh + nf - 1) * g;
}

// Works out the run's box in its own axes, with the first character's lower-left corner as origin,
// picks the alignment point in that box, then turns it by the text direction and subtracts it from
// pos. Three half-width characters of width 5, size 10 and gap 1, aligned right and top and
// running along +x, move pos by (-17,-10).
void GeoTextBoxLayout(const tagGEOTEXTLAYOUT* layout, const char* text, tagBPOINT* pos,
                      tagBPOINT* halfAdvance, tagBPOINT* fullAdvance) {
  RunCount rc = CountRun(text);
  const double nh = rc.half;
  const double nf = rc.full;
  const double s = layout->size;
  const double gap = s * layout->gapFactor;
  const double wh = s * layout->halfFactor;
  const double wf = s * layout->fullFactor;

  double ox = 0.0, oy = 0.0;  // half-width advance (along, across)
  double rx = 0.0, ry = 0.0;  // full-width advance
  double left = 0.0, right = 0.0, top = s, bottom = 0.0;
  switch (layout->layout) {
    case GEO_TEXT_RIGHT_TO_LEFT: {
      ox = -(gap + wh);
      rx = -(gap + wf);
      double total = nh * ox + nf * rx;
      double lastAdvance = (rc.half + rc.full == 0) ? 0.0 : (rc.lastFull ? rx : ox);
      // The last character's start is the leftmost edge, so its own advance is taken back out:
      // three steps of -6 total -18 and give left = -12.
      left = total - lastAdvance;
      right = rc.lastFull ? wf : wh;
      break;
    }
    case GEO_TEXT_COLUMN_UP:
      oy = ry = s + gap;
      right = (rc.full > 0) ? wf : wh;
      // The gap after the last character is not part of the box: three characters of size 10 with
      // gap 1 reach 32.
      top = (nh + nf) * (s + gap) - gap;
      break;
    case GEO_TEXT_COLUMN_DOWN:
      oy = ry = -(s + gap);
      right = (rc.full > 0) ? wf : wh;
      // The first character occupies 0 to size, so only the remaining ones extend downward: the
      // same three reach -22.
      bottom = (nh + nf - 1.0) * (-(s + gap));
      break;
    default:  // left to right
      ox = gap + wh;
      rx = gap + wf;
      // Each advance includes a gap, so the trailing one is removed.
      right = nh * (gap + wh) + nf * (gap + wf) - gap;
      break;
  }

  double shiftX;
  switch (layout->hAlign) {
    case GEO_TEXT_HALIGN_RIGHT:
      shiftX = right;
      break;
    case GEO_TEXT_HALIGN_CENTRE:
      shiftX = (left + right) / 2.0;
      break;
    default:
      shiftX = left;
      break;
  }
  double shiftY;
  switch (layout->vAlign) {
    case GEO_TEXT_VALIGN_BOTTOM:
      shiftY = bottom;
      break;
    case GEO_TEXT_VALIGN_MIDDLE:
      shiftY = (top + bottom) / 2.0;
      break;
    default:
      shiftY = top;
      break;
  }

  const double c = layout->dirCos;
  const double sn = layout->dirSin;
  // Advances are turned by the same direction as the shift, so adding them to pos steps from
  // character to character along the rotated run.
  if (halfAdvance != nullptr) {
    halfAdvance->x = ox * c - oy * sn;
    halfAdvance->y = ox * sn + oy * c;
  }
  if (fullAdvance != nullptr) {
    fullAdvance->x = rx * c - ry * sn;
    fullAdvance->y = rx * sn + ry * c;
  }
  pos->x -= shiftX * c - shiftY * sn;
  pos->y -= shiftX * sn + shiftY * c;
}

void GeoAnchorOffset(double w, double h, int code, tagBPOINT* out) {
  if (!ValidAnchor(code)) code = 4;
  static const double kX[3] = {0.5, 0.0, -0.5};
  static const double kY[3] = {-0.5, 0.0, 0.5};
  // The column picks the x factor and the row the y factor, with y pointing up: code 0 on a 4 x 2
  // box gives (2,-1), from the top-left corner to the centre.
  out->x = kX[code % 3] * w;
  out->y = kY[code / 3] * h;
}

// Only x and y are written; w and h must be set beforehand. Code 2 on a 4 x 2 box gives (4,2).
void GeoAnchorInBox(int code, tagGEOANCHORBOX* box) {
  if (!ValidAnchor(code)) code = 4;
  static const double kX[3] = {0.0, 0.5, 1.0};
  static const double kY[3] = {1.0, 0.5, 0.0};
  box->x = kX[code % 3] * box->w;
  box->y = kY[code / 3] * box->h;
}

// p1.x is taken as the left edge and p1.y as the bottom; the corners are not reordered here, so
// the caller must pass them that way round.
void GeoAnchorPointOfRect(int code, const tagBLINE* rect, tagBPOINT* out) {
  if (!ValidAnchor(code)) code = 4;
  const tagBLINE r = *rect;
  switch (code % 3) {
    case 0:
      out->x = r.p1.x;
      break;
    case 1:
      out->x = (r.p1.x + r.p2.x) / 2.0;
      break;
    default:
      out->x = r.p2.x;
      break;
  }
  switch (code / 3) {
    case 0:
      out->y = r.p2.y;
      break;
    case 1:
      out->y = (r.p1.y + r.p2.y) / 2.0;
      break;
    default:
      out->y = r.p1.y;
      break;
  }
}

const char* GetAnchorName(int code) {
  // CP932 bytes of the position names.
  static const char* const kNames[9] = {
      "\x8d\xb6\x8f\xe3",  // top-left
      "\x92\x86\x89\x9b\x8f\xe3",  // top-centre
      "\x89\x45\x8f\xe3",  // top-right
      "\x8d\xb6\x92\x86\x89\x9b",  // middle-left
      "\x92\x86\x89\x9b",  // centre
      "\x89\x45\x92\x86\x89\x9b",  // middle-right
      "\x8d\xb6\x89\xba",  // bottom-left
      "\x92\x86\x89\x9b\x89\xba",  // bottom-centre
      "\x89\x45\x89\xba",  // bottom-right
  };
  // The returned string has static storage, so the caller must not free it. The range check comes
  // before the table is indexed.
  return ValidAnchor(code) ? kNames[code] : "";
}
