// The sources of one run, listed before any is converted: each name given
// on the command line stands for a file, for every .txt file directly in a
// folder, or under Windows rules for what a pattern matches. Listing them
// first means that a run never converts a block file it wrote itself, and
// that it knows every source before it writes anything, so that no block
// file replaces one of them, and that two sources whose block files would
// have the same names are found before either is converted.
#ifndef TARVENIK2TRK_SOURCE_LIST_H_
#define TARVENIK2TRK_SOURCE_LIST_H_

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "path_rules.h"
#include "status.h"

/// One entry of the list: a source to convert, or a name that stands for
/// none, with the reason.
struct Source {
  FileName name;
  /// kOk for a source to convert; kCannotOpen for a name that is no file
  /// or folder (or a folder, or a pattern's folder, that cannot be read),
  /// kNoSource for a folder
  /// without a .txt file or a pattern that matches nothing, kOutOfMemory
  /// when memory ran out while listing a folder or a pattern,
  /// kSameTrackFiles for a source whose block files would be those of
  /// another: neither is converted.
  Status::Code problem = Status::kOk;
  /// With kSameTrackFiles, the name of the first source listed of those
  /// whose block files are the same; empty for that source itself.
  std::string sameTrackFilesAs;
  /// With kCannotOpen, the system's error code, where it gave one.
  int error = 0;
};

class SourceList {
 public:
  SourceList(FileSystem& files, PathRules rules)
      : files_(files), rules_(rules) {}

  /// Adds what `name`, given on the command line, stands for: the file of
  /// that name; a folder's .txt files (".txt" in any case, after a name;
  /// folders inside it are not entered), in name order; under Windows
  /// rules, the files and folders that a "*" or "?" in its last part
  /// matches, in name order, each folder for its .txt files. A file that is
  /// listed already under the same stem in the same folder, by this or any
  /// other name, is not listed again; a file of the same stem in the same
  /// folder as a listed one, but another file, makes both kSameTrackFiles,
  /// and is told once (the folder is compared by identity, and under
  /// Windows rules the stem as systemCompareIgnoringCase() compares it).
  void addGiven(const FileName& name);

  /// Adds `name`, typed at the prompt, as a file: a folder or a pattern
  /// there is no source.
  void addTyped(const FileName& name);

  /// Returns the entries, in the order they were added.
  const std::vector<Source>& sources() const { return sources_; }

  /// Returns the identities of the sources listed, which no block file of
  /// the run may replace.
  const std::set<FileIdentity>& identities() const { return identities_; }

 private:
  /// Adds `name` as a file; a name that is not exact or names nothing is
  /// listed as kCannotOpen.
  void addFile(FileName name);
  /// Adds the .txt files directly in `folder`, in name order.
  void addFolder(const FileName& folder);
  /// Adds what the pattern `pattern` matches, in name order.
  void addMatches(const FileName& pattern);

  /// What names a source's block files: its folder and its stem.
  struct Output {
    FileIdentity folder;
    std::string folderName;  // where the folder cannot be identified
    std::string stem;
  };
  /// The order of outputs: by folder, then by stem, where under Windows
  /// rules case does not count.
  struct OutputOrder {
    bool windows;
    /// Returns true when `a` comes before `b`.
    bool operator()(const Output& a, const Output& b) const;
  };
  /// Returns the output of the source `name`.
  Output outputOf(const std::string& name);

  FileSystem& files_;
  const PathRules rules_;
  std::vector<Source> sources_;
  std::set<FileIdentity> identities_;
  /// For each output, the place in sources_ of the first source listed
  /// for it.
  std::map<Output, std::size_t, OutputOrder> outputs_{
      OutputOrder{rules_.windows}};
  /// Each file listed, by the place in sources_ of the first source listed
  /// for its output (which stands for that output).
  std::set<std::pair<std::size_t, FileIdentity>> listed_;
};

#endif  // TARVENIK2TRK_SOURCE_LIST_H_
