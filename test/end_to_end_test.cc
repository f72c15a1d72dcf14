// Runs the built program the way a person does, in a fresh directory: a
// source's name typed or piped at the prompt, or names given on the command
// line (as a shell, cmd or Explorer gives them), and compares the exit
// status, every byte written to standard output and every file left
// behind. The same tests run the Windows program under wine (see
// test/wine_tests.sh).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "source_generator.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;
using namespace testutil;

std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The program under test, and what to start it with (empty: nothing).
const std::string kProgram =
    environment("TARVENIK2TRK_TEST_PROGRAM", TARVENIK2TRK_PROGRAM);
const std::string kLauncher = environment("TARVENIK2TRK_TEST_LAUNCHER", "");
const bool kWindowsProgram =
    kProgram.size() >= 4 && kProgram.substr(kProgram.size() - 4) == ".exe";
// What starts the Windows program with a command line of its own, as
// Explorer does for a drop (empty: nothing).
const std::string kStarter = environment("TARVENIK2TRK_TEST_STARTER", "");

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? "'\\''"s : std::string(1, c);
  return q + "'";
}

// The console texts as the program's output starts: the banner and the
// prompt.
const std::string kBannerAndPrompt = kBanner + kPrompt;

// Where a source lies, what is typed for it, and the first track file it
// must give, with the name of its one unlabelled track.
struct PlaceCase {
  std::string source;
  std::string typed;
  std::string trackFile;
  std::string trackName;
};

// The program run at a terminal: a pseudo-terminal in raw mode, so that
// its bytes arrive as they are, started in `folder` with the environment
// settings `environment` ("NAME=value") and the arguments `arguments`.
class TerminalRun {
 public:
  TerminalRun(const fs::path& folder,
              const std::vector<std::string>& environment,
              const std::vector<std::string>& arguments) {
    termios raw{};
    cfmakeraw(&raw);  // the bytes as they are, no line ends added
    child_ = forkpty(&terminal_, nullptr, &raw, nullptr);
    if (child_ != 0) return;
    for (const std::string& setting : environment) {
      putenv(const_cast<char*>(setting.c_str()));
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(kProgram.c_str())};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }

  /// Returns true when the program was started.
  bool started() const { return child_ > 0; }

  /// Reads what the terminal shows until `expected` is there, the program
  /// has ended or 20 seconds have passed; returns all it showed so far.
  const std::string& readUntil(const std::string& expected) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown_.find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd readable{terminal_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char bytes[256];
      const ssize_t n = read(terminal_, bytes, sizeof bytes);
      if (n <= 0) break;  // the program has ended and the terminal closed
      shown_.append(bytes, static_cast<std::size_t>(n));
    }
    return shown_;
  }

  /// Types `text` at the terminal; returns false when it did not all go.
  bool type(const std::string& text) {
    return write(terminal_, text.data(), text.size()) ==
           static_cast<ssize_t>(text.size());
  }

  /// Reads to the end (the terminal closes when the program has ended:
  /// closing it first would hang the program up before its exit), waits
  /// for the program and returns its exit status; -1000 when it did not
  /// exit.
  int finish() {
    readUntil("(the end of what it shows)");
    int status = 0;
    waitpid(child_, &status, 0);
    close(terminal_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  /// Returns all that the terminal showed.
  const std::string& shown() const { return shown_; }

 private:
  int terminal_ = -1;
  pid_t child_ = -1;
  std::string shown_;
};

class EndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("tarvenik2trk-e2e-" + std::to_string(random()));
    fs::create_directories(dir_ / "work");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path work() const { return dir_ / "work"; }

  // Empties the work directory, for the next case of a table.
  void clearWork() {
    fs::remove_all(work());
    fs::create_directories(work());
  }

  // Starts the program in the work directory with `input` on standard
  // input, after the shell commands `limits`; returns its exit status (255
  // for -1), with what it wrote in output().
  int run(const std::string& input, const std::string& limits = "") {
    return runCommand(startCommand(input, limits));
  }

  // Starts the program in the work directory with the command-line
  // arguments `arguments` (each the name as this side spells it; see
  // diskName()) and nothing on standard input; returns its exit status.
  int runWith(const std::vector<std::string>& arguments) {
    return runCommand(startCommand("", "", arguments));
  }

  // Runs the shell command `command` with standard output into output();
  // returns its exit status (255 for -1).
  int runCommand(const std::string& command) {
    const int status =
        std::system((command + " > " + quoted((dir_ / "stdout").string()) +
                     " 2>/dev/null")
                        .c_str());
    output_ = readFile(dir_ / "stdout");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  fs::path dir() const { return dir_; }

  const std::string& output() const { return output_; }

  // Returns the shell command that starts the program in the work directory
  // after `prefix`, with `input` on standard input; standard output and
  // standard error are left to the caller.
  std::string startCommand(const std::string& input,
                           const std::string& prefix = "",
                           const std::vector<std::string>& arguments = {}) {
    writeFile(dir_ / "stdin", input);
    std::string command = "cd " + quoted(work().string()) + " && " + prefix +
                          (kLauncher.empty() ? "" : kLauncher + " ") +
                          quoted(kProgram);
    for (const std::string& argument : arguments) {
      command += ' ';
      command += quoted(argument);
    }
    return command + " < " + quoted((dir_ / "stdin").string());
  }

  // Starts the program in the work directory with `input` on standard input
  // and standard output into a pipe, which is read for `bytes` bytes and
  // then closed (at once, before the program starts, for 0), as a pipe into
  // "head -c" is; returns the exit status, or -1000 when a signal ended the
  // program. The program starts with the default action for SIGPIPE,
  // whatever the test runner's is.
  int runIntoClosingPipe(const std::string& input, std::size_t bytes) {
    const std::string command = startCommand(input, "exec ") + " 2>/dev/null";
    int ends[2];
    if (pipe(ends) != 0) return -2000;
    if (bytes == 0) close(ends[0]);
    const pid_t child = fork();
    if (child == 0) {
      std::signal(SIGPIPE, SIG_DFL);
      dup2(ends[1], 1);
      close(ends[1]);
      if (bytes > 0) close(ends[0]);
      execl("/bin/sh", "sh", "-c", command.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    if (bytes > 0) {
      char buffer[256];
      for (std::size_t got = 0; got < bytes;) {
        const ssize_t n =
            read(ends[0], buffer, std::min(sizeof buffer, bytes - got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      close(ends[0]);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -2000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  // Returns every file below the work directory, by relative name.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(work())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        all[fs::relative(entry.path(), work()).generic_string()] =
            readFile(entry.path());
      }
    }
    return all;
  }

  // Returns the full path of `name` in the work directory, as typed: on
  // Windows on drive Z:, which wine maps to the root of this system.
  std::string fullPath(const std::string& name) const {
    if (!kWindowsProgram) return work().string() + "/" + name;
    std::string path = "Z:" + work().string() + "\\" + name;
    for (std::size_t i = 2; i < path.size() - name.size(); ++i) {
      if (path[i] == '/') path[i] = '\\';
    }
    return path;
  }

  // Starts the Windows program through kStarter with the command line
  // `line` (UTF-8, a lone surrogate spelt on its own), in the work
  // directory with nothing on standard input; returns its exit status.
  int runWithCommandLine(const std::string& line) {
    writeFile(dir() / "command-line", line);
    return runCommand("cd " + quoted(work().string()) + " && " + kLauncher +
                      " " + quoted(kStarter) + " " +
                      quoted((dir() / "command-line").string()) +
                      " < /dev/null");
  }

  // Returns the command line that Explorer starts a copy of the program in
  // the work directory with when `names` (in the work directory, "/"
  // between folders) are dropped on it: the program's full path and each
  // name's, each in quotes only where it holds a blank.
  std::string droppedCommandLine(const std::vector<std::string>& names) {
    fs::copy_file(kProgram, work() / "tarvenik2trk.exe",
                  fs::copy_options::overwrite_existing);
    std::string line = "\"";
    line += fullPath("tarvenik2trk.exe") + "\"";
    for (std::string name : names) {
      std::replace(name.begin(), name.end(), '/', '\\');
      const std::string path = fullPath(name);
      line += path.find(' ') == std::string::npos ? " " + path
                                                   : " \"" + path + "\"";
    }
    return line;
  }

  void put(const std::string& name, const std::string& content) {
    fs::create_directories((work() / name).parent_path());
    writeFile(work() / name, content);
  }

  // Converts a one-track source for each case and checks its track file.
  void expectTrackFilesBesideTheSource(const std::vector<PlaceCase>& cases) {
    for (const PlaceCase& c : cases) {
      clearWork();
      put(c.source, header() + "Label=\nData=1,2\n");
      ASSERT_EQ(run(c.typed), 0) << c.typed;
      EXPECT_EQ(files()[c.trackFile],
                track(c.trackName + "(1)", "T  N1   E2\r\n"))
          << c.typed;
    }
  }

 private:
  fs::path dir_;
  std::string output_;
};

TEST_F(EndToEndTest, ConvertsASourceByteForByte) {
  const std::string body =
      "Label=\x93\xB9\x98\x48 1\n"  // a Shift_JIS label
      "Data=(35.5,139.7),(35.6,139.8)\n"
      "not a keyword line\n"
      "Data=(36.0,140.0)\n"
      "Label=\n"
      "Data=(1.5,2.5)\n";
  const std::string expected =
      track("\x93\xB9\x98\x48 1(1)",
            "T  N35.5   E139.7\r\nT  N35.6   E139.8\r\n") +
      track("\x93\xB9\x98\x48 1(1)", "T  N36.0   E140.0\r\n") +
      track("RoadNum(2)", "T  N1.5   E2.5\r\n");
  for (const char* lineEnd : {"\n", "\r\n"}) {
    std::string source = header(lineEnd) + body;
    if (std::string(lineEnd) == "\r\n") {
      source = header(lineEnd);
      for (char c : body) source += c == '\n' ? "\r\n"s : std::string(1, c);
    }
    clearWork();
    put("DK0001.txt", source);
    ASSERT_EQ(run("DK0001.txt\n"), 0);
    EXPECT_EQ(output(), kBannerAndPrompt);
    const std::map<std::string, std::string> expectedFiles = {
        {"DK0001.txt", source}, {"DK0001.hMOR0000.trk", expected}};
    EXPECT_EQ(files(), expectedFiles)
        << "line ends " << (lineEnd[1] ? "CR LF" : "LF");
  }
}

// The sample the README converts gives the track file kept beside it.
TEST_F(EndToEndTest, ConvertsTheBundledSample) {
  const fs::path examples = TARVENIK2TRK_EXAMPLES;
  put("DK0001.txt", readFile(examples / "DK0001.txt"));
  ASSERT_EQ(run("DK0001.txt\n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()["DK0001.hMOR0000.trk"],
            readFile(examples / "expected" / "DK0001.hMOR0000.trk"));
}

TEST_F(EndToEndTest, ReadsTheNameAsOneWord) {
  put("GK12TK.txt", header() + "Label=\nData=1,2\n");
  ASSERT_EQ(run("  \t GK12TK.txt  trailing words\n"), 0);
  EXPECT_EQ(files()["GK12TK.hMOR0000.trk"],
            track("RailNum(1)", "T  N1   E2\r\n"));
}

TEST_F(EndToEndTest, ReportsSourcesThatCannotBeOpened) {
  fs::create_directories(work() / "adir");
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::pair<std::string, std::string> cases[] = {
      {"missing.txt\n", "missing.txt"},
      {"adir\n", "adir"},
      {"a b.txt\n", "a"},
      {"", ""},
      {" \n \n", ""},
      {"DK.txt\0.x\n"s, "DK.txt\0.x"s},  // names no file: it holds a NUL
      // On Windows devices, no files.
      {"nul\n", "nul"},
      {"\\\\.\\nul\n", "\\\\.\\nul"},
  };
  for (const auto& c : cases) {
    put("DK.txt", source);
    EXPECT_EQ(run(c.first), 1) << c.first;
    EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotOpen, c.second)) << c.first;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"DK.txt", source}}))
        << c.first;
  }
}

