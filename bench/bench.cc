// Measures tarvenik2trk against the I/O floors and a plain stdio version of
// the same conversion, as whole processes, alternating and repeated, and
// prints the medians, the ratios and the tool's peak resident memory.
//
//   tarvenik2trk_bench [--mb N] [--seed N] [--decimals N] [--runs N]
//                      [--dir DIR] [--lf] [--callgrind]
//
// The source is generated in a fresh directory under DIR (default /dev/shm,
// so that the disk's writeback does not blur the comparison) and the
// programs write their files there too. Besides the floor that leaves its
// files to the system's cache, two floors wait for the disk as a durable
// writer must: one fsyncs each file before writing the next, the other
// writes all files, then fsyncs each and the folder. In a disk-backed DIR
// they tell what waiting for the disk costs; in /dev/shm (tmpfs) fsync costs
// almost nothing. With --callgrind it also counts the
// tool's instructions per source byte under valgrind --tool=callgrind:
// unlike the times, the count is the same from run to run. The tool takes
// its AVX2 path where the processor has it; a build with
// TARVENIK2TRK_PORTABLE measures the other.
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "source_generator.h"

namespace fs = std::filesystem;

namespace {

struct Measurement {
  double seconds;
  long peakKiB;
  int status;
};

// Runs `argv` in `dir` with `input` on standard input and its output
// discarded; returns the wall time, the peak resident memory and the status.
Measurement runProcess(const std::vector<std::string>& argv,
                       const fs::path& dir, const std::string& input) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[0], 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[0]);
  if (write(pipeFds[1], input.data(), input.size()) < 0) std::exit(1);
  close(pipeFds[1]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Removes the files a run wrote, then waits until the disk holds what every
// run wrote or removed: the next program measured then finds no writeback
// of another's pending (on ext4, a commit that discards freed blocks).
void removeOutputs(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".trk" || ext == ".out") fs::remove(entry.path());
  }
  ::sync();
}

// Returns an FNV-1a hash of a file's bytes: the bench keeps no copy of the
// output, so that its own memory does not count in the children's peak.
std::uint64_t hashFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = 1469598103934665603ull;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash = (hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
    }
  }
  return hash;
}

// Returns a mount point field of /proc/self/mounts with its octal escapes
// (\040 for a space) undone.
std::string unescapeMountPoint(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// Returns the type of the file system that holds `dir` (as df -T names it),
// "unknown" where /proc/self/mounts does not tell.
std::string fileSystemType(const fs::path& dir) {
  const fs::path real = fs::canonical(dir);
  std::string type = "unknown";
  std::size_t longest = 0;
  std::ifstream mounts("/proc/self/mounts");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string device, escaped, mountType;
    if (!(fields >> device >> escaped >> mountType)) continue;
    const std::string point = unescapeMountPoint(escaped);
    const fs::path inside = real.lexically_relative(point);
    // The last of equal mount points is the one on top.
    if (!inside.empty() && *inside.begin() != ".." && point.size() >= longest) {
      longest = point.size();
      type = mountType;
    }
  }
  return type;
}

std::string machine() {
  struct utsname u {};
  uname(&u);
  std::string cpu = "unknown processor";
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  return std::string(u.sysname) + " " + u.release + " " + u.machine + ", " +
         cpu + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

}  // namespace

