/*
 * Exercises the ZIP and LZH helpers against real archives built in a temporary folder. Each
 * fixture test starts from the same small work folder with fixed file times, runs an update,
 * refresh or listing, and compares the outcome with what Python's zipfile or a command line tool
 * reads, so a fault shared by the helpers' own reader and writer does not go unnoticed. File times
 * decide much of the outcome, so the order of writes and archive calls matters. The last test
 * needs no archive and checks plain argument and name handling.
 */
#include "browser/core/archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes, std::time_t when) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary and closes at the end of this statement. The time must be set after
  // that, since a later flush would stamp the file with the current time.
  std::ofstream(p, std::ios::binary) << bytes;
  timespec ts[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

std::string Shell(const std::string& cmd) {
  std::string out;
  // Just the standard output is collected. The exit status is dropped and a failed start gives an
  // empty string, so a failing command shows up as a text mismatch in the caller.
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// name=content lines of a ZIP as python's zipfile reads it, sorted.
std::string ZipContents(const fs::path& zip) {
  // print ends the list with a newline, which is why the expected strings end in \n. The sort is
  // by character code: "-dash.txt" comes before "a.txt", and "日本.txt" last.
  return Shell(std::string(CW_PYTHON) +
               " -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
               "print(';'.join(sorted(i.filename+'='+z.read(i).decode() for i in z.infolist())))\" " +
               zip.string());
}

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Create("lmarc"));
    dir = (t.Path() / "work").string();
    Write(t.Path() / "work/a.txt", "A1", 1600000000);
    Write(t.Path() / "work/日本.txt", "J", 1600000000);
    Write(t.Path() / "work/-dash.txt", "D", 1600000000);
    // Lies one level above dir, so it is reachable from there as "../secret".
    Write(t.Path() / "secret", "S", 1800000000);
  }
  cw::TempDir t;
  std::string dir;
};

TEST_F(Archive, UpdateAddsReplacesAndKeeps) {
  const std::string zip = dir + "/pack.zip";
  std::string error;
  ASSERT_TRUE(ZipUpdate(zip, dir, {"a.txt", "日本.txt"}, &error)) << error;
  EXPECT_EQ(ZipContents(zip), "a.txt=A1;日本.txt=J\n");
  EXPECT_NE(Shell("unzip -l " + zip).find("a.txt"), std::string::npos);
  // Newer a.txt replaces its member, -dash.txt is added, 日本.txt kept.
  Write(t.Path() / "work/a.txt", "A2", 1700000000);
  // The second update does not name this file, so its member must still hold "J" although the disk
  // now says "changed".
  Write(t.Path() / "work/日本.txt", "changed", 1600000001);  // within 2 s: not newer
  ASSERT_TRUE(ZipUpdate(zip, dir, {"a.txt", "-dash.txt"}, &error)) << error;
  EXPECT_EQ(ZipContents(zip), "-dash.txt=D;a.txt=A2;日本.txt=J\n");
  // Member times survive within 2 s.
  std::vector<ArchiveMember> m;
  ASSERT_TRUE(ListArchive(zip, m));
  for (const auto& x : m)
    if (x.name == "a.txt") {
      // ZIP keeps times in steps of two seconds, so an exact match cannot be asked for.
      EXPECT_LE(std::llabs(x.modified - 1700000000), 2);
    }
}

TEST_F(Archive, RefreshTakesNothingFromOutside) {
  // A received archive naming a parent file and an absolute path.
  const std::string zip = dir + "/got.zip";
  ASSERT_EQ(std::system((std::string(CW_PYTHON) +
                         " -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                         "z.writestr('../secret','old'); z.writestr('/etc/passwd','old'); "
                         "z.writestr('a.txt','old'); z.writestr('link/x','old'); z.close()\" " + zip).c_str()),
            0);
  // The link inside work points back to its parent: "link/x" looks like a member below dir but
  // resolves to the file x outside it.
  fs::create_directory_symlink(t.Path(), t.Path() / "work/link");
  Write(t.Path() / "x", "outside", 1900000000);
  // The one member that may be refreshed. It shows that the others stayed "old" by choice and not
  // because the refresh did nothing.
  Write(t.Path() / "work/a.txt", "A3", 1900000000);
  std::string error;
  ASSERT_TRUE(ZipRefresh(zip, dir, &error)) << error;
  EXPECT_EQ(ZipContents(zip), "../secret=old;/etc/passwd=old;a.txt=A3;link/x=old\n");
  EXPECT_FALSE(IsSafeMemberName(dir, "../secret"));
  EXPECT_FALSE(IsSafeMemberName(dir, "/etc/passwd"));
  EXPECT_FALSE(IsSafeMemberName(dir, "link/x"));
  // Starts with an ordinary folder name, but the first ".." cancels "a" and the second leaves dir.
  EXPECT_FALSE(IsSafeMemberName(dir, "a/../../secret"));
  EXPECT_TRUE(IsSafeMemberName(dir, "a.txt"));
  // An update naming such members packs nothing from outside either.
  ASSERT_TRUE(ZipUpdate(dir + "/new.zip", dir, {"../secret", "link/x", "a.txt"}, &error));
  // The update reports success even though two of the three names were left out.
  EXPECT_EQ(ZipContents(dir + "/new.zip"), "a.txt=A3\n");
  // A broken archive is refused and left as it was.
  Write(t.Path() / "work/bad.zip", "not a zip", 1600000000);
  EXPECT_FALSE(ZipRefresh(dir + "/bad.zip", dir, &error));
  // "not a zip" is 9 bytes long, so an unchanged size shows that nothing was written over it.
  EXPECT_EQ(fs::file_size(t.Path() / "work/bad.zip"), 9u);
}

