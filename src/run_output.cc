#include "run_output.h"

#include <algorithm>

#include "decimal.h"
#include "interruption.h"

std::string blockFileName(std::string_view stemPath, long long block) {
  const Decimal decimal(block);
  const std::string_view number = decimal.digits();
  std::string name(stemPath);
  name += ".hMOR";
  if (number.size() < 4) name.append(4 - number.size(), '0');
  name += number;
  name += ".trk";
  return name;
}

void RunOutput::begin(std::string stemPath, std::size_t source) {
  discard();
  stemPath_ = std::move(stemPath);
  source_ = source;
  committed_ = 0;
  // A run killed (or a power cut) before its commit leaves new files under
  // their temporary names, from block 0 on, beside block files or in their
  // place; past the last name of either kind there is none.
  // (A source given under such a name is the user's, and stays.)
  FileIdentity file;
  for (long long block = 0;; ++block) {
    const std::string name = blockName(block);
    const bool leftover = files_.identify(temporaryName(name), &file);
    if (leftover && sources_.count(file) == 0) files_.removeLeftover(name);
    if (!leftover && !files_.identify(name, &file)) break;
  }
}

std::size_t RunOutput::earlierSource() const {
  FileIdentity first;
  if (!files_.identify(blockName(0), &first)) return kNoSource;
  return writerOf(first);
}

std::size_t RunOutput::writerOf(const FileIdentity& file) const {
  const auto found =
      std::find_if(written_.begin(), written_.end(),
                   [&](const auto& entry) { return entry.first == file; });
  return found == written_.end() ? kNoSource : found->second;
}

Status RunOutput::createBlock(WritableFile** file) {
  std::string name = blockName(blockCount());
  // Neither the block file nor the temporary file it waits in may be a
  // source.
  for (const std::string& checked : {name, temporaryName(name)}) {
    FileIdentity existing;
    if (files_.identify(checked, &existing) && sources_.count(existing) != 0) {
      return Status::Failure(Status::kIsSource, checked);
    }
  }
  std::unique_ptr<WritableFile> created;
  Status status = files_.create(name, &created);
  if (!status.ok()) return status;
  pending_.push_back(std::move(created));
  *file = pending_.back().get();
  return Status::Ok();
}

Status RunOutput::finishBlock() {
  WritableFile& file = *pending_.back();
  if (file.finish()) return Status::Ok();
  return Status::Failure(Status::kCannotWrite, blockName(blockCount() - 1),
                         file.error());
}

Status RunOutput::commit() {
  // Whatever may fail before the first name changes is done first: the
  // checks, the names, and the room for the record.
  std::vector<std::string> names;
  names.reserve(pending_.size());
  for (std::size_t block = 0; block < pending_.size(); ++block) {
    names.push_back(blockName(static_cast<long long>(block)));
    Status replaceable = files_.checkReplaceable(names.back());
    if (!replaceable.ok()) return replaceable;
  }
  written_.reserve(written_.size() + pending_.size());
  {
    DeferredInterruptions deferred;
    for (; committed_ < static_cast<long long>(names.size()); ++committed_) {
      if (!pending_[static_cast<std::size_t>(committed_)]->commit()) break;
    }
  }
  // The files committed are this run's, whatever comes after them.
  for (long long block = 0; block < committed_; ++block) {
    FileIdentity file;
    if (files_.identify(names[static_cast<std::size_t>(block)], &file)) {
      written_.emplace_back(file, source_);
    }
  }
  if (committed_ < static_cast<long long>(names.size())) {
    const auto failed = static_cast<std::size_t>(committed_);
    Status status = Status::Failure(Status::kCannotReplace, names[failed],
                                    pending_[failed]->error());
    pending_.clear();
    return status;
  }
  pending_.clear();
  return Status::Ok();
}

std::string RunOutput::leftBehind() {
  std::string next = blockName(committed_);
  FileIdentity file;
  if (files_.identify(next, &file) && writerOf(file) == kNoSource &&
      sources_.count(file) == 0) {
    return next;
  }
  return {};
}