int main(int argc, char** argv) {
  SourceShape shape;
  int runs = 5;
  bool callgrind = false;
  fs::path base;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--mb")
      shape.bytes = std::stoull(value()) * 1000 * 1000;
    else if (arg == "--seed")
      shape.seed = std::stoull(value());
    else if (arg == "--decimals")
      shape.decimals = std::max(6, std::stoi(value()));
    else if (arg == "--runs")
      runs = std::stoi(value());
    else if (arg == "--dir")
      base = value();
    else if (arg == "--lf")
      shape.crlf = false;
    else if (arg == "--callgrind")
      callgrind = true;
    else {
      std::cerr << "usage: tarvenik2trk_bench [--mb N] [--seed N] "
                   "[--decimals N] [--runs N] [--dir DIR] [--lf] "
                   "[--callgrind]\n";
      return 2;
    }
  }
  if (runs < 1) {
    std::cerr << "--runs needs 1 or more\n";
    return 2;
  }
  if (base.empty()) {
    base = "/dev/shm";
    if (!fs::is_directory(base)) base = fs::temp_directory_path();
  } else if (!fs::is_directory(base)) {
    std::cerr << base.string() << " is not a folder\n";
    return 2;
  }
  const fs::path dir =
      base / ("tarvenik2trk-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream source(dir / "DK0001.txt", std::ios::binary);
    generateSource(source, shape);
  }
  const auto sourceBytes = fs::file_size(dir / "DK0001.txt");

  // One run of each to learn the output's size and check they agree.
  const std::string input = "DK0001.txt\n";
  const std::vector<std::string> tool = {TARVENIK2TRK_PROGRAM};
  const std::vector<std::string> baseline = {STDIO_BASELINE_PROGRAM};
  if (runProcess(tool, dir, input).status != 0) {
    std::cerr << "tarvenik2trk failed\n";
    fs::remove_all(dir);
    return 1;
  }
  std::uintmax_t outputBytes = 0;
  std::vector<std::uint64_t> toolFiles;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".trk") names.push_back(entry.path());
  }
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    outputBytes += fs::file_size(name);
    toolFiles.push_back(hashFile(name));
  }
  removeOutputs(dir);
  runProcess(baseline, dir, input);
  bool agree = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    agree = agree && hashFile(names[i]) == toolFiles[i];
  }
  removeOutputs(dir);
  const std::vector<std::string> floor = {IO_FLOOR_PROGRAM, "DK0001.txt",
                                          std::to_string(outputBytes),
                                          std::to_string(names.size())};
  std::vector<std::string> syncEachFloor = floor, syncAtEndFloor = floor;
  syncEachFloor.push_back("each");
  syncAtEndFloor.push_back("end");

  // Each round runs every program once, in an order shuffled from round to
  // round (the same shuffles in every benchmark): none always follows the
  // same program, whose removed files' writeback might slow it.
  struct Program {
    std::vector<std::string> argv;
    std::vector<double> times;
  };
  enum { kTool, kSyncEach, kSyncAtEnd, kFloor, kBaseline };
  std::vector<Program> programs = {{tool, {}},
                                   {syncEachFloor, {}},
                                   {syncAtEndFloor, {}},
                                   {floor, {}},
                                   {baseline, {}}};
  std::vector<std::size_t> order = {kTool, kSyncEach, kSyncAtEnd, kFloor,
                                    kBaseline};
  std::mt19937 shuffler(1);
  long toolPeak = 0;
  bool failed = false;
  for (int r = 0; r < runs; ++r) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (std::size_t p : order) {
      const Measurement m = runProcess(programs[p].argv, dir, input);
      programs[p].times.push_back(m.seconds);
      if (p == kTool) toolPeak = std::max(toolPeak, m.peakKiB);
      failed = failed || m.status != 0;
      removeOutputs(dir);
    }
  }
  const std::vector<double>& toolTimes = programs[kTool].times;
  const std::vector<double>& syncAtEndTimes = programs[kSyncAtEnd].times;
  const std::string fileSystem = fileSystemType(dir);
  // The tool's instructions, counted once by callgrind.
  double instructions = -1;
  if (callgrind) {
    const std::vector<std::string> counted = {
        "/usr/bin/env", "valgrind", "--tool=callgrind",
        "--callgrind-out-file=/dev/null", "--log-file=callgrind.log",
        TARVENIK2TRK_PROGRAM};
    if (runProcess(counted, dir, input).status == 0) {
      std::ifstream log(dir / "callgrind.log");
      for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find("Collected : ");
        if (at != std::string::npos) {
          instructions = std::stod(line.substr(at + 12));
        }
      }
    }
  }
  fs::remove_all(dir);

  const double mb = static_cast<double>(sourceBytes) / 1e6;
  const double t = median(toolTimes), f = median(programs[kFloor].times),
               b = median(programs[kBaseline].times),
               e = median(programs[kSyncEach].times),
               a = median(syncAtEndTimes);
  // Each round's own ratio, which a change of the machine's speed between
  // rounds blurs less than the ratio of the medians.
  std::vector<double> roundRatios;
  for (std::size_t r = 0; r < toolTimes.size(); ++r) {
    roundRatios.push_back(toolTimes[r] / syncAtEndTimes[r]);
  }
  std::printf("machine:   %s\n", machine().c_str());
  std::printf(
      "source:    %.1f MB (%s line ends, seed %llu, %d decimals) in %s; "
      "output %.1f MB in %zu files\n",
      mb, shape.crlf ? "CR LF" : "LF",
      static_cast<unsigned long long>(shape.seed), shape.decimals,
      base.c_str(),
      static_cast<double>(outputBytes) / 1e6, names.size());
  std::printf(
      "file system of the folder: %s%s\n", fileSystem.c_str(),
      fileSystem == "tmpfs" ? " (memory: fsync costs almost nothing)" : "");
  std::printf("runs:      %d of each, alternating; medians\n", runs);
  std::printf("tool:      %8.1f MB/s  (%.3f s)\n", mb / t, t);
  std::printf("I/O floor: %8.1f MB/s  (%.3f s)\n", mb / f, f);
  std::printf(
      "sync-each floor:          %8.1f MB/s  (%.3f s)  "
      "each file fsynced before the next is written\n",
      mb / e, e);
  std::printf(
      "write-all-then-sync floor: %7.1f MB/s  (%.3f s)  "
      "all files written, then each fsynced, then the folder\n",
      mb / a, a);
  std::printf("baseline:  %8.1f MB/s  (%.3f s)  stdio fgets/strtok/fprintf\n",
              mb / b, b);
  std::printf("tool / floor:    %.2fx time\n", t / f);
  std::printf("baseline / tool: %.2fx time\n", b / t);
  std::printf("tool / sync-each floor:                     %.2fx time\n",
              t / e);
  std::printf("sync-each / write-all-then-sync floor:      %.2fx time\n",
              e / a);
  std::printf(
      "tool / write-all-then-sync floor:           %.2fx time  "
      "(goal: 1.15x or less in a disk-backed folder, 9 runs or "
      "more)\n",
      t / a);
  std::printf(
      "tool / write-all-then-sync floor, by round: %.2fx to %.2fx, "
      "median %.2fx\n",
      *std::min_element(roundRatios.begin(), roundRatios.end()),
      *std::max_element(roundRatios.begin(), roundRatios.end()),
      median(roundRatios));
  std::printf("tool peak resident memory: %.1f MiB\n", toolPeak / 1024.0);
  if (callgrind && instructions < 0) {
    std::printf("tool instructions: not counted (is valgrind installed?)\n");
  } else if (callgrind) {
    std::printf("tool instructions: %.2f per source byte (callgrind)\n",
                instructions / static_cast<double>(sourceBytes));
  }
  std::printf("baseline output %s the tool's\n",
              agree ? "is byte-identical to" : "DIFFERS from");
  if (failed) std::printf("a run FAILED (exit status not 0)\n");
  return agree && !failed ? 0 : 1;
}