TEST_F(EndToEndTest, ReportsASourceThatCannotBeRead) {
  // /proc/self/mem opens as a regular file, and its first read fails (EIO).
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  fs::create_symlink("/proc/self/mem", work() / "DK.txt");
  EXPECT_EQ(run("DK.txt\n"), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotRead, "DK.txt"));
}

// The banner and the prompt stand on the screen before the program waits
// for the name: standard output is read while standard input stays open.
TEST_F(EndToEndTest, ShowsThePromptBeforeTheNameIsTyped) {
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  int toProgram[2], fromProgram[2];
  ASSERT_EQ(pipe(toProgram), 0);
  ASSERT_EQ(pipe(fromProgram), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toProgram[0], 0);
    dup2(fromProgram[1], 1);
    for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]})
      close(fd);
    const std::string command = "cd " + quoted(work().string()) + " && exec " +
                                (kLauncher.empty() ? "" : kLauncher + " ") +
                                quoted(kProgram) + " 2>/dev/null";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toProgram[0]);
  close(fromProgram[1]);
  // Reads what the program writes until it has shown `expected` or `seconds`
  // have passed.
  std::string shown;
  auto readUntil = [&](const std::string& expected, int seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (shown.size() < expected.size() &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd readable{fromProgram[0], POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char bytes[256];
      const ssize_t n = read(fromProgram[0], bytes, sizeof bytes);
      if (n <= 0) break;
      shown.append(bytes, static_cast<std::size_t>(n));
    }
  };
  readUntil(kBannerAndPrompt, 60);
  EXPECT_EQ(shown, kBannerAndPrompt) << "before the name is typed";
  const std::string name = "DK.txt\n";
  EXPECT_EQ(write(toProgram[1], name.data(), name.size()),
            static_cast<ssize_t>(name.size()));
  close(toProgram[1]);
  readUntil(kBannerAndPrompt + "more", 60);  // up to the end of the output
  close(fromProgram[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(shown, kBannerAndPrompt);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

TEST_F(EndToEndTest, WritesOneEmptyFileWithoutTracks) {
  put("SK1.txt", header());
  ASSERT_EQ(run("SK1.txt"), 0);
  const std::map<std::string, std::string> expected = {
      {"SK1.txt", header()}, {"SK1.hMOR0000.trk", ""}};
  EXPECT_EQ(files(), expected);
}

TEST_F(EndToEndTest, RotatesBlockFilesEvery1000Tracks) {
  for (int count : {1000, 1001}) {
    clearWork();
    std::string source = header() + "Label=x\n";
    for (int i = 0; i < count; ++i)
      source += "Data=" + std::to_string(i) + ",0\n";
    put("KK.txt", source);
    ASSERT_EQ(run("KK.txt"), 0);
    std::map<std::string, std::string> got = files();
    ASSERT_EQ(got.size(), 3u) << count;
    std::string first, second;
    for (int i = 0; i < 1000; ++i)
      first += track("x(1)", "T  N" + std::to_string(i) + "   E0\r\n");
    if (count == 1001) second = track("x(1)", "T  N1000   E0\r\n");
    EXPECT_EQ(got["KK.hMOR0000.trk"], first);
    EXPECT_EQ(got["KK.hMOR0001.trk"], second);
  }
}

TEST_F(EndToEndTest, PutsTrackFilesBesideTheSource) {
  expectTrackFilesBesideTheSource({
      {"old.dir/DK01.txt", "old.dir/DK01.txt", "old.dir/DK01.hMOR0000.trk",
       "RoadNum"},
      {"DK02.txt", "./DK02.txt", "DK02.hMOR0000.trk", "RoadNum"},
      {"sub/x/.XX03.txt.bak", "sub/x/../x/.XX03.txt.bak",
       "sub/x/XX03.hMOR0000.trk", "XX03"},
  });
}

TEST_F(EndToEndTest, HandlesLinesOfAnyLengthAndTheLastLine) {
  std::string data = "Data=";
  std::string points;
  for (int i = 0; i < 2000; ++i) {
    data += "(35.123456789012345678901,139." + std::to_string(i) + "),";
    points +=
        "T  N35.123456789012345678901   E139." + std::to_string(i) + "\r\n";
  }
  const std::string label = "Label=" + std::string(500, 'L');
  put("TK.txt", header() + label + "\n" + data +
                    "\nData=7,8\x1A"
                    "Data=9,9\n");
  ASSERT_EQ(run("TK.txt"), 0);
  const std::string name(500, 'L');
  EXPECT_EQ(
      files()["TK.hMOR0000.trk"],
      track(name + "(1)", points) + track(name + "(1)", "T  N7   E8\r\n"));
}

TEST_F(EndToEndTest, WarnsAboutALoneLatitude) {
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + "27" + kLoneLatitude);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// A reader that went away ends no run: the texts are lost, and the
// conversion goes on to its end and its own exit status.
TEST_F(EndToEndTest, ConvertsWhenNobodyReadsTheOutput) {
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  EXPECT_EQ(runIntoClosingPipe("DK.txt\n", 0), 0);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  EXPECT_EQ(runIntoClosingPipe("missing.txt\n", 0), 1);
}

TEST_F(EndToEndTest, ConvertsToTheEndWhenTheReaderStopsHalfway) {
  // More warnings than a pipe holds, and a reader that leaves after 100
  // bytes, as "| head -c 100" does.
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 2500; ++i) source += "Data=1,2,3\n";
  put("DK.txt", source);
  EXPECT_EQ(runIntoClosingPipe("DK.txt\n", 100), 0);
  std::string half;
  for (int i = 0; i < 500; ++i) half += track("a(1)", "T  N1   E2\r\n");
  const std::map<std::string, std::string> expected = {
      {"DK.txt", source},
      {"DK.hMOR0000.trk", half + half},
      {"DK.hMOR0001.trk", half + half},
      {"DK.hMOR0002.trk", half}};
  EXPECT_TRUE(files() == expected);
}

TEST_F(EndToEndTest, ReplacesAnExistingBlockFile) {
  put("DK.txt", header());
  put("DK.hMOR0000.trk", "old content");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], "");
}

