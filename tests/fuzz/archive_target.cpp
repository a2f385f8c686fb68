// Object pointers read from an archive.  Two classes of our own stand for
// the classes a file names: FuzzNode holds, as its first byte says, nothing,
// an object (nesting), a string of the class library, an object list, a
// class reference or a native-table string; FuzzLeaf (not versionable)
// holds one number.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {
namespace {

class FuzzNode : public cw::CObject {
 public:
  enum Kind : std::uint8_t { Empty, Child, Text, List, ClassRef, NativeText, KindCount };
  static const cw::CRuntimeClass kClass;
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  void Serialize(cw::CArchive& ar) override;

  std::uint8_t kind = Empty;
  cw::CObject* child = nullptr;
  std::string text;
  std::vector<cw::CObject*> list;
};

class FuzzLeaf : public cw::CObject {
 public:
  static const cw::CRuntimeClass kClass;
  const cw::CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  void Serialize(cw::CArchive& ar) override {
    if (ar.IsStoring()) ar.WriteI32(value);
    else value = ar.ReadI32();
  }
  std::int32_t value = 0;
};

cw::CObject* NewNode() { return new FuzzNode; }
cw::CObject* NewLeaf() { return new FuzzLeaf; }
const cw::CRuntimeClass FuzzNode::kClass{"FuzzNode", 1, true, NewNode};
const cw::CRuntimeClass FuzzLeaf::kClass{"FuzzLeaf", 3, false, NewLeaf};

void FuzzNode::Serialize(cw::CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteU8(kind);
    switch (kind) {
      case Child:
        ar.WriteObject(child);
        break;
      case Text:
        ar.WriteString(text);
        break;
      case List:
        ar.WriteObjectList(list);
        break;
      case ClassRef:
        ar.WriteClass(&FuzzLeaf::kClass);
        break;
      case NativeText:
        cw::ArchiveWriteString(ar, text.c_str());
        break;
      default:
        break;
    }
    return;
  }
  kind = ar.ReadU8();
  switch (kind) {
    case Empty:
      break;
    case Child:
      child = ar.ReadObject();
      break;
    case Text:
      text = ar.ReadString();
      break;
    case List:
      list = ar.ReadObjectList();
      break;
    case ClassRef: {
      std::uint32_t schema = 0;
      ar.ReadClass(nullptr, &schema);
      break;
    }
    case NativeText:
      text = cw::ArchiveReadString(ar, 256).value_or("");
      break;
    default:
      ar.ThrowError(cw::CArchiveException::badSchema);
  }
}

std::vector<std::uint8_t> Store(const std::vector<cw::CObject*>& roots) {
  cw::CArchive ar;
  for (const cw::CObject* o : roots) ar.WriteObject(o);
  return ar.TakeBuffer();
}

}  // namespace

int ArchiveObjects(const std::uint8_t* data, std::size_t size) {
  cw::CArchive ar(data, size, "fuzz.bin");
  ar.RegisterClass(&FuzzNode::kClass);
  ar.RegisterClass(&FuzzLeaf::kClass);
  try {
    while (ar.BytesLeft() > 0) ar.ReadObject();
  } catch (const cw::CArchiveException&) {
    // A damaged archive: the one way a reader may fail.
  }
  if (ar.GetPosition() > size) Fault("archive_objects", "read past the end");
  ar.ReleaseLoadedObjects();
  return 0;
}

std::vector<std::vector<std::uint8_t>> ArchiveSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  // A chain: node -> node -> text.
  FuzzNode text;
  text.kind = FuzzNode::Text;
  text.text = "abc";
  FuzzNode mid;
  mid.kind = FuzzNode::Child;
  mid.child = &text;
  FuzzNode top;
  top.kind = FuzzNode::Child;
  top.child = &mid;
  seeds.push_back(Store({&top}));
  // A list holding a leaf twice (the second time by reference), a null and
  // a node naming a class.
  FuzzLeaf leaf;
  leaf.value = -7;
  FuzzNode cls;
  cls.kind = FuzzNode::ClassRef;
  FuzzNode list;
  list.kind = FuzzNode::List;
  list.list = {&leaf, nullptr, &leaf, &cls};
  seeds.push_back(Store({&list}));
  // Strings of the 8-bit and 16-bit length forms and a native-table string.
  FuzzNode longText;
  longText.kind = FuzzNode::Text;
  longText.text.assign(300, 'x');
  FuzzNode native;
  native.kind = FuzzNode::NativeText;
  native.text = "native";
  FuzzNode empty;
  seeds.push_back(Store({&longText, &native, &empty, &leaf}));
  return seeds;
}

std::vector<std::uint8_t> DeeplyNestedArchive(std::size_t bytes) {
  // The first object introduces its class (index 1); every further one
  // names it by index and holds the next.
  std::vector<std::uint8_t> out = {0xFF, 0xFF, 1, 0, 8, 0};
  const char* name = FuzzNode::kClass.m_lpszClassName;
  out.insert(out.end(), name, name + std::strlen(name));
  out.push_back(FuzzNode::Child);
  while (out.size() + 3 < bytes) {
    out.push_back(0x01);
    out.push_back(0x80);
    out.push_back(FuzzNode::Child);
  }
  out.push_back(0);  // the innermost holds nothing
  out.push_back(0);
  return out;
}

}  // namespace cwfuzz
