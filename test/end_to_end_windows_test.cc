// End-to-end, the Windows program alone: started as Explorer starts it for
// a drop, and in a console without a window; patterns it expands itself.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// Explorer starts a program that files are dropped on with their full
// paths after its own, each in quotes only where it holds a blank; names
// with "&", "(" and the like come through whole.
TEST_F(EndToEndTest, ConvertsWhatIsDroppedOnTheProgram) {
  if (!kWindowsProgram || kStarter.empty()) {
    GTEST_SKIP() << "starts the Windows program with a command line of its "
                    "own (TARVENIK2TRK_TEST_STARTER)";
  }
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::vector<std::string> dropped = {"R&D,x;y=z^%PATH%!(1).txt",
                                            "a b/DK (2).txt", "folder"};
  put("R&D,x;y=z^%PATH%!(1).txt", source);
  put("a b/DK (2).txt", source);
  put("folder/DK3.txt", source);
  const std::string line = droppedCommandLine(dropped);
  EXPECT_EQ(runWithCommandLine(line), 0) << line;
  EXPECT_EQ(output(), "");
  const std::string converted = track("a(1)", "T  N1   E2\r\n");
  EXPECT_EQ(files()["R&D,x;y=z^%PATH%!(1).hMOR0000.trk"], converted);
  EXPECT_EQ(files()["a b/DK (2).hMOR0000.trk"], converted);
  EXPECT_EQ(files()["folder/DK3.hMOR0000.trk"], converted);
}

// A pattern whose folder cannot be read (here: there is none) is told as a
// name that cannot be opened, as that folder given would be; a pattern in a
// folder that matches nothing there is told as no source.
TEST_F(EndToEndTest, TellsAPatternInAFolderThatCannotBeRead) {
  if (!kWindowsProgram) GTEST_SKIP() << "the Windows program expands patterns";
  put("f/DK1.txt", header() + "Label=a\nData=1,2\n");
  EXPECT_EQ(runWith({"missing\\*.txt", "missing", "f\\none*.txt"}), 1);
  EXPECT_EQ(output(), message(kCannotOpen, "missing\\*.txt") +
                          message(kCannotOpen, "missing") +
                          message(kNoSource, "f\\none*.txt"));
}

// Started in a console without a window (a scheduled task, a service,
// CREATE_NO_WINDOW), the program is alone on its console, but nobody can
// press Enter there: it converts and ends with its status, without waiting.
TEST_F(EndToEndTest, EndsWithoutWaitingInAConsoleNobodySees) {
  const std::string starter = environment("TARVENIK2TRK_TEST_STARTER", "");
  if (!kWindowsProgram || starter.empty()) {
    GTEST_SKIP() << "starts the Windows program without a window "
                    "(TARVENIK2TRK_TEST_STARTER)";
  }
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  for (const auto& [names, exitStatus] :
       {std::pair{" DK.txt", 0}, std::pair{" missing.txt", 1}}) {
    writeFile(dir() / "command-line", droppedCommandLine({}) + names);
    const std::string command =
        "cd " + quoted(work().string()) + " && timeout 60 " + kLauncher + " " +
        quoted(starter) + " --no-window " +
        quoted((dir() / "command-line").string()) + " < /dev/null";
    EXPECT_EQ(runCommand(command), exitStatus) << names;  // 124: it waited
  }
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

}  // namespace
}  // namespace end_to_end
