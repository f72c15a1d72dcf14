// End-to-end, the Windows program under wine: how it makes its files. A
// link at a temporary name is never written through; paths longer than
// MAX_PATH reach the system in their extended-length form; a new file that
// the system will not mark for deletion is removed at once.
#include "end_to_end.h"

namespace end_to_end {
namespace {

class WindowsFilesTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!kWindowsProgram) GTEST_SKIP() << "the Windows program under wine";
  }

  const std::string source_ = header() + "Label=a\nData=1,2\n";
  const std::string converted_ = track("a(1)", "T  N1   E2\r\n");
};

// A link (under wine a link of this system, which Windows sees as one) at
// the first temporary name of the first block file, or at the lock file's
// name, leads to a file, to no file or to a folder: the run creates its
// file under the next free temporary name, and with an earlier block file
// gives that its second name there too; a lock file there is held as it
// is, or, where it is no file, the run goes on without; the link and what
// it leads to stay as they were.
TEST_F(WindowsFilesTest, NeverWritesThroughALinkAtATemporaryName) {
  const fs::path outside = dir() / "outside";
  const struct {
    const char* what;
    bool earlier;
  } cases[] = {{"file", false}, {"file", true},    {"none", false},
               {"none", true},  {"folder", false}, {"folder", true}};
  for (const char* linked : {"DK.hMOR0000.~00", "DK.hMOR.lock"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(linked) + ": " + c.what +
                   (c.earlier ? ", earlier block" : ""));
      clearWork();
      fs::remove_all(outside);
      fs::create_directories(outside);
      const fs::path target = outside / "target";
      if (c.what == std::string("file")) writeFile(target, "the target\r\n");
      if (c.what == std::string("folder")) fs::create_directories(target);
      put("DK.txt", source_);
      if (c.earlier) put("DK.hMOR0000.trk", "earlier\r\n");
      const fs::path link = work() / linked;
      fs::create_symlink(target, link);
      EXPECT_EQ(runWith({"DK.txt"}), 0);
      EXPECT_EQ(output(), "");
      EXPECT_EQ(files(),
                (std::map<std::string, std::string>{
                    {"DK.txt", source_}, {"DK.hMOR0000.trk", converted_}}));
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), target);
      if (c.what == std::string("file")) {
        EXPECT_EQ(readFile(target), "the target\r\n");
      } else if (c.what == std::string("folder")) {
        EXPECT_TRUE(fs::is_directory(target) && fs::is_empty(target));
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(outside),
                              fs::directory_iterator()),
                c.what == std::string("none") ? 0 : 1);
    }
  }
}

// Returns the names given to the file calls that take one (CreateFileW,
// DeleteFileW, ...) in `trace`, wine's trace of them, where a call's line
// holds "trace:file:" and the call's name, and the name shows as L"..." ("\\"
// for "\"), cut short with "..." after it when long; each cut one ends in
// "...".
std::vector<std::string> namesGiven(const std::string& trace) {
  static const std::string calls[] = {
      "CreateFileW",          "DeleteFileW",      "GetFileAttributesW",
      "GetFileAttributesExW", "CreateHardLinkW",  "MoveFileWithProgressW",
      "FindFirstFileExW",     "CreateDirectoryW", "SetFileAttributesW"};
  std::vector<std::string> names;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t call = line.find("trace:file:");
    if (call == std::string::npos) continue;
    const std::size_t start = call + 11;
    const std::size_t end = line.find_first_of(" (", start);
    if (std::find(std::begin(calls), std::end(calls),
                  line.substr(start, end - start)) == std::end(calls)) {
      continue;
    }
    const std::size_t at = line.find("L\"", start);
    if (at == std::string::npos) continue;
    std::string name;
    std::size_t i = at + 2;
    while (i < line.size() && line[i] != '"') {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      name += line[i++];
    }
    if (line.compare(i, 4, "\"...") == 0) name += "...";
    names.push_back(name);
  }
  return names;
}

