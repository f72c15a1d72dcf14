#include "source_list.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ascii_case.h"
#include "system_names.h"

namespace {

// Returns true when `name` ends in ".txt", in any case, after a name.
bool isTextFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".txt";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(),
                    [](char c, char e) { return asciiLower(c) == e; });
}

// Returns true when `a` comes before `b` in name order: byte by byte, with
// the letters A to Z taken as a to z, and by their bytes as they are where
// that finds them alike.
bool inNameOrder(const FileName& a, const FileName& b) {
  auto lower = [](char c) { return static_cast<unsigned char>(asciiLower(c)); };
  const auto mismatch =
      std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin(),
                    b.bytes.end(), [&](char x, char y) {
                      return lower(x) == lower(y);
                    });
  if (mismatch.first != a.bytes.end() && mismatch.second != b.bytes.end()) {
    return lower(*mismatch.first) < lower(*mismatch.second);
  }
  if (mismatch.first != a.bytes.end() || mismatch.second != b.bytes.end()) {
    return mismatch.first == a.bytes.end();  // the shorter comes first
  }
  return a.bytes < b.bytes;
}

}  // namespace

void SourceList::addGiven(const FileName& name) {
  // Memory for a folder's or a pattern's names may run out: that name is
  // told, and the run goes on with the next.
  try {
    const std::string_view last =
        std::string_view(name.bytes).substr(baseNameStart(name.bytes, rules_));
    if (!name.exact) {
      addFile(name);
    } else if (rules_.windows &&
               last.find_first_of("*?") != std::string_view::npos) {
      addMatches(name);
    } else if (files_.isFolder(name.bytes)) {
      addFolder(name);
    } else {
      addFile(name);
    }
  } catch (const std::bad_alloc&) {
    sources_.push_back({name, Status::kOutOfMemory, {}});
  }
}

void SourceList::addTyped(const FileName& name) { addFile(name); }

void SourceList::addFile(FileName name) {
  FileIdentity identity;
  if (!name.exact) {
    sources_.push_back({std::move(name), Status::kCannotOpen, {}});
    return;
  }
  if (!files_.identify(name.bytes, &identity)) {
    // The system's reason, as the open gives it ("No such file or
    // directory", "Permission denied").
    std::unique_ptr<ReadableFile> file;
    const int error = files_.openForReading(name.bytes, &file).error;
    sources_.push_back({std::move(name), Status::kCannotOpen, {}, error});
    return;
  }
  identities_.insert(identity);
  const auto [first, added] =
      outputs_.try_emplace(outputOf(name.bytes), sources_.size());
  // The same file again, by its name or another ("./a.txt", a link, a
  // folder and a file in it), is converted once, or told once that it is
  // not.
  if (!listed_.emplace(first->second, identity).second) return;
  if (added) {
    sources_.push_back({std::move(name), Status::kOk, {}});
    return;
  }
  // Another file whose block files would be the same ("DK.txt" and
  // "DK.v2.txt") is not converted, and neither is the first: no order of
  // the names can make one's output the other's.
  Source& earlier = sources_[first->second];
  earlier.problem = Status::kSameTrackFiles;
  sources_.push_back({std::move(name), Status::kSameTrackFiles,
                      earlier.name.bytes});
}

SourceList::Output SourceList::outputOf(const std::string& name) {
  NameParts parts = splitName(name, rules_);
  Output output;
  if (!files_.identify(parts.folder.empty() ? "." : parts.folder,
                       &output.folder)) {
    output.folderName = std::move(parts.folder);
  }
  output.stem = std::move(parts.stem);
  return output;
}

bool SourceList::OutputOrder::operator()(const Output& a,
                                         const Output& b) const {
  const auto folders =
      std::tie(a.folder, a.folderName) <=> std::tie(b.folder, b.folderName);
  if (folders != 0) return folders < 0;
  return windows ? systemCompareIgnoringCase(a.stem, b.stem) < 0
                 : a.stem < b.stem;
}

void SourceList::addFolder(const FileName& folder) {
  std::vector<FileName> files;
  if (!files_.listFiles(folder.bytes, &files)) {
    sources_.push_back({folder, Status::kCannotOpen, {}});
    return;
  }
  std::erase_if(files, [](const FileName& file) {
    return !isTextFileName(file.bytes);
  });
  if (files.empty()) {
    sources_.push_back({folder, Status::kNoSource, {}});
    return;
  }
  std::sort(files.begin(), files.end(), inNameOrder);
  for (FileName& file : files) {
    file.bytes = nameInFolder(folder.bytes, file.bytes, rules_);
    addFile(std::move(file));
  }
}

void SourceList::addMatches(const FileName& pattern) {
  std::vector<FileName> matches;
  if (!files_.listMatches(pattern.bytes, &matches)) {
    sources_.push_back({pattern, Status::kCannotOpen, {}});
    return;
  }
  if (matches.empty()) {
    sources_.push_back({pattern, Status::kNoSource, {}});
    return;
  }
  std::sort(matches.begin(), matches.end(), inNameOrder);
  for (const FileName& match : matches) {
    if (match.exact && files_.isFolder(match.bytes)) {
      addFolder(match);
    } else {
      addFile(match);
    }
  }
}
