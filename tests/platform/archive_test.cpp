// The binary archive: number images, the class library's string, count and
// object-tag encodings at their boundaries, the native string, and every
// kind of truncated or malformed input raising the archive exception.
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using cw::CArchive;
using cw::CArchiveException;

// Turns a raised archive exception into its cause, so one comparison checks both that the call
// failed and why. A call that succeeds gives none, which differs from the causes expected here.
// Exceptions of other types are not caught and reach the test itself.
int CauseOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return CArchiveException::none;
}

// Takes ints so that characters, computed lengths and numbers can be mixed in one list without
// narrowing errors; each value keeps only its low byte.
Bytes Hex(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

// ------------------------------------------------------------ test classes

struct Point : cw::CObject {
  static const cw::CRuntimeClass kClass;
  static cw::CObject* Create() { return new Point; }
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  // Both directions must handle x before y. The body is always 16 bytes, and the hand-built images
  // below rely on that size.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y;
    } else {
      ar >> x >> y;
    }
  }
  double x = 0, y = 0;
};
// The text "CPoint" is what goes into the stream and is matched on reading, not the C++ name. The
// number after it is the schema, and true makes the class versionable, so other schemas are
// accepted when it is read.
const cw::CRuntimeClass Point::kClass{"CPoint", 1, true, &Point::Create, nullptr};

struct Label : Point {
  static const cw::CRuntimeClass kClass;
  static cw::CObject* Create() { return new Label; }
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  // The base part comes first, then the text, then the reference, in the same order both ways. A
  // label that is new to the stream is written inside the one pointing to it, so a chain of labels
  // makes ReadObject and Serialize call each other once per link.
  void Serialize(CArchive& ar) override {
    Point::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteString(text);
      ar.WriteObject(next);
    } else {
      text = ar.ReadString();
      // Asking for Point also admits a Label, because the runtime class of Label names Point as
      // its base. The chains built by NestedLabels depend on that.
      next = ar.ReadObject(&Point::kClass);
    }
  }
  std::string text;
  // Label has no destructor that deletes this, and several labels may point to the same object.
  cw::CObject* next = nullptr;  // a reference to another object
};
// Schema 3 with false means a fixed schema: a stream that gives 4 for this class is refused with
// badSchema.
const cw::CRuntimeClass Label::kClass{"CLabel", 3, false, &Label::Create, &Point::kClass};

struct Empty : cw::CObject {
  static const cw::CRuntimeClass kClass;
  static cw::CObject* Create() { return new Empty; }
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  // Nothing is written for the body, so an image of these objects consists of tags alone and its
  // offsets can be computed exactly.
  void Serialize(CArchive&) override {}
};
const cw::CRuntimeClass Empty::kClass{"E", 0, true, &Empty::Create, nullptr};

// Inherits the empty body but has its own runtime class, so it takes a separate class entry in the
// archive's table.
struct Other : Empty {
  static const cw::CRuntimeClass kClass;
  static cw::CObject* Create() { return new Other; }
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
};
const cw::CRuntimeClass Other::kClass{"O", 0, true, &Other::Create, nullptr};

// A loading archive can only create classes it has been told about; a name it does not know raises
// badClass. Register before the first object is read. Writing needs no registration.
void RegisterAll(CArchive& ar) {
  for (const auto* c : {&Point::kClass, &Label::kClass, &Empty::kClass, &Other::kClass})
    ar.RegisterClass(c);
}

// ------------------------------------------------------------ numbers

TEST(Archive, NumbersAreLittleEndian) {
  CArchive out;
  out.WriteU8(0xAB);
  out.WriteI16(-2);
  out.WriteU32(0x01020304);
  out.WriteI64(-0x0102030405060708LL);
  out.WriteFloat(1.5f);
  out.WriteDouble(-2.0);
  out << std::int32_t{-1} << std::uint16_t{0x1234};
  // The 33 bytes follow the calls in order, low byte first. The negative 64-bit value is stored in
  // two's complement, so its lowest byte is 0x100 - 0x08 = 0xF8; 1.5f is 0x3FC00000 and ends up as
  // 00 00 C0 3F.
  const Bytes want = Hex({0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xF8, 0xF8, 0xF9, 0xFA,
                          0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0xC0, 0x3F, 0,    0,    0,
                          0,    0,    0,    0x00, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12});
  EXPECT_EQ(out.GetBuffer(), want);

  CArchive in(want);
  EXPECT_EQ(in.ReadU8(), 0xAB);
  EXPECT_EQ(in.ReadI16(), -2);
  EXPECT_EQ(in.ReadU32(), 0x01020304u);
  EXPECT_EQ(in.ReadI64(), -0x0102030405060708LL);
  EXPECT_EQ(in.ReadFloat(), 1.5f);
  EXPECT_EQ(in.ReadDouble(), -2.0);
  std::int32_t i = 0;
  std::uint16_t w = 0;
  in >> i >> w;
  EXPECT_EQ(i, -1);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(CauseOf([&] { in.ReadU8(); }), CArchiveException::endOfFile);
}