// Block file paths (their full paths, as the system makes them) of 243 to
// 259 characters and of 260 and more, in folders up to many levels deep,
// the earlier block file there replaced: each converts. Under wine's trace
// of its file calls, every such path of MAX_PATH (260) characters or more
// is given in its extended-length form ("\\?\" before it), none as it is.
TEST_F(WindowsFilesTest, ConvertsAtPathsAroundMaxPath) {
  // "Z:\...\work\", the full path of the work folder.
  const std::string folder = fullPath("");
  const std::string blockFile = "DK.hMOR0000.trk";
  for (const std::size_t length :
       {243u, 248u, 252u, 256u, 259u, 260u, 261u, 264u, 300u, 600u, 2000u}) {
    SCOPED_TRACE(length);
    clearWork();
    // Folders of up to 100 characters, "d" and "e" by turns, to make up
    // the length.
    std::size_t rest = length - folder.size() - blockFile.size();
    ASSERT_GT(rest, 1u);
    std::string folders;
    for (char letter = 'd'; rest > 0; letter = letter == 'd' ? 'e' : 'd') {
      std::size_t part = std::min<std::size_t>(100, rest - 1);
      if (rest - part - 1 == 1) --part;  // no folder of no name after it
      folders += std::string(part, letter) + "/";
      rest -= part + 1;
    }
    ASSERT_EQ(fullPath(folders + blockFile).size(), length);
    put(folders + "DK.txt", source_);
    put(folders + blockFile, "earlier\r\n");
    std::string typed = folders + "DK.txt";
    std::replace(typed.begin(), typed.end(), '/', '\\');
    const fs::path trace = dir() / "trace";
    const int status =
        runCommand("(" + startCommand("", "WINEDEBUG=+file ", {typed}) + " 2>" +
                   quoted(trace.string()) + ")");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {folders + "DK.txt", source_},
                           {folders + blockFile, converted_}}));
    // Each name that the program gives, as the system makes it full (the
    // program runs in the work folder): one of 260 characters or more
    // comes in its extended-length form.
    const std::vector<std::string> names = namesGiven(readFile(trace));
    if (names.empty()) GTEST_SKIP() << "a wine that traces no file calls";
    std::size_t extended = 0;
    for (const std::string& name : names) {
      if (name.starts_with("\\\\?\\")) {
        extended += name.ends_with("...") || name.size() >= 4 + 260 ? 1 : 0;
        continue;
      }
      const std::string full =
          name.starts_with("Z:\\") || name.starts_with("C:\\") ? name
                                                               : folder + name;
      EXPECT_TRUE(full.size() < 260 && !name.ends_with("..."))
          << "given as it is: " << name;
    }
    if (length >= 260) {
      EXPECT_GT(extended, 0u) << "no extended-length path in the trace";
    } else {
      EXPECT_EQ(extended, 0u) << "an extended-length path for a short one";
    }
  }
}

// The system refuses to mark a new block file for deletion (a stand-in for
// SetFileInformationByHandle in the program's imports): the file is
// removed at once, and the run tells that the block file cannot be made,
// with the status of an output failure; an earlier block file stays.
TEST_F(WindowsFilesTest, RemovesANewFileThatCannotBeMarkedForDeletion) {
  const std::string refusing =
      environment("TARVENIK2TRK_TEST_REFUSED_MARK", "");
  if (refusing.empty()) {
    GTEST_SKIP() << "the program with its marks for deletion refused "
                    "(TARVENIK2TRK_TEST_REFUSED_MARK)";
  }
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier block file" : "no earlier block file");
    clearWork();
    std::map<std::string, std::string> expected = {{"DK.txt", source_}};
    if (earlier) expected["DK.hMOR0000.trk"] = "earlier\r\n";
    for (const auto& [name, content] : expected) put(name, content);
    const std::string command = "cd " + quoted(work().string()) + " && " +
                                kLauncher + " " + quoted(refusing) +
                                " DK.txt < /dev/null";
    EXPECT_EQ(runCommand(command), 255);
    EXPECT_EQ(output(), nothingReplaced(kCannotCreate, "DK.hMOR0000.trk"));
    EXPECT_EQ(files(), expected);
  }
}

}  // namespace
}  // namespace end_to_end
