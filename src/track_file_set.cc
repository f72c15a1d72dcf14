#include "track_file_set.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kColumnLine = "H  Latitude     Longitude\r\n";

}  // namespace

TrackFileSet::TrackFileSet(FileSystem& files, std::string stemPath,
                           const std::set<FileIdentity>& sources)
    : files_(files), stemPath_(std::move(stemPath)), sources_(sources) {}

TrackFileSet::~TrackFileSet() {
  // Left early (a failure elsewhere, or no memory): the tracks converted so
  // far still reach the file. Whoever left has its own failure to report,
  // and may be unwinding because memory ran out, so nothing here allocates:
  // a failure is neither recorded nor reported.
  output_.closeQuietly();
}

std::string TrackFileSet::blockFileName(std::string_view stemPath,
                                        long long block) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, block).ptr;
  std::string_view number(digits, static_cast<std::size_t>(end - digits));
  std::string name(stemPath);
  name += ".hMOR";
  if (number.size() < 4) name.append(4 - number.size(), '0');
  name += number;
  name += ".trk";
  return name;
}

const Status& TrackFileSet::startBlock() {
  const long long block = trackCount_ / kTracksPerFile;
  if (!output_.status().ok()) return output_.status();
  if (output_.isOpen() && !closeCurrent().ok()) return output_.status();
  std::string name = blockFileName(stemPath_, block);
  FileIdentity existing;
  if (files_.identify(name, &existing) && sources_.count(existing) != 0) {
    output_.fail(Status::Failure(Status::kIsSource, name));
    return output_.status();
  }
  std::unique_ptr<WritableFile> file = files_.create(name);
  if (file == nullptr) {
    output_.fail(Status::Failure(Status::kCannotCreate, name));
    return output_.status();
  }
  output_.open(std::move(file), std::move(name));
  nextBlockStart_ = (block + 1) * kTracksPerFile;
  return output_.status();
}

void TrackFileSet::beginTrack(std::string_view name, long long number) {
  ++trackCount_;
  // Tracks that follow one label share its number: it is written out once.
  if (number != digitsNumber_) {
    digitsEnd_ = std::to_chars(digits_, digits_ + sizeof digits_, number).ptr;
    digitsNumber_ = number;
  }
  const auto numberSize = static_cast<std::size_t>(digitsEnd_ - digits_);
  const std::size_t size = name.size() + numberSize + 11 + kColumnLine.size();
  // The digits are moved as a whole buffer's worth, into room made for it.
  if (static_cast<std::size_t>(output_.limit() - output_.cursor()) <
      size + sizeof digits_) {
    output_.makeRoom(size + sizeof digits_);
  }
  char* p = output_.cursor();
  output_.setCursor(p + size);
  std::memcpy(p, "\r\nH  ", 5);
  p += 5;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '(';
  std::memcpy(p, digits_, sizeof digits_);
  p += numberSize;
  std::memcpy(p, ")\r\n\r\n", 5);
  p += 5;
  std::memcpy(p, kColumnLine.data(), kColumnLine.size());
}

Status TrackFileSet::closeCurrent() { return output_.close(); }