TEST(Archive, DirectionIsEnforced) {
  CArchive out;
  // The storing archive is empty, yet the cause is writeOnly and not endOfFile: the direction is
  // judged before the amount of data.
  EXPECT_EQ(CauseOf([&] { out.ReadU32(); }), CArchiveException::writeOnly);
  EXPECT_EQ(CauseOf([&] { out.ReadString(); }), CArchiveException::writeOnly);
  CArchive in(Bytes{1, 2, 3, 4});
  EXPECT_EQ(CauseOf([&] { in.WriteU32(1); }), CArchiveException::readOnly);
  EXPECT_EQ(CauseOf([&] { in.WriteString("x"); }), CArchiveException::readOnly);
}

TEST(Archive, ExceptionNamesTheFile) {
  CArchive in(Bytes{1}, "/tmp/x.jww");
  try {
    in.ReadU32();
    // Reached only when the read of four bytes from a one-byte archive does not throw; without it
    // the test would pass silently.
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_strFileName, "/tmp/x.jww");
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
}

// ------------------------------------------------------------ strings

TEST(Archive, StringPrefixesAtTheirBoundaries) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // Up to 254 the length is one byte. From 255 it is 0xFF and 16 bits, and from 65534 it is 0xFF,
  // 0xFFFF and 32 bits. So 255 itself needs the longer form, because a lone 0xFF is the escape.
  const Case cases[] = {
      {0, Hex({0x00})},
      {1, Hex({0x01})},
      {254, Hex({0xFE})},
      {255, Hex({0xFF, 0xFF, 0x00})},
      {256, Hex({0xFF, 0x00, 0x01})},
      {65533, Hex({0xFF, 0xFD, 0xFF})},
      {65534, Hex({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},  // 0xFFFE marks UTF-16
      {65535, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
      {65536, Hex({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    std::string text(c.length, 'a');
    for (std::size_t i = 0; i < text.size(); i += 7)
      text[i] = static_cast<char>(0x82);  // CP932 bytes kept
    CArchive out;
    out.WriteString(text);
    const Bytes& b = out.GetBuffer();
    // The size has to be asserted first, since the comparison below reads as many bytes from the
    // image as the prefix has.
    ASSERT_EQ(b.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), b.begin())) << c.length;
    CArchive in(b);
    EXPECT_EQ(in.ReadString(), text) << c.length;
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
}

TEST(Archive, WideAndLongFormStringsAreRead) {
  struct Case {
    const char* what;
    Bytes data;
    std::string want;
  };
  // The length of a wide string counts 16-bit units, not bytes: the two characters of the first
  // case have length 2 and take four bytes. The emoji is a surrogate pair, so its case has length
  // 3, and the pair becomes a single '?'. In the last case 0xFF, 0xFFFF and 0xFFFFFFFF each pass
  // on to the next wider length.
  const Case cases[] = {
      // "日本" in UTF-16 becomes its CP932 bytes.
      {"wide, byte length", Hex({0xFF, 0xFE, 0xFF, 0x02, 0xE5, 0x65, 0x2C, 0x67}),
       "\x93\xfa\x96\x7b"},
      {"wide, 16-bit length", Hex({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 0x41, 0x00}), "A"},
      {"wide, 32-bit length", Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0x42, 0}),
       "B"},
      {"wide, empty", Hex({0xFF, 0xFE, 0xFF, 0x00}), ""},
      // A character CP932 lacks becomes '?'.
      {"wide, emoji", Hex({0xFF, 0xFE, 0xFF, 0x03, 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}), "?A"},
      {"64-bit length",
       Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}),
       "abc"},
  };
  for (const auto& c : cases) {
    CArchive in(c.data);
    EXPECT_EQ(in.ReadString(), c.want) << c.what;
    EXPECT_EQ(in.BytesLeft(), 0u) << c.what;
  }
  // An unpaired surrogate is refused.
  CArchive bad(Hex({0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xD8}));
  EXPECT_EQ(CauseOf([&] { bad.ReadString(); }), CArchiveException::badIndex);
}

