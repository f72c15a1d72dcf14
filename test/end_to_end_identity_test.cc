// End-to-end: what makes two names one file. A file is known by its file
// system and its number there, so that two files on two file systems are
// two sources even where both carry one inode number.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// Two small tmpfs mounts in a private mount namespace (unshare -m, as
// root) number their files alike: the first file made in each is inode 2
// on both.
class TwoMountsTest : public EndToEndTest {
 protected:
  // For each case of names, mounts a tmpfs at "a" and at "b" in the work
  // directory and puts a one-track source DK.txt in the folder `folder` of
  // each ("" for the mount itself), then runs the shell lines `start`
  // followed by the case's two names, and `end` after the program; checks
  // that both files convert, each into its own track file. Skips where the
  // mounts cannot be made, and fails where the two files' inode numbers
  // differ.
  void expectBothConverted(const std::string& folder, const std::string& start,
                           const std::string& end,
                           const std::vector<std::vector<std::string>>& cases) {
    const std::string first = header() + "Label=a\nData=1,2\n";
    const std::string second = header() + "Label=b\nData=3,4\n";
    // Each source without its ".txt", which its track files share, and
    // what stat shows of it in `format`.
    const std::string a = (folder.empty() ? "a" : "a/" + folder) + "/DK";
    const std::string b = (folder.empty() ? "b" : "b/" + folder) + "/DK";
    const auto stat = [](const std::string& format, const std::string& source) {
      return "\"$(stat -c " + format + " " + source + ".txt)\"";
    };
    for (const std::vector<std::string>& names : cases) {
      clearWork();
      put("first", first);
      put("second", second);
      for (const char* made : {"a", "b", "made"}) {
        fs::create_directories(work() / made);
      }
      // 200: no mounts; 201: the numbers differ, so the case shows nothing.
      // The track files are copied out, and `end` run, before the mounts
      // go.
      std::string script =
          "mount -t tmpfs -o size=1m tarvenik2trk a &&"
          " mount -t tmpfs -o size=1m tarvenik2trk b || exit 200\n";
      if (!folder.empty()) {
        script += "mkdir a/" + folder + " b/" + folder + " && ";
      }
      script +=
          "cp first " + a + ".txt && cp second " + b + ".txt || exit 200\n";
      script += "[ " + stat("%i", a) + " = " + stat("%i", b) + " ] && [ " +
                stat("%d", a) + " != " + stat("%d", b) + " ] || exit 201\n";
      script += start + " " + quoted(names[0]) + " " + quoted(names[1]) +
                " </dev/null\nstatus=$?\n";
      script += "cp " + a + ".hMOR0000.trk made/a.trk; cp " + b +
                ".hMOR0000.trk made/b.trk\n";
      script += end + "exit $status\n";
      writeFile(dir() / "script", script);
      const int status =
          runCommand("cd " + quoted(work().string()) + " && unshare -m sh " +
                     quoted((dir() / "script").string()));
      if (status == 200) GTEST_SKIP() << "tmpfs cannot be mounted here";
      ASSERT_NE(status, 201) << "the two files have different inode numbers";
      EXPECT_EQ(status, 0) << names[0];
      EXPECT_EQ(output(), "") << names[0];
      EXPECT_EQ(files()["made/a.trk"], track("a(1)", "T  N1   E2\r\n"))
          << names[0];
      EXPECT_EQ(files()["made/b.trk"], track("b(1)", "T  N3   E4\r\n"))
          << names[0];
    }
  }
};

// Given by name or by folder, both files convert, each into its own track
// file.
TEST_F(TwoMountsTest, ConvertsFilesOfOneInodeNumberOnTwoFileSystems) {
  if (!kLauncher.empty()) GTEST_SKIP() << "mounts for the native program";
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -m, as root)";
  }
  expectBothConverted("", quoted(kProgram), "",
                      {{"a/DK.txt", "b/DK.txt"}, {"a", "b"}});
}

// On Windows a file is known by its volume's serial number and its index
// there. The two mounts are drives D: and E: of a wine prefix of their own,
// whose wine runs in the private mount namespace too; wine gives each drive
// its own serial and each file its inode number as its index, so that the
// two files share an index. Given by name or by folder, both convert, each
// into its own track file.
TEST_F(TwoMountsTest, ConvertsFilesOfOneIndexOnTwoVolumes) {
  const std::string prefix = environment("WINEPREFIX", "");
  if (!kWindowsProgram || prefix.empty()) {
    GTEST_SKIP() << "the Windows program under wine (WINEPREFIX)";
  }
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -m, as root)";
  }
  // The prefix's settings and its C: drive, with drives of its own and its
  // own wineserver.
  const fs::path own = dir() / "prefix";
  fs::create_directories(own / "dosdevices");
  for (const char* file :
       {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"}) {
    fs::copy_file(fs::path(prefix) / file, own / file);
  }
  fs::create_symlink(fs::canonical(fs::path(prefix) / "drive_c"),
                     own / "dosdevices" / "c:");
  fs::create_symlink("/", own / "dosdevices" / "z:");
  fs::create_symlink(work() / "a", own / "dosdevices" / "d:");
  fs::create_symlink(work() / "b", own / "dosdevices" / "e:");
  // The wineserver is ended before the mounts go.
  expectBothConverted("f",
                      "export WINEPREFIX=" + quoted(own.string()) + "\n" +
                          kLauncher + " " + quoted(kProgram),
                      "wineserver -k; wineserver -w\n",
                      {{"D:\\f\\DK.txt", "E:\\f\\DK.txt"}, {"D:\\f", "E:\\f"}});
}

}  // namespace
}  // namespace end_to_end