TEST_F(EndToEndTest, NeverWritesOverItsSource) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK01.hMOR0000.trk", source);
  EXPECT_EQ(run("DK01.hMOR0000.trk"), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kIsSource, "DK01.hMOR0000.trk"));
  EXPECT_EQ(
      files(),
      (std::map<std::string, std::string>{{"DK01.hMOR0000.trk", source}}));
  // Links are made on this (POSIX) side; a Windows build under wine sees
  // them as the files they lead to.
  put("DK02.txt", source);
  fs::create_symlink("DK02.txt", work() / "DK02.hMOR0000.trk");
  EXPECT_EQ(run("DK02.txt"), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kIsSource, "DK02.hMOR0000.trk"));
  EXPECT_EQ(files()["DK02.txt"], source);
  fs::create_hard_link(work() / "DK02.txt", work() / "DK03.hMOR0000.trk");
  fs::rename(work() / "DK02.txt", work() / "DK03.txt");
  fs::remove(work() / "DK02.hMOR0000.trk");
  EXPECT_EQ(run("DK03.txt"), 1);
  EXPECT_EQ(files()["DK03.txt"], source);
}

TEST_F(EndToEndTest, ReportsOutputFailures) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK1.txt", source);
  fs::create_directories(work() / "DK1.hMOR0000.trk");
  EXPECT_EQ(run("DK1.txt"), 255);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotCreate, "DK1.hMOR0000.trk"));
  EXPECT_EQ(files()["DK1.txt"], source);
  if (!fs::exists("/dev/full")) return;
  fs::remove(work() / "DK1.hMOR0000.trk");
  fs::create_symlink("/dev/full", work() / "DK1.hMOR0000.trk");
  EXPECT_EQ(run("DK1.txt"), 255);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotWrite, "DK1.hMOR0000.trk"));
  EXPECT_EQ(files()["DK1.txt"], source);
}

// Returns true when every LF in `content` follows a CR and the content is
// empty or ends with an LF.
bool crLfLines(const std::string& content) {
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) return false;
  }
  return content.empty() || content.back() == '\n';
}

TEST_F(EndToEndTest, SurvivesBinaryGarbage) {
  std::mt19937 random(42);
  for (int round = 0; round < 3; ++round) {
    std::string garbage = header();
    for (int i = 0; i < 300000; ++i) {
      // Mostly bytes that matter to the scanner, so that the garbage holds
      // keywords and line ends too.
      static const char kBytes[] =
          "LabelData=(),\r\n\x1A\x00\x95\x5C"
          "0123456789.";
      char c = random() % 4 == 0 ? static_cast<char>(random())
                                 : kBytes[random() % (sizeof kBytes - 1)];
      if (c == '\x1A' && random() % 50 != 0) c = 'a';
      garbage += c;
    }
    garbage += round == 0 ? "Label=x\nData=1,2\n" : "";
    clearWork();
    put("GK.bin", garbage);
    EXPECT_EQ(run("GK.bin"), 0);
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got["GK.bin"], garbage);
    EXPECT_EQ(got.count("GK.hMOR0000.trk"), 1u);
    for (const auto& [name, content] : got) {
      if (name != "GK.bin") {
        EXPECT_TRUE(crLfLines(content)) << name;
      }
    }
  }
}

// A Windows build under wine sees names in its code page (932 on a Japanese
// system, 1252 on an English one), but wine keeps them on this side in
// UTF-8; TARVENIK2TRK_TEST_DISK_NAMES=utf-8 says so, and
// TARVENIK2TRK_TEST_CODE_PAGE which code page the program runs with. Names
// here use only the characters below.
const bool kUtf8DiskNames =
    environment("TARVENIK2TRK_TEST_DISK_NAMES", "") == "utf-8";
const std::string kCodePage = environment("TARVENIK2TRK_TEST_CODE_PAGE", "932");

// Returns the name under which the file typed as `typed` lies on disk.
std::string diskName(std::string typed) {
  if (!kUtf8DiskNames) return typed;
  const std::vector<std::pair<std::string, std::string>> characters =
      kCodePage == "1252"
          ? std::vector<std::pair<std::string, std::string>>{
                {"\xE9", "\xC3\xA9"},  // é
                {"\xFC", "\xC3\xBC"},  // ü
                {"\xFF", "\xC3\xBF"},  // ÿ
                {"\\", "/"},
            }
          : std::vector<std::pair<std::string, std::string>>{
                {"\x95\x5C", "\xE8\xA1\xA8"},  // 表
                {"\x83\x7C", "\xE3\x83\x9D"},  // ポ
                {"\x83\x5C", "\xE3\x82\xBD"},  // ソ
                {"\x83\x74", "\xE3\x83\x95"},  // フ
                {"\x83\x67", "\xE3\x83\x88"},  // ト
                {"\x92\x6E", "\xE5\x9C\xB0"},  // 地
                {"\x90\x7D", "\xE5\x9B\xB3"},  // 図
                {"\\", "/"},
            };
  std::string name;
  for (std::size_t i = 0; i < typed.size();) {
    bool replaced = false;
    for (const auto& [cp932, utf8] : characters) {
      if (typed.compare(i, cp932.size(), cp932) == 0) {
        name += utf8;
        i += cp932.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) name += typed[i++];
  }
  return name;
}

TEST_F(EndToEndTest, KeepsNulAndShiftJisBytes) {
  // 表 (0x95 0x5C) and ポ (0x83 0x7C) hold the bytes of "\\" and "|".
  const std::string name =
      "\x95\x5C\x83\x7C"
      "DK.txt";
  put(diskName(name), header() + "Label=a\0b\x95\x5C\n"s + "Data=(1\0,2)\n"s +
                          "Label=\x83\x7C\nData=3,4\n");
  ASSERT_EQ(run(" \t" + name + " \n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()[diskName("\x95\x5C\x83\x7C"
                             "DK.hMOR0000.trk")],
            track("a\0b\x95\x5C(1)"s, "T  N1\0   E2\r\n"s) +
                track("\x83\x7C(2)", "T  N3   E4\r\n"));

  // "表.DK.txt": the second byte of 表 is no separator, so the stem is 表,
  // and no layer code is in it.
  const std::string dotted = "\x95\x5C.DK.txt";
  put(diskName(dotted), header() + "Label=\nData=5,6\n");
  ASSERT_EQ(run(dotted), 0);
  EXPECT_EQ(files()[diskName("\x95\x5C.hMOR0000.trk")],
            track("\x95\x5C(1)", "T  N5   E6\r\n"));
}