TEST_F(Archive, Cp932NamesAreRead) {
  // A stored member whose name is CP932 bytes without the UTF-8 flag, as
  // Japanese Windows archivers write them.
  const std::string zip = dir + "/sjis.zip";
  // The bytes are packed by hand because zipfile would set the UTF-8 flag for such a name. The
  // name takes 8 bytes in CP932, so the local part is 30+8+2 = 40 bytes, and that length is also
  // the offset of the central directory stored in the end record.
  const std::string script =
      "import struct,sys,zlib\n"
      "name='\u56f3\u9762.txt'.encode('cp932'); data=b'zz'; crc=zlib.crc32(data)\n"
      "lh=struct.pack('<IHHHHHIIIHH',0x04034b50,20,0,0,0,0x21,crc,2,2,len(name),0)+name+data\n"
      "cd=struct.pack('<IHHHHHHIIIHHHHHII',0x02014b50,20,20,0,0,0,0x21,crc,2,2,len(name),0,0,0,0,0,0)+name\n"
      "end=struct.pack('<IHHHHIIH',0x06054b50,0,0,1,1,len(cd),len(lh),0)\n"
      "open(sys.argv[1],'wb').write(lh+cd+end)\n";
  Write(t.Path() / "mk.py", script, 1600000000);
  ASSERT_EQ(std::system((std::string(CW_PYTHON) + " " + (t.Path() / "mk.py").string() + " " + zip).c_str()), 0);
  std::vector<ArchiveMember> m;
  ASSERT_TRUE(ListArchive(zip, m));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].name, "図面.txt");
}

TEST_F(Archive, LzhReadAndArguments) {
  if (!fs::exists("/usr/bin/lha")) GTEST_SKIP() << "lha missing";
  const std::string lzh = dir + "/p.lzh";
  std::string cmd = "cd '" + dir + "' && lha";
  // The command runs inside dir because the names are relative to it. "-dash.txt" checks that a
  // leading dash is not taken for an option.
  for (const auto& a : LhaUpdateArgs(lzh, {"a.txt", "-dash.txt"})) cmd += " '" + a + "'";
  ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0);
  std::vector<ArchiveMember> m;
  ASSERT_TRUE(ListArchive(lzh, m));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(Shell("lhasa l " + lzh).find("-dash.txt"), std::string::npos);
}

TEST(ArchiveRequestTest, RefreshKindMembersAndMail) {
  EXPECT_EQ(RefreshKind({{"/d/A.ZIP"}, "/d/"}), 1);
  EXPECT_EQ(RefreshKind({{"/d/a.lzh"}, "/d/"}), 2);
  EXPECT_EQ(RefreshKind({{"/d/a.zip", "/d/b.txt"}, "/d/"}), 0);
  // Just files directly in the folder become members: "/e/c.txt" lies elsewhere and "/d/x/y" one
  // level deeper.
  EXPECT_EQ(MemberNames({{"/d/a b.txt", "/e/c.txt", "/d/x/y"}, "/d/"}), (std::vector<std::string>{"a b.txt"}));
  EXPECT_EQ(MailArgs({"/a", "/b c", "/d"}),
            (std::vector<std::string>{"--attach", "/a", "--attach", "/b c", "--attach", "/d"}));
  EXPECT_TRUE(ProgramOnPath("sh"));
  EXPECT_FALSE(ProgramOnPath("no-such-program-here"));
}

}  // namespace
}  // namespace lm
