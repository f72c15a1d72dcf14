#include "interruption.h"

// The files to remove on an interruption, changed only while interruptions
// wait, so that the handler always finds a whole list.
RemovedOnInterruption* RemovedOnInterruption::first_ = nullptr;

RemovedOnInterruption::RemovedOnInterruption(
    const std::filesystem::path::value_type* path)
    : path_(path) {
  DeferredInterruptions deferred;
  next_ = first_;
  if (first_ != nullptr) first_->previous_ = this;
  first_ = this;
}

RemovedOnInterruption::~RemovedOnInterruption() {
  DeferredInterruptions deferred;
  if (previous_ != nullptr) {
    previous_->next_ = next_;
  } else {
    first_ = next_;
  }
  if (next_ != nullptr) next_->previous_ = previous_;
}

void RemovedOnInterruption::removeAll() {
  for (auto* file = first_; file != nullptr; file = file->next_) {
    removeOnInterruption(file->path_);
  }
}