// Each system's own path rules. On Windows "\\" separates folders too, "Z:"
// names a drive, a name in double quotes may hold blanks, and the lead
// bytes of the system's code page decide which "\\" bytes are separators;
// elsewhere all of these are bytes of a file name.
TEST_F(EndToEndTest, FollowsEachSystemsPathRules) {
  if (kWindowsProgram && kCodePage == "1252") {
    // é (0xE9) and ü (0xFC) are letters here, not the first halves of
    // double-byte characters: the "\\" after them separates.
    expectTrackFilesBesideTheSource({
        {diskName("TK\xE9\\DK0001.txt"), "TK\xE9\\DK0001.txt",
         diskName("TK\xE9\\DK0001.hMOR0000.trk"), "RoadNum"},
        {diskName("Caf\xE9\\XX0001.txt"), "Caf\xE9\\XX0001.txt",
         diskName("Caf\xE9\\XX0001.hMOR0000.trk"), "XX0001"},
        {diskName("v1.Caf\xE9\\DK0001.txt"), fullPath("v1.Caf\xE9\\DK0001.txt"),
         diskName("v1.Caf\xE9\\DK0001.hMOR0000.trk"), "RoadNum"},
        {diskName("\xFC\\a b\\SK1.txt"), "\"\xFC\\a b\\SK1.txt\"",
         diskName("\xFC\\a b\\SK1.hMOR0000.trk"), "WaterLineNum"},
    });
  } else if (kWindowsProgram) {
    // 表 (0x95 0x5C) and ソ (0x83 0x5C) end in the byte of "\\".
    expectTrackFilesBesideTheSource({
        {"sub/x.dir/DK1.txt", "sub\\x.dir\\DK1.txt",
         "sub/x.dir/DK1.hMOR0000.trk", "RoadNum"},
        {"DK2.txt", "Z:DK2.txt", "DK2.hMOR0000.trk", "RoadNum"},
        {diskName("\x95\x5C\\DK3.txt"), "\x95\x5C\\DK3.txt",
         diskName("\x95\x5C\\DK3.hMOR0000.trk"), "RoadNum"},
        {diskName("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.txt"),
         fullPath("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.txt"),
         diskName("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.hMOR0000.trk"),
         "RailNum"},
        {diskName("\x92\x6E\x90\x7D \x83\x5C\\KK5.txt"),
         " \"\x92\x6E\x90\x7D \x83\x5C\\KK5.txt\" tail",
         diskName("\x92\x6E\x90\x7D \x83\x5C\\KK5.hMOR0000.trk"), "RiverNum"},
    });
  } else {
    expectTrackFilesBesideTheSource({
        {"sub\\x.dir\\DK1.txt", "sub\\x.dir\\DK1.txt", "sub\\x.hMOR0000.trk",
         "sub\\x"},
        {"Z:DK2.txt", "Z:DK2.txt", "Z:DK2.hMOR0000.trk", "RoadNum"},
        {"\x95\x5C\\DK3.txt", "\x95\x5C\\DK3.txt", "\x95\x5C\\DK3.hMOR0000.trk",
         "RoadNum"},
        {"v1.x/TK4.txt", fullPath("v1.x/TK4.txt"), "v1.x/TK4.hMOR0000.trk",
         "RailNum"},
        // A double quote is a byte of a name like any other.
        {"\"KK5", "\"KK5 b.txt\"", "\"KK5.hMOR0000.trk", "RiverNum"},
    });
  }
}

TEST_F(EndToEndTest, KeepsAHugeLabelAndAHugeDataLine) {
  const std::string label(1 << 20, 'L');
  // One Data line of about 100 MB, written without holding it in memory.
  const long long points = 4'500'000;
  {
    std::ofstream out(work() / "SK.txt", std::ios::binary);
    out << header() << "Label=" << label << "\r\n"
        << "Data=";
    std::string chunk;
    for (long long i = 0; i < points; ++i) {
      chunk += "(35.123456,139.123456),";
      if (chunk.size() > (1 << 20)) {
        out << chunk;
        chunk.clear();
      }
    }
    out << chunk << "\r\n";
  }
  // Memory may grow with the longest line, never with the file: 512 MiB of
  // address space is room for a 100 MB line and little more. (A sanitized
  // build reserves far more address space, and so does wine.)
  const bool limitMemory = !kSanitized && kLauncher.empty();
  ASSERT_EQ(run("SK.txt", limitMemory ? "ulimit -v 524288 && " : ""), 0);
  const std::string out = readFile(work() / "SK.hMOR0000.trk");
  const std::string heading = track(label + "(1)", "");
  const std::string point = "T  N35.123456   E139.123456\r\n";
  ASSERT_EQ(out.size(), heading.size() + points * point.size());
  EXPECT_EQ(out.compare(0, heading.size(), heading), 0);
  EXPECT_EQ(out.compare(out.size() - point.size(), point.size(), point), 0);

  // With too little memory for that line the run ends with a message
  // (メモリが足りません), not a crash.
  if (limitMemory) {
    EXPECT_EQ(run("SK.txt", "ulimit -v 65536 && "), 1);
    EXPECT_EQ(output(), kBannerAndPrompt + message(kOutOfMemory, "SK.txt"));
  }
}

TEST_F(EndToEndTest, StopsBeforeItsSecondBlockFileWhenThatIsTheSource) {
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 1001; ++i) source += "Data=1,2\n";
  put("DK01.hMOR0001.trk", source);
  EXPECT_EQ(run("DK01.hMOR0001.trk"), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kIsSource, "DK01.hMOR0001.trk"));
  std::map<std::string, std::string> got = files();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(got["DK01.hMOR0001.trk"], source);
  std::string first;
  for (int i = 0; i < 1000; ++i) first += track("a(1)", "T  N1   E2\r\n");
  EXPECT_EQ(got["DK01.hMOR0000.trk"], first);
}

// A deliberately plain conversion, one std::string line at a time, written
// apart from the tool's code: for well-formed sources its files must match
// the tool's byte for byte.
std::map<std::string, std::string> referenceConversion(
    const std::string& source, const std::string& stem,
    const std::string& layerName) {
  std::map<std::string, std::string> files;
  std::istringstream in(source);
  std::string line, label, current;
  bool unlabelled = true;
  long long lineNumber = 0, labels = 0, tracks = 0;
  auto blockName = [&](long long block) {
    std::string number = std::to_string(block);
    while (number.size() < 4) number = "0" + number;
    return stem + ".hMOR" + number + ".trk";
  };
  current = blockName(0);
  files[current];
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (++lineNumber <= 25) continue;
    if (line.find("Label") != std::string::npos) {
      ++labels;
      std::size_t eq = line.find('=');
      label = eq == std::string::npos ? "" : line.substr(eq + 1);
      unlabelled = label.empty();
      if (eq != std::string::npos) line.erase(eq);
    }
    if (line.find("Data") == std::string::npos) continue;
    std::string& out = files[current];
    out += "\r\nH  " + (unlabelled ? layerName : label) + "(" +
           std::to_string(labels) + ")\r\n\r\nH  Latitude     Longitude\r\n";
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line.substr(5) + ",") {
      if (std::string("=(),").find(c) != std::string::npos) {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
      out += "T  N" + tokens[i] + "   E" + tokens[i + 1] + "\r\n";
    }
    if (++tracks % 1000 == 0) files[current = blockName(tracks / 1000)];
  }
  return files;
}

