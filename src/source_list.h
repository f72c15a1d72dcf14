// The sources of one run, listed before any is converted: each name given
// on the command line stands for a file, for every .txt file directly in a
// folder, or under Windows rules for what a pattern matches. Listing them
// first means that a run never converts a block file it wrote itself, and
// that it knows every source before it writes anything, so that no block
// file replaces one of them.
#ifndef TARVENIK2TRK_SOURCE_LIST_H_
#define TARVENIK2TRK_SOURCE_LIST_H_

#include <set>
#include <vector>

#include "file_system.h"
#include "name_rules.h"
#include "status.h"

/// One entry of the list: a source to convert, or a name that stands for
/// none, with the reason.
struct Source {
  FileName name;
  /// kOk for a source to convert; kCannotOpen for a name that is no file
  /// or folder (or a folder, or a pattern's folder, that cannot be read),
  /// kNoSource for a folder
  /// without a .txt file or a pattern that matches nothing, kOutOfMemory
  /// when memory ran out while listing a folder or a pattern.
  Status::Code problem = Status::kOk;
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
  /// listed already, by this or any other name, is not listed again.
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

  FileSystem& files_;
  const PathRules rules_;
  std::vector<Source> sources_;
  std::set<FileIdentity> identities_;
};

#endif  // TARVENIK2TRK_SOURCE_LIST_H_