TEST(Archive, StringLengthsBeyondTheDataRaiseEndOfFile) {
  // The lengths run from 5 with two bytes present up to a 64-bit length with all bits set, which
  // must not wrap round when it is compared with the data left. The wide case needs four bytes and
  // has three; the last one ends inside the prefix.
  const Bytes cases[] = {
      Hex({0x05, 'a', 'b'}),
      Hex({0xFF, 0x00, 0x10}),
      Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
      Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
           0xFF}),
      Hex({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42}),
      Hex({0xFF, 0xFE}),
  };
  for (const auto& data : cases) {
    CArchive in(data);
    EXPECT_EQ(CauseOf([&] { in.ReadString(); }), CArchiveException::endOfFile);
  }
}

// ------------------------------------------------------------ counts

TEST(Archive, CountsAndTheirEscape) {
  struct Case {
    std::uint32_t count;
    Bytes image;
  };
  // Counts up to 0xFFFE take two bytes. 0xFFFF is the escape to a 32-bit count, so a count of
  // exactly 0xFFFF has to use the long form as well.
  const Case cases[] = {
      {0, Hex({0, 0})},
      {0xFFFE, Hex({0xFE, 0xFF})},
      {0xFFFF, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {0x10000, Hex({0xFF, 0xFF, 0, 0, 1, 0})},
  };
  for (const auto& c : cases) {
    CArchive out;
    out.WriteCount(c.count);
    EXPECT_EQ(out.GetBuffer(), c.image) << c.count;
    CArchive in(c.image);
    EXPECT_EQ(in.ReadCount(), c.count);
  }
  CArchive in(Hex({0x10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // The count read is 16 and ten bytes remain, so even at one byte per element it cannot fit.
  EXPECT_EQ(CauseOf([&] { in.CheckCount(in.ReadCount(), 1); }), CArchiveException::endOfFile);
  CArchive neg(Hex({0xFF, 0xFF, 0xFF, 0xFF}));
  // Here the four bytes are a plain signed count of -1, not the 0xFFFF escape that ReadCount
  // knows, and a negative count is a bad index.
  EXPECT_EQ(CauseOf([&] { neg.ReadInt32Count(1); }), CArchiveException::badIndex);
  CArchive many(Hex({3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // Three elements of 8 bytes need 24 and 15 are left. The next case needs 16 and has exactly 16,
  // which is accepted.
  EXPECT_EQ(CauseOf([&] { many.ReadInt32Count(8); }), CArchiveException::endOfFile);
  CArchive fits(Hex({2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(fits.ReadInt32Count(8), 2u);
  // An object list whose count cannot fit is refused before anything is made.
  CArchive list(Hex({0x00, 0x10, 0xFF, 0xFF}));
  RegisterAll(list);
  EXPECT_EQ(CauseOf([&] { list.ReadObjectList(); }), CArchiveException::endOfFile);
}

// ------------------------------------------------------------ objects

TEST(Archive, ObjectTagsShareOneTable) {
  Point a1, a2;
  a1.x = 1;
  a2.x = 2;
  Label b1;
  b1.text = "lbl";
  b1.next = &a1;
  CArchive out;
  // Classes and objects draw their indexes from one sequence. A first use writes 0xFFFF, the
  // schema, the name length and the name; a later object of that class writes 0x8000 plus the
  // class index. An object already written is just its index, and null is 0.
  out.WriteObjectList({&a1, &b1, &a2, &a1, nullptr, &b1});
  // Table: 1 class CPoint, 2 a1, 3 class CLabel, 4 b1, 5 a2.
  Bytes want = Hex({6, 0, 0xFF, 0xFF, 1, 0, 6, 0, 'C', 'P', 'o', 'i', 'n', 't'});
  // Lets a second archive make the double images; the bytes of a double are checked by the number
  // test, so only the tags are spelled out here.
  auto add_doubles = [&](double x, double y) {
    CArchive d;
    d << x << y;
    want.insert(want.end(), d.GetBuffer().begin(), d.GetBuffer().end());
  };
  add_doubles(1, 0);
  for (int v : std::initializer_list<int>{0xFF, 0xFF, 3, 0, 6, 0, 'C', 'L', 'a', 'b', 'e', 'l'})
    want.push_back(static_cast<std::uint8_t>(v));
  add_doubles(0, 0);
  for (int v : std::initializer_list<int>{3, 'l', 'b', 'l', 2, 0})
    want.push_back(static_cast<std::uint8_t>(v));  // text, ref a1
  for (int v : {0x01, 0x80}) want.push_back(static_cast<std::uint8_t>(v));  // class CPoint
  add_doubles(2, 0);
  for (int v : {2, 0, 0, 0, 4, 0}) want.push_back(static_cast<std::uint8_t>(v));  // a1, null, b1
  EXPECT_EQ(out.GetBuffer(), want);

  CArchive in(out.GetBuffer());
  RegisterAll(in);
  const std::vector<cw::CObject*> list = in.ReadObjectList();
  ASSERT_EQ(list.size(), 6u);
  // Repeated references must come back as the same pointer, not as equal copies.
  EXPECT_EQ(list[0], list[3]);
  EXPECT_EQ(list[1], list[5]);
  EXPECT_EQ(list[4], nullptr);
  EXPECT_TRUE(list[1]->IsKindOf(&Point::kClass));
  const auto* lb = dynamic_cast<Label*>(list[1]);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->text, "lbl");
  EXPECT_EQ(lb->next, list[0]);
  EXPECT_EQ(dynamic_cast<Point*>(list[2])->x, 2);
  // Two classes and three objects make five entries, and index 0, the tag of null, is counted too.
  // Releasing gives back only the three objects.
  EXPECT_EQ(in.GetMapCount(), 6u);
  EXPECT_EQ(in.ReleaseLoadedObjects().size(), 3u);
}

TEST(Archive, BigTagsBeyond0x7FFE) {
  // 0x7FFF objects of class E take indexes 2 .. 0x8000; class O then gets
  // 0x8001, so its second object needs the 32-bit class tag.
  std::vector<Empty> es(0x7FFF);
  Other o1, o2;
  CArchive out;
  for (auto& e : es) out.WriteObject(&e);
  out.WriteObject(&es[0x7FFC]);  // index 0x7FFE: still a 16-bit reference
  out.WriteObject(&es[0x7FFD]);  // index 0x7FFF: the escape
  out.WriteObject(&o1);
  out.WriteObject(&o2);
  const Bytes& b = out.GetBuffer();
  // New class (2 + 2 + 2 + 1 bytes), then 0x7FFE class tags of 2 bytes.
  std::size_t at = 7 + 2 * 0x7FFE;
  EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 2), Hex({0xFE, 0x7F}));
  // 0x7FFF cannot stand for an index in the short form, because it announces a 32-bit tag. That
  // index is therefore written as the escape followed by 0x00007FFF.
  EXPECT_EQ(Bytes(b.begin() + at + 2, b.begin() + at + 8), Hex({0xFF, 0x7F, 0xFF, 0x7F, 0, 0}));
  at += 8 + 7;  // o1: its new class
  // In the 32-bit form a class is marked by the top bit, so class 0x8001 becomes 0x80008001,
  // stored as 01 80 00 80 after the escape.
  EXPECT_EQ(Bytes(b.begin() + at, b.end()), Hex({0xFF, 0x7F, 0x01, 0x80, 0x00, 0x80}));

  CArchive in(b);
  RegisterAll(in);
  std::vector<cw::CObject*> got;
  // Reads the 0x7FFF objects, the two back references and the two objects of class O, in that
  // order; hence the indexes checked below.
  for (int i = 0; i < 0x7FFF + 4; ++i) got.push_back(in.ReadObject());
  EXPECT_EQ(got[0x7FFF], got[0x7FFC]);
  EXPECT_EQ(got[0x8000], got[0x7FFD]);
  EXPECT_TRUE(got[0x8001]->IsKindOf(&Other::kClass));
  EXPECT_TRUE(got[0x8002]->IsKindOf(&Other::kClass));
  EXPECT_NE(got[0x8001], got[0x8002]);
  EXPECT_EQ(in.BytesLeft(), 0u);
}

// A chain of labels, each the next of the one before: depth objects, one
// inside another, the last one's next a null pointer.
Bytes NestedLabels(int depth) {
  // Only the first label spells out its class, which becomes entry 1; the later ones use the tag
  // 0x8001. The next pointer is the last field, so the following label starts right after the
  // empty text. The image is 12 + 19 * depth bytes, about 5.7 million for a depth of 300000.
  Bytes b = Hex({0xFF, 0xFF, 3, 0, 6, 0, 'C', 'L', 'a', 'b', 'e', 'l'});
  for (int i = 0; i < depth; ++i) {
    if (i > 0) b.insert(b.end(), {0x01, 0x80});  // class CLabel by index
    b.insert(b.end(), 16, 0);  // x, y
    b.push_back(0);  // empty text
  }
  b.insert(b.end(), {0, 0});  // null
  return b;
}

TEST(Archive, NestingIsBounded) {
  {
    // The limit is inclusive: exactly kMaxObjectDepth nested objects load, and one more raises
    // badIndex.
    CArchive in(NestedLabels(CArchive::kMaxObjectDepth));
    RegisterAll(in);
    EXPECT_NE(in.ReadObject(), nullptr);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(in.ReleaseLoadedObjects().size(),
              static_cast<std::size_t>(CArchive::kMaxObjectDepth));
  }
  {
    const Bytes deeper = NestedLabels(CArchive::kMaxObjectDepth + 1);
    // The archive lives inside the lambda, so it is destroyed, with the objects read so far, while
    // the exception is on its way out.
    EXPECT_EQ(CauseOf([&] {
                CArchive in(deeper);
                RegisterAll(in);
                in.ReadObject();
              }),
              CArchiveException::badIndex);
  }
  // A crafted stream far deeper than any stack raises the same exception.
  const Bytes deep = NestedLabels(300000);
  EXPECT_EQ(CauseOf([&] {
              CArchive in(deep);
              RegisterAll(in);
              in.ReadObject();
            }),
            CArchiveException::badIndex);
}

TEST(Archive, MalformedTagsAreRefused) {
  // Builds only the class record, with no object body. That is a complete object for class E,
  // whose body is empty; for the refused classes the body is not reached.
  auto with_name = [](const char* name, int schema) {
    Bytes b = Hex({0xFF, 0xFF, schema, 0, static_cast<int>(std::strlen(name)), 0});
    b.insert(b.end(), name, name + std::strlen(name));
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
    int cause;
  };
  Bytes long_name = Hex({0xFF, 0xFF, 0, 0, 64, 0});
  long_name.resize(long_name.size() + 64, 'x');
  Bytes two = with_name("E", 0);
  for (int v : {0x01, 0x00}) two.push_back(static_cast<std::uint8_t>(v));  // ref 1 = a class entry
  Bytes class_is_object = with_name("E", 0);
  for (int v : {0x02, 0x80})
    class_is_object.push_back(static_cast<std::uint8_t>(v));  // class 2 = object
  const Case cases[] = {
      {"unknown class", with_name("CUnknown", 0), CArchiveException::badClass},
      {"schema of a fixed class", with_name("CLabel", 4), CArchiveException::badSchema},
      {"class name of 64 bytes", long_name, CArchiveException::badClass},
      {"object not read yet", Hex({0x05, 0x00}), CArchiveException::badIndex},
      {"class not read yet", Hex({0x01, 0x80}), CArchiveException::badIndex},
      {"class index 0", Hex({0x00, 0x80}), CArchiveException::badIndex},
      {"big object tag not read yet", Hex({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}),
       CArchiveException::badIndex},
      {"reference to a class entry", two, CArchiveException::badIndex},
      {"class tag naming an object", class_is_object, CArchiveException::badIndex},
      {"name cut short", Hex({0xFF, 0xFF, 0, 0, 6, 0, 'C', 'P'}), CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    CArchive in(c.data);
    RegisterAll(in);
    // In the cases that begin with a valid E, the first read succeeds and fills entries 1 and 2,
    // and the second read meets the bad tag. In the others the first read already throws.
    EXPECT_EQ(CauseOf([&] {
                in.ReadObject();
                in.ReadObject();
              }),
              c.cause)
        << c.what;
  }
  // A versionable class accepts any schema and reports it.
  CArchive in(with_name("CPoint", 9));
  in.RegisterClass(&Point::kClass);
  std::uint32_t schema = 0;
  // Reads just the class record, so no body is needed. The stream says schema 9 while the class
  // declares 1, and the caller gets the stream's number to decide on the layout.
  EXPECT_EQ(in.ReadClass(nullptr, &schema), &Point::kClass);
  EXPECT_EQ(schema, 9u);
  // An object of another class than requested.
  Empty e;
  CArchive out;
  out.WriteObject(&e);
  CArchive wrong(out.GetBuffer());
  RegisterAll(wrong);
  // The class is registered and readable, but E does not have Point among its bases, so the
  // request fails.
  EXPECT_EQ(CauseOf([&] { wrong.ReadObject(&Point::kClass); }), CArchiveException::badClass);
}

// ------------------------------------------------------------ native strings

TEST(Archive, NativeStrings) {
  CArchive out;
  cw::ArchiveWriteString(out, std::optional<std::string>{});
  cw::ArchiveWriteString(out, std::optional<std::string>{""});
  cw::ArchiveWriteString(out, "abc");
  cw::ArchiveWriteString(out, static_cast<const char*>(nullptr));
  // The 32-bit count includes the closing NUL, which keeps null and empty apart: null is count 0
  // with nothing after it, "" is count 1 and a NUL, "abc" is count 4.
  EXPECT_EQ(out.GetBuffer(),
            Hex({0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0}));
  CArchive in(out.GetBuffer());
  EXPECT_FALSE(cw::ArchiveReadString(in).has_value());
  EXPECT_EQ(cw::ArchiveReadString(in), std::optional<std::string>(""));
  EXPECT_EQ(cw::ArchiveReadString(in), std::optional<std::string>("abc"));
  EXPECT_FALSE(cw::ArchiveReadString(in).has_value());

  struct Case {
    const char* what;
    Bytes data;
    std::size_t max;
    int cause;
  };
  const Case cases[] = {
      {"no NUL", Hex({3, 0, 0, 0, 'a', 'b', 'c'}), SIZE_MAX, CArchiveException::badIndex},
      {"negative", Hex({0xFF, 0xFF, 0xFF, 0xFF}), SIZE_MAX, CArchiveException::badIndex},
      {"beyond the data", Hex({9, 0, 0, 0, 'a', 0}), SIZE_MAX, CArchiveException::endOfFile},
      {"huge", Hex({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), SIZE_MAX, CArchiveException::endOfFile},
      {"longer than its field", Hex({4, 0, 0, 0, 'a', 'b', 'c', 0}), 3,
       CArchiveException::badIndex},
      {"count cut short", Hex({4, 0}), SIZE_MAX, CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    CArchive bad(c.data);
    EXPECT_EQ(CauseOf([&] { cw::ArchiveReadString(bad, c.max); }), c.cause) << c.what;
  }
  CArchive fits(Hex({4, 0, 0, 0, 'a', 'b', 'c', 0}));
  // The limit counts the NUL as well: "abc" passes with 4 and is refused with 3.
  EXPECT_EQ(cw::ArchiveReadString(fits, 4), std::optional<std::string>("abc"));
  CArchive inner(Hex({4, 0, 0, 0, 'a', 0, 'c', 0}));
  // The text ends at the first NUL, even though the count covers four bytes.
  EXPECT_EQ(cw::ArchiveReadString(inner), std::optional<std::string>("a"));
}

// The form that reads into a caller's buffer gives the same strings and
// refuses the same damage; a null string leaves the buffer empty.
TEST(Archive, NativeStringsIntoABuffer) {
  CArchive out;
  cw::ArchiveWriteString(out, "a longer text than fits a small string");
  cw::ArchiveWriteString(out, std::optional<std::string>{});
  cw::ArchiveWriteString(out, "");
  cw::ArchiveWriteString(out, "xy");
  CArchive in(out.GetBuffer());
  std::string buf = "left over";
  EXPECT_TRUE(cw::ArchiveReadString(in, &buf));
  EXPECT_EQ(buf, "a longer text than fits a small string");
  // In this form the return value is what separates null from an empty string, since the buffer is
  // empty in both cases. The old content must be cleared even when false is returned.
  EXPECT_FALSE(cw::ArchiveReadString(in, &buf));
  EXPECT_EQ(buf, "");
  EXPECT_TRUE(cw::ArchiveReadString(in, &buf));
  EXPECT_EQ(buf, "");
  EXPECT_TRUE(cw::ArchiveReadString(in, &buf, 3));
  EXPECT_EQ(buf, "xy");

  CArchive inner(Hex({4, 0, 0, 0, 'a', 0, 'c', 0}));
  EXPECT_TRUE(cw::ArchiveReadString(inner, &buf));
  EXPECT_EQ(buf, "a");
  CArchive tooLong(Hex({4, 0, 0, 0, 'a', 'b', 'c', 0}));
  EXPECT_EQ(CauseOf([&] { cw::ArchiveReadString(tooLong, &buf, 3); }), CArchiveException::badIndex);
  CArchive noNul(Hex({3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(CauseOf([&] { cw::ArchiveReadString(noNul, &buf); }), CArchiveException::badIndex);
}

// ------------------------------------------------------------ truncation

// Writes one of everything and reads it back; every prefix of the image
// must raise endOfFile.
void WriteEverything(CArchive& ar, Point* p, Label* l) {
  ar.WriteU8(1);
  ar.WriteU16(2);
  ar.WriteU32(3);
  ar.WriteDouble(4.5);
  ar.WriteFloat(5.5f);
  ar.WriteString("short");
  ar.WriteString(std::string(300, 'm'));
  ar.WriteString(std::string(70000, 'l'));
  ar.WriteCount(0x12345);
  ar.WriteObjectList({p, l, p});
  cw::ArchiveWriteString(ar, "native");
  ar.Write("raw!", 4);
}

void ReadEverything(CArchive& ar) {
  ar.ReadU8();
  ar.ReadU16();
  ar.ReadU32();
  ar.ReadDouble();
  ar.ReadFloat();
  ar.ReadString();
  ar.ReadString();
  ar.ReadString();
  ar.ReadCount();
  ar.ReadObjectList();
  cw::ArchiveReadString(ar);
  char raw[4];
  ar.Read(raw, 4);
}

TEST(Archive, EveryTruncationRaisesEndOfFile) {
  Point p;
  Label l;
  l.text = "t";
  l.next = &p;
  CArchive out;
  WriteEverything(out, &p, &l);
  const Bytes full = out.GetBuffer();
  {
    CArchive in(full);
    RegisterAll(in);
    ReadEverything(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
  // Steps by one through the first and last 400 bytes and by 97 between. The long text begins at
  // offset 335 and fills the middle, so the length prefixes, tags and numbers on both sides of it
  // are cut at each byte.
  for (std::size_t n = 0; n < full.size(); n += (n < 400 || n > full.size() - 400) ? 1 : 97) {
    CArchive in(full.data(), n);
    RegisterAll(in);
    EXPECT_EQ(CauseOf([&] { ReadEverything(in); }), CArchiveException::endOfFile) << n;
  }
}

// A storing archive with a sink hands its bytes on in pieces of the chunk
// size and never holds more than one piece; the pieces make the image the
// buffered archive makes.
TEST(Archive, SinkReceivesTheImageInChunks) {
  Point p;
  Label l;
  l.text = std::string(700, 'x');
  l.next = &p;
  CArchive whole;
  WriteEverything(whole, &p, &l);
  const Bytes want = whole.GetBuffer();
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, want.size(),
                                  std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    CArchive out;
    // The first byte has to be left out of what follows; the sink's pieces and this buffer
    // together make the whole image.
    out.WriteU8(want[0]);  // written before the sink: stays in the buffer
    std::vector<std::size_t> pieces;
    Bytes got;
    out.SetSink(
        [&](const std::uint8_t* data, std::size_t n) {
          pieces.push_back(n);
          got.insert(got.end(), data, data + n);
        },
        chunk);
    CArchive rest;
    WriteEverything(rest, &p, &l);
    out.Write(rest.GetBuffer().data() + 1, rest.GetBuffer().size() - 1);
    // The position counts bytes already handed to the sink, not just those still held.
    EXPECT_EQ(out.GetPosition(), want.size());
    // The last piece is usually shorter than a chunk and is sent only by this call; without it the
    // end of the image would be missing.
    out.Flush();
    EXPECT_EQ(out.GetBuffer(), Hex({want[0]}));
    EXPECT_EQ(Bytes(want.begin() + 1, want.end()), got);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) ASSERT_EQ(pieces[i], chunk);
  }
  // Numbers written one by one reach the sink as the same bytes.
  CArchive nums;
  Bytes got;
  // With pieces of 3 bytes the 15 bytes written split inside the 32-bit number and inside the
  // double.
  nums.SetSink([&](const std::uint8_t* d, std::size_t n) { got.insert(got.end(), d, d + n); }, 3);
  nums << std::uint16_t{0x0102} << std::int32_t{-2} << 1.5 << std::uint8_t{9};
  nums.Flush();
  CArchive plain;
  plain << std::uint16_t{0x0102} << std::int32_t{-2} << 1.5 << std::uint8_t{9};
  EXPECT_EQ(got, plain.GetBuffer());
}

// A loading archive fed by a source in chunks reads what the one over the
// whole image reads, whatever the chunk size, and refuses every truncation
// the same way.
TEST(Archive, SourceFedArchiveReadsInChunks) {
  Point p;
  Label l;
  l.text = std::string(300, 'y');
  l.next = &p;
  CArchive out;
  WriteEverything(out, &p, &l);
  const Bytes full = out.GetBuffer();
  // The source keeps its own offset in the lambda, which is why the lambda is mutable. It refers
  // to the full image, so a shortened size must be respected by the archive itself: the source
  // would go on delivering past it.
  auto fed = [&](std::size_t size, std::size_t chunk, std::size_t* pulls) {
    return std::make_unique<CArchive>(
        size,
        [&full, pulls, at = std::size_t{0}](std::uint8_t* dst, std::size_t n) mutable {
          // A fatal assertion returns from the enclosing function without a value, which works
          // here because the lambda returns void.
          ASSERT_LE(at + n, full.size());
          std::memcpy(dst, full.data() + at, n);
          at += n;
          ++*pulls;
        },
        "fed.bin", chunk);
  };
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{64}, full.size()}) {
    SCOPED_TRACE(chunk);
    std::size_t pulls = 0;
    auto in = fed(full.size(), chunk, &pulls);
    RegisterAll(*in);
    ReadEverything(*in);
    EXPECT_EQ(in->BytesLeft(), 0u);
    EXPECT_EQ(in->GetPosition(), full.size());
    EXPECT_GT(pulls, 0u);
    for (std::size_t n = 0; n < full.size(); n += (n < 50 || n > full.size() - 50) ? 1 : 997) {
      std::size_t ignored = 0;
      auto cut = fed(n, chunk, &ignored);
      RegisterAll(*cut);
      EXPECT_EQ(CauseOf([&] { ReadEverything(*cut); }), CArchiveException::endOfFile) << n;
    }
  }
  // Skips and reads across chunk borders.
  Bytes seq(100);
  for (std::size_t i = 0; i < seq.size(); ++i) seq[i] = static_cast<std::uint8_t>(i);
  CArchive in(
      seq.size(),
      [&, at = std::size_t{0}](std::uint8_t* dst, std::size_t n) mutable {
        std::memcpy(dst, seq.data() + at, n);
        at += n;
      },
      {}, 8);
  in.Skip(13);
  // The number covers offsets 13 to 16 and so crosses the border between two 8-byte chunks. Its
  // bytes 0D 0E 0F 10, low byte first, read as 0x100F0E0D.
  EXPECT_EQ(in.ReadU32(), 0x100F0E0Du);
  std::uint8_t raw[30];
  in.Read(raw, sizeof raw);
  EXPECT_EQ(raw[29], 46);
  EXPECT_EQ(in.ReadSome(raw, sizeof raw), 30u);
  EXPECT_EQ(raw[0], 47);
  // Offsets 0 to 76 are used up, so 23 of the 30 bytes asked for remain. ReadSome reports the
  // short count, where Read and the number reads raise endOfFile.
  EXPECT_EQ(in.ReadSome(raw, sizeof raw), 23u);
  EXPECT_EQ(raw[22], 99);
  EXPECT_EQ(CauseOf([&] { in.ReadU8(); }), CArchiveException::endOfFile);
  // A source that fails passes its exception on.
  CArchive broken(10, [](std::uint8_t*, std::size_t) { throw std::runtime_error("gone"); });
  // The exception arrives with its own type; it is not turned into an archive exception.
  EXPECT_THROW(broken.ReadU8(), std::runtime_error);
}

// Images taken whole: a span reads the bytes the field-by-field reads
// would, across chunk borders (also longer than a chunk), and is refused,
// with nothing consumed, when fewer bytes are left or the archive stores.
TEST(Archive, SpansReadWhatTheFieldsRead) {
  Bytes seq(300);
  // Steps of 7 modulo 256 repeat only after 256 bytes, so a span taken from a slightly wrong place
  // shows up as different values.
  for (std::size_t i = 0; i < seq.size(); ++i) seq[i] = static_cast<std::uint8_t>(i * 7);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{8}, std::size_t{64}, seq.size()}) {
    SCOPED_TRACE(chunk);
    CArchive fed(
        seq.size(),
        [&, at = std::size_t{0}](std::uint8_t* dst, std::size_t n) mutable {
          std::memcpy(dst, seq.data() + at, n);
          at += n;
        },
        {}, chunk);
    CArchive whole(seq.data(), seq.size());
    std::size_t at = 0;
    for (const std::size_t n : {std::size_t{3}, std::size_t{44}, std::size_t{0}, std::size_t{90},
                                std::size_t{13}, std::size_t{140}}) {
      for (CArchive* ar : {&fed, &whole}) {
        const std::uint8_t* p = ar->ReadSpan(n);
        // A span of length 0 may be null, so null means refusal only when bytes were asked for.
        ASSERT_TRUE(p != nullptr || n == 0) << n;
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], seq[at + i]) << n << " " << i;
      }
      at += n;
    }
    for (CArchive* ar : {&fed, &whole}) {
      // The spans took 290 of 300 bytes, so this asks for 11 with 10 left. The position and the
      // next byte then show that the refusal consumed nothing, and a caller can fall back to
      // reading field by field.
      EXPECT_EQ(ar->ReadSpan(ar->BytesLeft() + 1), nullptr);
      EXPECT_EQ(ar->GetPosition(), at);
      EXPECT_EQ(ar->ReadU8(), seq[at]);
    }
  }
  CArchive storing;
  storing.WriteU32(1);
  // A storing archive answers with null here, while its number reads raise writeOnly.
  EXPECT_EQ(storing.ReadSpan(1), nullptr);
}

// The header of a real Jw_cad drawing: magic, version and the memo string.
TEST(Archive, ReadsTheStartOfARealJwwFile) {
  std::ifstream f(std::string(CW_TESTDATA_DIR) + "/jww/Test1.jww", std::ios::binary);
  if (!f) GTEST_SKIP() << "test data not present";
  Bytes data(std::istreambuf_iterator<char>(f), {});
  CArchive in(std::move(data));
  char magic[8];
  in.Read(magic, 8);
  // The eight bytes have no closing NUL, so the length must be given when the string is made.
  EXPECT_EQ(std::string(magic, 8), "JwwData.");
  EXPECT_EQ(in.ReadU32(), 600u);
  const std::string memo = in.ReadString();
  EXPECT_EQ(memo.size(), 36u);
  EXPECT_NE(memo.find("\r\n"), std::string::npos);
}

}  // namespace