TEST_F(EndToEndTest, AGeneratedSourceMatchesAPlainLineByLineConversion) {
  for (bool crlf : {true, false}) {
    clearWork();
    SourceShape shape;
    shape.bytes = 6'000'000;
    shape.seed = crlf ? 7 : 8;
    shape.crlf = crlf;
    std::ostringstream source;
    generateSource(source, shape);
    put("RK.x.txt", source.str());
    ASSERT_EQ(run("RK.x.txt"), 0);
    std::map<std::string, std::string> expected =
        referenceConversion(source.str(), "RK", "RK");
    expected["RK.x.txt"] = source.str();
    ASSERT_GE(expected.size(), 5u);
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& [name, content] : expected) {
      EXPECT_TRUE(got[name] == content)
          << name << (crlf ? " (CR LF)" : " (LF)");
    }
  }
}

// Standard output closed from the start: every text is lost, and the
// conversion goes on to its end and its own exit status.
TEST_F(EndToEndTest, ConvertsWithStandardOutputClosed) {
  if (!kLauncher.empty()) GTEST_SKIP() << "for the POSIX console's writes";
  const std::string source = header() + "Label=a\nData=1,2,3\n";
  put("DK.txt", source);
  for (const auto& [typed, exitStatus] :
       {std::pair{"DK.txt\n", 0}, std::pair{"missing.txt\n", 1}}) {
    const std::string command = startCommand(typed) + " >&- 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exitStatus)
        << typed;
  }
  const std::map<std::string, std::string> expected = {
      {"DK.txt", source}, {"DK.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
  EXPECT_EQ(files(), expected);
}

// Writes to standard output that are interrupted (EINTR) or take a single
// byte lose nothing: each text goes on from where the last write stopped.
TEST_F(EndToEndTest, WritesEveryTextThroughShortAndInterruptedWrites) {
  if (!kLauncher.empty() || kSanitized) {
    GTEST_SKIP() << "preloads a library into the native program";
  }
  const std::string preload =
      "LD_PRELOAD=" + quoted(TARVENIK2TRK_SHORT_WRITES) + " ";
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  EXPECT_EQ(run("DK.txt\n", preload), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + "27" + kLoneLatitude);
  EXPECT_EQ(run("missing.txt\n", preload), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotOpen, "missing.txt"));
}

// A typed name longer than the memory left ends the run with the message
// for it (メモリが足りません) and the name as far as it was read. With too
// little memory left for the message as one text, it still comes out whole,
// in pieces.
TEST_F(EndToEndTest, ReportsANameLongerThanTheMemoryLeft) {
  if (kSanitized || !kLauncher.empty()) {
    GTEST_SKIP() << "limits the native program's memory";
  }
  // 104 MiB of address space: 80 MiB typed, of which the name takes in 60
  // MiB and then finds no room to double, and no room for a copy of it.
  EXPECT_EQ(run(std::string(80 << 20, 'a') + "\n", "ulimit -v 106496 && "), 1);
  const std::string start = kBannerAndPrompt + kOutOfMemory;
  ASSERT_GT(output().size(), start.size() + (1 << 20));
  EXPECT_EQ(output().compare(0, start.size(), start), 0);
  EXPECT_EQ(output().find_first_not_of('a', start.size()), output().size() - 3);
  EXPECT_EQ(output().substr(output().size() - 3), ")\r\n");
}

// The names given on the command line are converted one after another,
// each as if typed, without the banner, the prompt or a name read; each
// argument is one whole name, whatever it holds. A Windows program takes
// them from its Unicode command line, through no shell.
TEST_F(EndToEndTest, ConvertsEachNameGivenOnTheCommandLine) {
  std::vector<std::string> names = {"DK a b.txt", "DK R&D.txt",
                                    "DK a,b;c=d.txt", "DK ^%PATH%!x!.txt",
                                    "DK (1).txt", "-DK.txt"};
  if (!kWindowsProgram || kCodePage == "932") {
    names.push_back("\x92\x6E\x90\x7D DK.txt");  // 地図
  }
  if (!kWindowsProgram || kCodePage == "1252") {
    names.push_back("Caf\xE9 DK.txt");
  }
  std::vector<std::string> arguments;
  for (const std::string& name : names) {
    put(diskName(name), header() + "Label=\nData=1,2\n");
    arguments.push_back(diskName(name));
  }
  ASSERT_EQ(runWith(arguments), 0);
  EXPECT_EQ(output(), "");
  for (const std::string& name : names) {
    const std::string trackFile =
        diskName(name.substr(0, name.size() - 4) + ".hMOR0000.trk");
    EXPECT_EQ(files()[trackFile], track("RoadNum(1)", "T  N1   E2\r\n"))
        << trackFile;
  }
  EXPECT_EQ(files().size(), 2 * names.size());
}

// A folder stands for every .txt file directly in it, of any case; one
// without any is told, and the run ends with 1.
TEST_F(EndToEndTest, ConvertsEveryTextFileOfAFolderGiven) {
  const std::string source = header() + "Label=\nData=1,2\n";
  for (const char* folder : {"data one", "data one/"}) {
    clearWork();
    for (const char* name : {"data one/DK1.txt", "data one/DK2.TXT",
                             "data one/DK3.csv", "data one/sub.txt/DK4.txt"}) {
      put(name, source);
    }
    ASSERT_EQ(runWith({folder}), 0) << folder;
    EXPECT_EQ(output(), "") << folder;
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got.size(), 6u) << folder;
    for (const char* made : {"data one/DK1.hMOR0000.trk",
                             "data one/DK2.hMOR0000.trk"}) {
      EXPECT_EQ(got[made], track("RoadNum(1)", "T  N1   E2\r\n")) << made;
    }
  }
  put("csv only/DK3.csv", source);
  EXPECT_EQ(runWith({"csv only", "data one/DK1.txt"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "csv only"));
  fs::create_directories(work() / "empty");
  EXPECT_EQ(runWith({"empty"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "empty"));
}

// No source's track files replace another source, or the track files of
// another source of the run: two sources of one stem in one folder (in any
// case where the system ignores it), a source given with a block file of
// another. The later source is not converted, and the earlier one's files
// stay as they were written.
TEST_F(EndToEndTest, NeverLetsOneSourceReplaceAnother) {
  std::string big = header() + "Label=b\n";
  for (int i = 0; i < 1500; ++i) big += "Data=3,4\n";
  std::string first1000;
  for (int i = 0; i < 1000; ++i) first1000 += track("b(1)", "T  N3   E4\r\n");
  const std::string small = header() + "Label=a\nData=1,2\n";
  const std::string separator = kWindowsProgram ? "\\" : "/";

  put("f/DK.txt", big);
  put("f/DK.v2.txt", small);
  EXPECT_EQ(runWith({"f"}), 1);
  EXPECT_EQ(output(), sameTrackFiles("f" + separator + "DK.v2.txt",
                                     "f" + separator + "DK.txt"));
  EXPECT_EQ(files()["f/DK.hMOR0000.trk"], first1000);
  EXPECT_EQ(files().size(), 4u);

  // One stem in two cases: two files on Linux; on Windows two names whose
  // block files are one file.
  clearWork();
  const std::string earlier = kWindowsProgram ? "DK.txt" : "DK.TXT";
  const std::string later = kWindowsProgram ? "dk.v2.txt" : "DK.txt";
  put(earlier, big);
  put(later, small);
  EXPECT_EQ(runWith({earlier, later}), 1);
  EXPECT_EQ(output(), sameTrackFiles(later, earlier));
  EXPECT_EQ(files()["DK.hMOR0000.trk"], first1000);
  EXPECT_EQ(files().size(), 4u);

  // A block file given as a source stays byte for byte as it was.
  for (const char* given : {"DK.hMOR0001.trk", "dk.hMOR0001.trk"}) {
    if (given[0] == 'd' && !kWindowsProgram) continue;
    clearWork();
    put("DK.txt", big);
    put(given, "given");
    EXPECT_EQ(runWith({"DK.txt", given}), 1) << given;
    EXPECT_EQ(output(), message(kIsSource, "DK.hMOR0001.trk") +
                            sameTrackFiles(given, "DK.txt"))
        << given;
    EXPECT_EQ(files()[given], "given") << given;
    EXPECT_EQ(files()["DK.hMOR0000.trk"], first1000) << given;
  }
}

// A source given twice, by any name (a folder and a file in it, "./", a
// hard link), converts once: its warning is told once.
TEST_F(EndToEndTest, ConvertsASourceGivenTwiceOnce) {
  put("f/DK.txt", header() + "Label=a\nData=1,2,3\n");
  fs::create_hard_link(work() / "f" / "DK.txt", work() / "f" / "link.txt");
  const std::string dot = kWindowsProgram ? ".\\" : "./";
  EXPECT_EQ(runWith({"f/DK.txt", "f", dot + "f/DK.txt", "f/link.txt"}), 0);
  EXPECT_EQ(output(), "f/DK.txt: 27" + kLoneLatitude);
  EXPECT_EQ(files().size(), 3u);
}

// A failure is told, and the run goes on with the next name; the exit
// status is the most serious failure's: an output failure over one with a
// source.
TEST_F(EndToEndTest, GoesOnAfterAFailureAndEndsWithTheMostSerious) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string converted = track("a(1)", "T  N1   E2\r\n");
  put("DK1.txt", source);
  put("DK2.txt", source);
  put("bad/DK3.txt", source);
  fs::create_directories(work() / "bad" / "DK3.hMOR0000.trk");
  EXPECT_EQ(runWith({"DK1.txt", "missing.txt", "DK2.txt"}), 1);
  EXPECT_EQ(output(), message(kCannotOpen, "missing.txt"));
  EXPECT_EQ(files()["DK1.hMOR0000.trk"], converted);
  EXPECT_EQ(files()["DK2.hMOR0000.trk"], converted);
  fs::remove(work() / "DK1.hMOR0000.trk");
  fs::remove(work() / "DK2.hMOR0000.trk");
  EXPECT_EQ(runWith({"DK1.txt", "bad/DK3.txt", "missing.txt", "DK2.txt"}),
            255);
  EXPECT_EQ(output(), message(kCannotCreate, "bad/DK3.hMOR0000.trk") +
                          message(kCannotOpen, "missing.txt"));
  EXPECT_EQ(files()["DK1.hMOR0000.trk"], converted);
  EXPECT_EQ(files()["DK2.hMOR0000.trk"], converted);
}

// A name given is used exactly as it is, whatever its characters and the
// code page: Łódź.txt converts itself, and never opens or writes a
// look-alike (Lódz, Lodz). A name that even Unicode cannot carry (a lone
// surrogate on a Windows command line) is refused, and names no file.
TEST_F(EndToEndTest, ConvertsAGivenNameAsItIsNeverALookAlike) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Łódź
  for (const char* lookAlike : {"L\xC3\xB3" "dz.txt", "Lodz.txt"}) {
    put(lookAlike, source);
  }
  put(lodz + ".txt", source);
  put("DK1.txt", source);
  std::map<std::string, std::string> expected = files();
  EXPECT_EQ(runWith({lodz + ".txt"}), 0);
  EXPECT_EQ(output(), "");
  expected[lodz + ".hMOR0000.trk"] = track("a(1)", "T  N1   E2\r\n");
  EXPECT_EQ(files(), expected);
  if (!kWindowsProgram || kStarter.empty()) return;
  // "\xED\xA0\x80" spells the lone surrogate U+D800 for the starter.
  EXPECT_EQ(runWithCommandLine("tarvenik2trk.exe \xED\xA0\x80" ".txt DK1.txt"),
            1);
  EXPECT_EQ(output(), message(kCannotOpen, "?.txt"));
  expected["DK1.hMOR0000.trk"] = track("a(1)", "T  N1   E2\r\n");
  EXPECT_EQ(files(), expected);
}

