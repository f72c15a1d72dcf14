#include <windows.h>

#include "interruption.h"

namespace {

// Held while the new track files of a source take their names: an
// interruption waits for it, and keeps it, so that no later commit begins.
SRWLOCK renaming = SRWLOCK_INIT;
// How many DeferredInterruptions live on the program's thread.
int deferrals = 0;

// The files to remove on an interruption, changed only while interruptions
// wait, so that the handler always finds a whole list.
RemovedOnInterruption* removedFirst = nullptr;

}  // namespace

struct RemovedOnInterruptionList {
  static void removeAll() {
    for (auto* file = removedFirst; file != nullptr; file = file->next_) {
      DeleteFileW(file->path_);
    }
  }
  static void add(RemovedOnInterruption* file) {
    file->next_ = removedFirst;
    if (removedFirst != nullptr) removedFirst->previous_ = file;
    removedFirst = file;
  }
  static void drop(RemovedOnInterruption* file) {
    if (file->previous_ != nullptr) {
      file->previous_->next_ = file->next_;
    } else {
      removedFirst = file->next_;
    }
    if (file->next_ != nullptr) file->next_->previous_ = file->previous_;
  }
};

namespace {

// Called on a thread of its own for Ctrl+C, Ctrl+Break, a closed window, a
// logoff or a shutdown. New track files are marked for deletion until their
// commit, so the system removes them as the program ends; the second names
// of the earlier ones are removed here. Only a commit under way is waited
// for. The program then ends as the system's own
// handler ends it, with STATUS_CONTROL_C_EXIT, but at once: nothing of it
// runs any more (wine's handler, which exits more slowly, may hang, and
// gives status 0).
BOOL WINAPI onInterruption(DWORD) {
  AcquireSRWLockExclusive(&renaming);
  RemovedOnInterruptionList::removeAll();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void handleInterruptions() {
  // An interruption that the program was started to ignore (Ctrl+C in a
  // process group of its own) never reaches a handler.
  SetConsoleCtrlHandler(onInterruption, TRUE);
}

DeferredInterruptions::DeferredInterruptions() {
  if (deferrals++ == 0) AcquireSRWLockExclusive(&renaming);
}

DeferredInterruptions::~DeferredInterruptions() {
  if (--deferrals == 0) ReleaseSRWLockExclusive(&renaming);
}

RemovedOnInterruption::RemovedOnInterruption(const wchar_t* path)
    : path_(path) {
  DeferredInterruptions deferred;
  RemovedOnInterruptionList::add(this);
}

RemovedOnInterruption::~RemovedOnInterruption() {
  DeferredInterruptions deferred;
  RemovedOnInterruptionList::drop(this);
}
