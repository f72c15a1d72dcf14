// End-to-end: what makes two names one file. A file is known by its file
// system and its number there, so that two files on two file systems are
// two sources even where both carry one inode number.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// Two small tmpfs mounts in a private mount namespace (unshare -m, as
// root) number their files alike: the first file made in each is inode 2
// on both. Given by name or by folder, both files convert, each into its
// own track file.
TEST_F(EndToEndTest, ConvertsFilesOfOneInodeNumberOnTwoFileSystems) {
  if (!kLauncher.empty()) GTEST_SKIP() << "mounts for the native program";
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -m, as root)";
  }
  const std::string first = header() + "Label=a\nData=1,2\n";
  const std::string second = header() + "Label=b\nData=3,4\n";
  const std::vector<std::string> cases[] = {{"a/DK.txt", "b/DK.txt"},
                                            {"a", "b"}};
  for (const std::vector<std::string>& names : cases) {
    clearWork();
    put("first", first);
    put("second", second);
    for (const char* folder : {"a", "b", "made"}) {
      fs::create_directories(work() / folder);
    }
    // 200: no mounts; 201: the numbers differ, so the case shows nothing.
    // The track files are copied out before the mounts go.
    const std::string script =
        "mount -t tmpfs -o size=1m tarvenik2trk a &&"
        " mount -t tmpfs -o size=1m tarvenik2trk b || exit 200\n"
        "cp first a/DK.txt && cp second b/DK.txt || exit 200\n"
        "[ \"$(stat -c %i a/DK.txt)\" = \"$(stat -c %i b/DK.txt)\" ] &&"
        " [ \"$(stat -c %d a/DK.txt)\" != \"$(stat -c %d b/DK.txt)\" ] ||"
        " exit 201\n" +
        quoted(kProgram) + " " + quoted(names[0]) + " " + quoted(names[1]) +
        " </dev/null\n"
        "status=$?\n"
        "cp a/DK.hMOR0000.trk made/a.trk; cp b/DK.hMOR0000.trk made/b.trk\n"
        "exit $status\n";
    writeFile(dir() / "script", script);
    const int status = runCommand("cd " + quoted(work().string()) +
                                  " && unshare -m sh " +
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

// On Windows a file is known by its volume's serial number and its index
// there. Two small tmpfs mounts (as above) are drives D: and E: of a wine
// prefix of their own, whose wine runs in the private mount namespace too;
// wine gives each drive its own serial and each file its inode number as
// its index, so that the two files share an index. Given by name or by
// folder, both convert, each into its own track file.
TEST_F(EndToEndTest, ConvertsFilesOfOneIndexOnTwoVolumes) {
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
  const std::string first = header() + "Label=a\nData=1,2\n";
  const std::string second = header() + "Label=b\nData=3,4\n";
  const std::vector<std::string> cases[] = {{"D:\\f\\DK.txt", "E:\\f\\DK.txt"},
                                            {"D:\\f", "E:\\f"}};
  for (const std::vector<std::string>& names : cases) {
    clearWork();
    put("first", first);
    put("second", second);
    for (const char* folder : {"a", "b", "made"}) {
      fs::create_directories(work() / folder);
    }
    // 200: no mounts; 201: the numbers differ, so the case shows nothing.
    // The track files are copied out, and the wineserver ended, before
    // the mounts go.
    const std::string script =
        "mount -t tmpfs -o size=1m tarvenik2trk a &&"
        " mount -t tmpfs -o size=1m tarvenik2trk b || exit 200\n"
        "mkdir a/f b/f && cp first a/f/DK.txt && cp second b/f/DK.txt ||"
        " exit 200\n"
        "[ \"$(stat -c %i a/f/DK.txt)\" = \"$(stat -c %i b/f/DK.txt)\" ] &&"
        " [ \"$(stat -c %d a/f/DK.txt)\" != \"$(stat -c %d b/f/DK.txt)\" ] ||"
        " exit 201\n"
        "export WINEPREFIX=" +
        quoted(own.string()) + "\n" + kLauncher + " " + quoted(kProgram) + " " +
        quoted(names[0]) + " " + quoted(names[1]) +
        " </dev/null\n"
        "status=$?\n"
        "cp a/f/DK.hMOR0000.trk made/a.trk; cp b/f/DK.hMOR0000.trk made/b.trk\n"
        "wineserver -k; wineserver -w\n"
        "exit $status\n";
    writeFile(dir() / "script", script);
    const int status = runCommand("cd " + quoted(work().string()) +
                                  " && unshare -m sh " +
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

}  // namespace
}  // namespace end_to_end
