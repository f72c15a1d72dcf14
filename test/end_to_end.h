// What the end-to-end tests share: the program under test and how to start
// it, and a fixture that runs it the way a person does, in a fresh
// directory: a source's name typed or piped at the prompt, or names given
// on the command line (as a shell, cmd or Explorer gives them), comparing
// the exit status, every byte written to standard output and every file
// left behind. The same tests run the Windows program under wine (see
// test/wine_tests.sh); the end_to_end_*_test.cc files hold them by theme.
#ifndef TARVENIK2TRK_TEST_END_TO_END_H_
#define TARVENIK2TRK_TEST_END_TO_END_H_

#include <cctype>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/stat.h>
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
#include <utility>
#include <vector>

#include "testutil.h"

namespace end_to_end {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testutil;

/// Returns the environment variable `name`, or `fallback` when it is unset
/// or empty.
inline std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The program under test, and what to start it with (empty: nothing).
inline const std::string kProgram =
    environment("TARVENIK2TRK_TEST_PROGRAM", TARVENIK2TRK_PROGRAM);
inline const std::string kLauncher =
    environment("TARVENIK2TRK_TEST_LAUNCHER", "");
inline const bool kWindowsProgram =
    kProgram.size() >= 4 && kProgram.substr(kProgram.size() - 4) == ".exe";
// What starts the Windows program with a command line of its own, as
// Explorer does for a drop (empty: nothing).
inline const std::string kStarter =
    environment("TARVENIK2TRK_TEST_STARTER", "");

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// Returns the bytes of the file `path`; empty when it cannot be read.
inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

/// Makes `path` hold `content` (a failure shows in what the test reads).
inline void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

/// Returns `text` quoted for the shell, whatever bytes it holds.
inline std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? "'\\''"s : std::string(1, c);
  return q + "'";
}

// Returns true for a name of the program's own while it writes: a block
// file's temporary name (".~" and two digits in place of ".trk") or a lock
// file (".hMOR.lock").
inline bool isOwnWorkingName(const std::string& name) {
  const std::size_t n = name.size();
  const bool temporary = n >= 4 && name.compare(n - 4, 2, ".~") == 0 &&
                         std::isdigit(static_cast<unsigned char>(name[n - 2])) &&
                         std::isdigit(static_cast<unsigned char>(name[n - 1]));
  return temporary || name.ends_with(".hMOR.lock");
}

// The console texts as the program's output starts: the banner and the
// prompt.
inline const std::string kBannerAndPrompt = kBanner + kPrompt;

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

// One wineserver for every run of a Windows program under wine. Debian's
// wineserver wrapper starts it with -p0: it shuts down as soon as its last
// program has ended, and exits 4 seconds later even when the next run has
// reached it meanwhile, which takes that run down (status 1 with nothing
// written, or the starter's CreateProcessW failing after its program ran).
// A program held running by the holder (TARVENIK2TRK_TEST_HOLDER) for the
// whole test program keeps that server; with a persistent one
// (wineserver -p, as test/wine_tests.sh starts) it changes nothing.
class WineServerKeeper : public testing::Environment {
 public:
  void SetUp() override {
    const std::string holder = environment("TARVENIK2TRK_TEST_HOLDER", "");
    if (!kWindowsProgram || kLauncher.empty() || holder.empty()) return;
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("tarvenik2trk-wineserver-" + std::to_string(random()));
    fs::create_directories(dir_);
    writeFile(dir_ / "held", "");
    const std::string command =
        "cd " + quoted(dir_.string()) + " && exec " + kLauncher + " " +
        quoted(holder) + " held ready stop </dev/null >/dev/null 2>&1";
    child_ = fork();
    if (child_ == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The first program under wine may have to make the prefix first.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (child_ > 0 && !fs::exists(dir_ / "ready") &&
           waitpid(child_, nullptr, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(10000);
    }
    ASSERT_TRUE(fs::exists(dir_ / "ready"))
        << "the holder did not start under wine: " << command;
  }

  void TearDown() override {
    if (child_ <= 0) return;
    writeFile(dir_ / "stop", "");
    waitpid(child_, nullptr, 0);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  pid_t child_ = -1;
};
inline testing::Environment* const kWineServerKeeper =
    testing::AddGlobalTestEnvironment(new WineServerKeeper);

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

// A Windows build under wine sees names in its code page (932 on a Japanese
// system, 1252 on an English one), but wine keeps them on this side in
// UTF-8; TARVENIK2TRK_TEST_DISK_NAMES=utf-8 says so, and
// TARVENIK2TRK_TEST_CODE_PAGE which code page the program runs with. Names
// here use only the characters below.
inline const bool kUtf8DiskNames =
    environment("TARVENIK2TRK_TEST_DISK_NAMES", "") == "utf-8";
inline const std::string kCodePage =
    environment("TARVENIK2TRK_TEST_CODE_PAGE", "932");

// Returns the name under which the file typed as `typed` lies on disk.
inline std::string diskName(std::string typed) {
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

}  // namespace end_to_end

#endif  // TARVENIK2TRK_TEST_END_TO_END_H_
