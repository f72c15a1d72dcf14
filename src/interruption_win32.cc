#include <windows.h>

#include "interruption.h"

namespace {

// Held while the new track files of a source take their names: an
// interruption waits for it, and keeps it, so that no later commit begins.
SRWLOCK renaming = SRWLOCK_INIT;
// How many DeferredInterruptions live on the program's thread.
int deferrals = 0;

// Called on a thread of its own for Ctrl+C, Ctrl+Break, a closed window, a
// logoff or a shutdown. New track files are marked for deletion until their
// commit, so the system removes them as the program ends; only a commit
// under way is waited for. Returning FALSE leaves the event to the next
// handler, the system's, which ends the program as the event would have.
BOOL WINAPI onInterruption(DWORD) {
  AcquireSRWLockExclusive(&renaming);
  return FALSE;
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