// A name in characters beyond the ANSI code page, one that Windows holds.
struct ForeignName {
  std::string name;     // as the disk has it: UTF-8
  std::string written;  // as a pipe is given it: in the ANSI code page
  std::string layer;    // the layer name in its track heading
};

// Returns names that the ANSI code page of the program under test cannot
// hold, under a folder whose name it cannot hold either: on 1252 Japanese
// ones and a character outside the BMP; on 932 (and elsewhere) European
// ones, Korean and a kanji outside the BMP. A stem without a layer code is
// the layer name, in the ANSI code page too.
std::vector<ForeignName> foreignNames() {
  if (kWindowsProgram && kCodePage == "1252") {
    return {
        {"\xE6\x9D\xB1\xE4\xBA\xAC \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF",
         "?? ???", ""},  // 東京 データ
        {"\xE5\x9C\xB0\xE5\x9B\xB3.txt", "??.txt", "??"},  // 地図
        {"\xF0\x9F\x93\x8D.txt", "?.txt", "?"},            // 📍
        {"GK\xE5\x9C\xB0\xE5\x9B\xB3.txt", "GK??.txt", "GyouseiKai"},
    };
  }
  const bool ansi = kWindowsProgram;  // else the bytes are the name
  return {
      {"\xC3\x86r\xC3\xB8", ansi ? "?r?" : "\xC3\x86r\xC3\xB8", ""},  // Ærø
      {"Caf\xC3\xA9.txt", ansi ? "Caf?.txt" : "Caf\xC3\xA9.txt",
       ansi ? "Caf?" : "Caf\xC3\xA9"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA.txt", ansi ? "??d?.txt" : "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt",
       ansi ? "??d?" : "\xC5\x81\xC3\xB3" "d\xC5\xBA"},  // Łódź
      {"\xED\x95\x9C\xEA\xB5\xAD.txt", ansi ? "??.txt" : "\xED\x95\x9C\xEA\xB5\xAD.txt",
       ansi ? "??" : "\xED\x95\x9C\xEA\xB5\xAD"},  // 한국
      // 𠮷野家: 野家 are characters of 932.
      {"\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.txt",
       ansi ? "?\x96\xEC\x89\xC6.txt" : "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.txt",
       ansi ? "?\x96\xEC\x89\xC6" : "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6"},
      {"DK\xED\x95\x9C\xEA\xB5\xAD.txt", ansi ? "DK??.txt" : "DK\xED\x95\x9C\xEA\xB5\xAD.txt",
       "RoadNum"},
  };
}

// Every name that Windows holds converts, on every code page: given, in a
// folder given, by a pattern and dropped. Its block files are named with
// the same characters, beside it. A message names it to a pipe in the
// ANSI code page, with "?" for each character that the code page cannot
// hold (and on Linux as the bytes it is).
TEST_F(EndToEndTest, ConvertsNamesBeyondTheCodePage) {
  const std::vector<ForeignName> names = foreignNames();
  const ForeignName& folder = names[0];
  const std::string source = header() + "Label=\nData=1,2\n";
  std::vector<std::string> sources;
  std::map<std::string, std::string> converted;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string& name = names[i].name;
    sources.push_back(folder.name + "/" + name);
    converted[sources.back()] = source;
    converted[folder.name + "/" + name.substr(0, name.size() - 4) +
              ".hMOR0000.trk"] =
        track(names[i].layer + "(1)", "T  N1   E2\r\n");
  }
  auto convertsWith = [&](const std::vector<std::string>& arguments,
                          const std::string& how) {
    clearWork();
    for (const std::string& name : sources) put(name, source);
    const int status = how == "dropped"
                           ? runWithCommandLine(droppedCommandLine(arguments))
                           : runWith(arguments);
    EXPECT_EQ(status, 0) << how;
    EXPECT_EQ(output(), "") << how;
    std::map<std::string, std::string> made = files();
    made.erase("tarvenik2trk.exe");
    EXPECT_EQ(made, converted) << how;
  };
  convertsWith(sources, "given");
  convertsWith({folder.name}, "in a folder");
  if (kWindowsProgram) {
    convertsWith({folder.name + "\\*.txt"}, "by a pattern");
    if (!kStarter.empty()) convertsWith(sources, "dropped");
  }

  // Missing, each is named in a message.
  std::vector<std::string> missing;
  std::string messages;
  for (const ForeignName& name : names) {
    missing.push_back(folder.name + "/" + name.name);
    messages += message(kCannotOpen, folder.written + "/" + name.written);
  }
  clearWork();
  EXPECT_EQ(runWith(missing), 1);
  EXPECT_EQ(output(), messages);
}

