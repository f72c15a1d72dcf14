#include "run_output.h"

#include <algorithm>
#include <limits>
#include <new>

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

bool RunOutput::begin(std::string stemPath, std::size_t source, bool wait) {
  discard();
  std::unique_ptr<FileLock> lock;
  const FileSystem::Locking locking = files_.lock(stemPath, wait, &lock);
  if (locking == FileSystem::Locking::kBusy) return false;
  lock_ = std::move(lock);
  stemPath_ = std::move(stemPath);
  source_ = source;
  committed_ = 0;
  cleared_ = std::numeric_limits<long long>::max();
  if (locking != FileSystem::Locking::kLocked) return true;
  // A run killed (or a power cut) before its commit ended leaves files
  // under the first temporary names of block files, from block 0 on,
  // beside block files or in their place; past the last block of either
  // kind there is none but, on Windows, the newest file of a run killed
  // while it created them (see createBlock()). (A source given under such
  // a name is the user's, and stays.)
  cleared_ = 0;
  while (removeLeftovers(blockName(cleared_))) ++cleared_;
  return true;
}

bool RunOutput::removeLeftovers(const std::string& name) {
  FileIdentity file;
  bool any = files_.identify(name, &file);
  for (int number = 0; number < kLeftoverNames; ++number) {
    const std::string leftover = temporaryName(name, number);
    if (!files_.identify(leftover, &file)) continue;
    any = true;
    if (sources_.count(file) == 0) files_.removeLeftover(leftover);
  }
  return any;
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
  FileIdentity existing;
  if (files_.identify(name, &existing) && sources_.count(existing) != 0) {
    return Status::Failure(Status::kIsSource, name);
  }
  if (blockCount() >= cleared_) removeLeftovers(name);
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
  // checks, the data on the disk, the names, the room for the record, and
  // a second name for each earlier file.
  const std::size_t count = pending_.size();
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t block = 0; block < count; ++block) {
    names.push_back(blockName(static_cast<long long>(block)));
    Status replaceable = files_.checkReplaceable(names.back());
    if (!replaceable.ok()) return replaceable;
  }
  for (std::size_t block = 0; block < count; ++block) {
    if (!pending_[block]->sync()) {
      return Status::Failure(Status::kCannotWrite, names[block],
                             pending_[block]->error());
    }
  }
  written_.reserve(written_.size() + count);
  for (std::size_t block = 0; block < count; ++block) {
    if (!pending_[block]->keep()) {
      return Status::Failure(Status::kCannotReplace, names[block],
                             pending_[block]->error());
    }
  }
  std::size_t done = 0;
  bool undone = true;
  {
    DeferredInterruptions deferred;
    while (done < count && pending_[done]->commit()) ++done;
    // Refused partway: the earlier files take their names back, last first.
    if (done < count) {
      for (std::size_t block = done; block-- > 0;) {
        undone = pending_[block]->revert() && undone;
      }
    }
  }
  const std::size_t replaced = done < count && undone ? 0 : done;
  // The files that stay committed are this run's, whatever comes after.
  for (std::size_t block = 0; block < replaced; ++block) {
    written_.emplace_back(pending_[block]->identity(), source_);
  }
  committed_ += static_cast<long long>(replaced);
  if (done < count) {
    Status status = Status::Failure(Status::kCannotReplace, names[done],
                                    pending_[done]->error());
    discard();
    return status;
  }
  // The new names reach the disk before the run says that it is done. A
  // folder that cannot be synced (for want of memory even) is as the
  // system leaves it.
  try {
    if (count > 0) files_.syncFolder(names[0]);
  } catch (const std::bad_alloc&) {
  }
  discard();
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