// A source and its block files in a folder whose full path is longer than
// MAX_PATH (260 characters) convert: a Windows program hands the system
// extended-length paths ("\\?\"), given, typed, in a folder, by a pattern
// and dropped. (wine takes long paths either way; the unit tests show the
// prefix.) A name ending in dots or blanks means there what it means at a
// short path: on Windows the name without them.
TEST_F(EndToEndTest, ConvertsInAFolderWithALongPath) {
  const std::string sep = kWindowsProgram ? "\\" : "/";
  const std::string deep = std::string(100, 'a') + "/" +
                           std::string(100, 'b') + "/" + std::string(60, 'c');
  std::string typed = deep;
  std::replace(typed.begin(), typed.end(), '/', sep[0]);
  ASSERT_GT(fullPath(typed).size(), 260u);
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string converted = track("a(1)", "T  N1   E2\r\n");
  struct Case {
    std::vector<std::string> given;  // empty: typed
    std::string how;
  };
  const std::vector<Case> cases = {
      {{typed + sep + "DK1.txt"}, "given"},
      {{}, "typed"},
      {{typed}, "in a folder"},
      {{fullPath(typed + sep + "x" + sep + ".." + sep + "DK1.txt")}, "full path, with .."},
      {{typed + sep + "DK?.txt"}, "by a pattern"},
      {{"Z:" + typed + sep + "DK1.txt"}, "drive-relative"},
      {{deep + "/DK1.txt"}, "dropped"},
      {{typed + sep + "DK1.txt. ."}, "trailing dots and blanks"},
      {{"DK1.txt. ."}, "trailing dots and blanks, short"},
  };
  for (const Case& c : cases) {
    const bool windowsOnly = c.how == "by a pattern" || c.how == "dropped" ||
                             c.how == "drive-relative" ||
                             c.how.starts_with("trailing");
    if (!kWindowsProgram && windowsOnly) continue;
    if (c.how == "dropped" && kStarter.empty()) continue;
    clearWork();
    put(deep + "/DK1.txt", source);
    put("DK1.txt", source);
    fs::create_directories(work() / deep / "x");
    const int status =
        c.how == "typed"     ? run(typed + sep + "DK1.txt\n")
        : c.how == "dropped" ? runWithCommandLine(droppedCommandLine(c.given))
                             : runWith(c.given);
    EXPECT_EQ(status, 0) << c.how;
    EXPECT_EQ(output(), c.how == "typed" ? kBannerAndPrompt : "") << c.how;
    const std::string made = c.how.ends_with("short") ? "" : deep + "/";
    EXPECT_EQ(files()[made + "DK1.hMOR0000.trk"], converted) << c.how;
    EXPECT_EQ(files().count("DK1.hMOR0000.trk") + files().count(deep + "/DK1.hMOR0000.trk"), 1u) << c.how;
  }
}

// A Windows program expands "*" and "?" itself, as cmd leaves them to it:
// to the long names that match (a.txt_old is no .txt, whatever its short
// name), or to "cannot open" when none does. Elsewhere the shell expands
// them, and to the program they are bytes of a name.
TEST_F(EndToEndTest, ExpandsPatternsOnWindowsOnly) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  for (const char* name : {"DK1.txt", "DK2.txt", "DK9.txt_old"}) {
    put(name, source);
  }
  if (!kWindowsProgram) {
    EXPECT_EQ(runWith({"DK?.txt"}), 1);
    EXPECT_EQ(output(), message(kCannotOpen, "DK?.txt"));
    EXPECT_EQ(files().size(), 3u);
    return;
  }
  EXPECT_EQ(runWith({"DK?.txt"}), 0);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(files().size(), 5u);
  clearWork();
  for (const char* name : {"DK1.txt", "DK9.txt_old"}) put(name, source);
  EXPECT_EQ(runWith({"*.txt", "none*.txt"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "none*.txt"));
  const std::map<std::string, std::string> expected = {
      {"DK1.txt", source},
      {"DK9.txt_old", source},
      {"DK1.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
  EXPECT_EQ(files(), expected);
  // A pattern matches in any case, gives its matches in name order, and
  // after a drive letter alone stands for that drive's current folder.
  clearWork();
  // ("_" comes before the letters, as it does before a to z.)
  for (const char* name : {"DKb.txt", "DKa.TXT", "DKC.txt", "DK_.txt"}) {
    put(name, header() + "Label=a\nData=1,2,3\n");
  }
  EXPECT_EQ(runWith({"Z:dk?.txt"}), 0);
  EXPECT_EQ(output(), "Z:DK_.txt: 27" + kLoneLatitude + "Z:DKa.TXT: 27" +
                          kLoneLatitude + "Z:DKb.txt: 27" + kLoneLatitude +
                          "Z:DKC.txt: 27" + kLoneLatitude);
  EXPECT_EQ(files().size(), 8u);
  // "*.*" takes every file, one without a "." too, as "dir *.*" lists them.
  clearWork();
  for (const char* name : {"DK1.txt", "DK5"}) put(name, source);
  EXPECT_EQ(runWith({"*.*"}), 0);
  EXPECT_EQ(files().size(), 4u);
  EXPECT_EQ(files()["DK5.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// --help and --version write their texts and convert nothing; "--" ends
// them, so that a file named "--help" can be converted. On Windows "/?"
// asks for the usage too.
TEST_F(EndToEndTest, FollowsTheConventionsOfCommandLineTools) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("--help", source);
  // Lines end as the system's text files do.
  const std::string lineEnd = kWindowsProgram ? "\r\n" : "\n";
  for (const char* option : {"--help", "--version", "/?"}) {
    const int status = runWith({option});
    EXPECT_EQ(files().size(), 1u) << option;
    if (option[0] == '/' && !kWindowsProgram) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output(), message(kCannotOpen, option));
    } else if (option[2] == 'v') {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(output(), "tarvenik2trk " TARVENIK2TRK_VERSION + lineEnd);
    } else {
      EXPECT_EQ(status, 0) << option;
      EXPECT_EQ(output(), usage(lineEnd)) << option;
    }
  }
  EXPECT_EQ(runWith({"--", "--help"}), 0);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(files()["--help.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  // A text that cannot be written (a full disk, a closed output) fails.
  if (kWindowsProgram || !fs::exists("/dev/full")) return;
  for (const char* option : {"--help", "--version"}) {
    for (const char* output : {">/dev/full", ">&-"}) {
      EXPECT_NE(runCommand(startCommand("", "", {option}) + " " + output +
                           "; exit $?"),
                0)
          << option << " " << output;
    }
  }
}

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

// Each block file is closed before the next is created: a source of 40
// of them converts with 16 file descriptors.
TEST_F(EndToEndTest, ConvertsManyBlockFilesWithFewFileDescriptors) {
  if (!kLauncher.empty()) GTEST_SKIP() << "limits the native program";
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 39001; ++i) source += "Data=1,2\n";
  put("DK.txt", source);
  ASSERT_EQ(run("DK.txt", "ulimit -n 16 && "), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  std::map<std::string, std::string> got = files();
  EXPECT_EQ(got.size(), 41u);
  EXPECT_EQ(got["DK.hMOR0039.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// Block files that an earlier, longer conversion of the source left past
// the last one this run wrote stay, with a warning naming the first.
TEST_F(EndToEndTest, WarnsOfBlockFilesLeftByALongerEarlierRun) {
  std::string longer = header() + "Label=a\n";
  for (int i = 0; i < 1500; ++i) longer += "Data=1,2\n";
  put("DK.txt", longer);
  ASSERT_EQ(run("DK.txt"), 0);
  const std::string second = files()["DK.hMOR0001.trk"];
  put("DK.txt", header() + "Label=b\nData=3,4\n");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kRemains, "DK.hMOR0001.trk"));
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("b(1)", "T  N3   E4\r\n"));
  EXPECT_EQ(files()["DK.hMOR0001.trk"], second);
  // Named on the command line, the same.
  EXPECT_EQ(runWith({"DK.txt"}), 0);
  EXPECT_EQ(output(), message(kRemains, "DK.hMOR0001.trk"));
}

// At a terminal the texts are shown in its own characters: UTF-8 for a
// UTF-8 locale, also one that is named but not installed (as ja_JP.UTF-8
// often is on servers and in containers); the Shift_JIS bytes themselves
// for the C locale. The typed name is shown as typed.
TEST_F(EndToEndTest, ShowsItsTextsInTheTerminalsCharacters) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  const std::string bannerUtf8 =
      "tarvenik\xE3\x81\xA7\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\x97\xE3\x81\x9F"
      "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8B\xE3\x82"
      "\x89trk\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x82\x92\xE4\xBD\x9C"
      "\xE6\x88\x90\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\r\nInput file >>";
  const std::string cannotOpenUtf8 =  // ファイルが開けません(
      "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE9\x96"
      "\x8B\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93(";
  // 地図.txt, whose bytes would read as Shift_JIS too (as 蝨ｰ蝗ｳ.txt).
  const std::string name = "\xE5\x9C\xB0\xE5\x9B\xB3.txt";
  struct Case {
    std::vector<std::string> environment;
    std::string shown;
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, bannerUtf8 + message(cannotOpenUtf8, name)},
      // A locale installed nowhere. (LOCPATH would do as well, but the C
      // library's newlocale leaks a little memory with it, which
      // LeakSanitizer reports.)
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8"},
       bannerUtf8 + message(cannotOpenUtf8, name)},
      {{"LC_ALL=C"}, kBannerAndPrompt + message(kCannotOpen, name)},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.environment);
    TerminalRun terminal(work(), c.environment, {});
    ASSERT_TRUE(terminal.started());
    terminal.readUntil("Input file >>");
    EXPECT_TRUE(terminal.type(name + "\n"));
    EXPECT_EQ(terminal.finish(), 1) << what;
    EXPECT_EQ(terminal.shown(), c.shown) << what;
  }
}

// Unattended runs and what the console shows or loses.

// Started with standard input and output closed (as cron or a service may
// start it), nothing goes into a track file: the source and the block file
// do not take their descriptors, and the warning is lost.
TEST_F(EndToEndTest, WritesNoTextIntoATrackFileWithTheStandardStreamsClosed) {
  if (!kLauncher.empty()) GTEST_SKIP() << "POSIX descriptors";
  const std::string source = header() + "Label=a\nData=1,2,3\n";
  put("DK.txt", source);
  for (const char* closing : {"<&- >&-", "<&- >&- 2>&-", ">&- 2>&-"}) {
    clearWork();
    put("DK.txt", source);
    const std::string command = "cd " + quoted(work().string()) + " && " +
                                quoted(kProgram) + " DK.txt " + closing;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << closing;
    const std::map<std::string, std::string> expected = {
        {"DK.txt", source},
        {"DK.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
    EXPECT_EQ(files(), expected) << closing;
  }
}

// A piped name holding the byte 0xFF (ÿ on code page 1252) is that name,
// not the end of the input.
TEST_F(EndToEndTest, ReadsAPipedNameHoldingByte0xFF) {
  if (kWindowsProgram && kCodePage != "1252") {
    GTEST_SKIP() << "0xFF is no character of code page " << kCodePage;
  }
  put(diskName("DK\xFF.txt"), header() + "Label=a\nData=1,2\n");
  ASSERT_EQ(run("DK\xFF.txt\n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()[diskName("DK\xFF.hMOR0000.trk")],
            track("a(1)", "T  N1   E2\r\n"));
}

// Each source is closed after its conversion: 60 of them convert with 20
// file descriptors.
TEST_F(EndToEndTest, ConvertsManySourcesWithFewFileDescriptors) {
  if (!kLauncher.empty()) GTEST_SKIP() << "limits the native program";
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back("DK" + std::to_string(i) + ".txt");
    put(names.back(), header() + "Label=a\nData=1,2\n");
  }
  EXPECT_EQ(runCommand(startCommand("", "ulimit -n 20 && ", names)), 0);
  EXPECT_EQ(output(), "");
  std::map<std::string, std::string> got = files();
  EXPECT_EQ(got.size(), 120u);
  for (int i = 0; i < 60; ++i) {
    const std::string made = "DK" + std::to_string(i) + ".hMOR0000.trk";
    EXPECT_EQ(got[made], track("a(1)", "T  N1   E2\r\n")) << made;
  }
}

// Writes to standard output that take nothing, at once or just after an
// interrupted one, end neither in a hang nor halfway: the texts are lost,
// and the conversion goes on to its end.
TEST_F(EndToEndTest, EndsWhenWritesToStandardOutputTakeNothing) {
  if (!kLauncher.empty() || kSanitized) {
    GTEST_SKIP() << "preloads a library into the native program";
  }
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  for (const char* mode : {"zero", "eintr-zero"}) {
    const std::string prefix =
        "LD_PRELOAD=" + quoted(TARVENIK2TRK_SHORT_WRITES) +
        " TARVENIK2TRK_SHORT_WRITES_MODE=" + mode + " timeout 30 ";
    EXPECT_EQ(run("DK.txt\n", prefix), 0) << mode;  // 124 when it hung
    EXPECT_EQ(output(), "") << mode;
    EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"))
        << mode;
  }
}

// At a terminal, the control characters of a name are shown as "<1B>" and
// the like, never sent to it: a name cannot retitle or clear the terminal.
// On a UTF-8 terminal the C1 controls too (U+009B, the one-byte CSI). A
// pipe gets the exact bytes.
TEST_F(EndToEndTest, ShowsTheControlCharactersOfANameAtATerminal) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  const std::string name = "x\x1B]0;owned\a\x1B[2J\xC2\x9B" "2J\x7F.txt";
  put("f/" + name, header() + "Label=a\nData=1,2,3\n");
  const std::string cases[][2] = {
      {"LC_ALL=C.UTF-8", "x<1B>]0;owned<07><1B>[2J<C2><9B>2J<7F>.txt"},
      {"LC_ALL=C", "x<1B>]0;owned<07><1B>[2J\xC2\x9B" "2J<7F>.txt"},
  };
  for (const auto& [setting, shown] : cases) {
    TerminalRun terminal(work(), {setting}, {"f"});
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.finish(), 0) << setting;
    const std::string prefix = "f/" + shown + ": 27";
    EXPECT_EQ(terminal.shown().compare(0, prefix.size(), prefix), 0)
        << setting << ": " << testing::PrintToString(terminal.shown());
  }
  ASSERT_EQ(runWith({"f"}), 0);
  EXPECT_EQ(output(), "f/" + name + ": 27" + kLoneLatitude);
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
  fs::copy_file(kProgram, work() / "tarvenik2trk.exe");
  for (const auto& [names, exitStatus] :
       {std::pair{" DK.txt", 0}, std::pair{" missing.txt", 1}}) {
    writeFile(dir() / "command-line",
              "\"" + fullPath("tarvenik2trk.exe") + "\"" + names);
    const std::string command =
        "cd " + quoted(work().string()) + " && timeout 60 " + kLauncher + " " +
        quoted(starter) + " --no-window " +
        quoted((dir() / "command-line").string()) + " < /dev/null";
    EXPECT_EQ(runCommand(command), exitStatus) << names;  // 124: it waited
  }
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

}  // namespace
