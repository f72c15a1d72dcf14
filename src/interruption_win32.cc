#include <windows.h>

#include "interruption.h"

namespace {

// Held while the new track files of a source take their names: an
// interruption waits for it, and keeps it, so that no later commit begins.
SRWLOCK renaming = SRWLOCK_INIT;
// How many DeferredInterruptions live on the program's thread.
int deferrals = 0;

// The program's first thread, on which it converts, and its id.
HANDLE firstThread = nullptr;
DWORD firstThreadId = 0;

// Called on a thread of its own for Ctrl+C, Ctrl+Break, a closed window, a
// logoff or a shutdown. New track files are marked for deletion until their
// commit, so the system removes them as the program ends; the second names
// of the earlier ones are removed here. Only a commit under way is waited
// for. The program then ends as the system's own handler ends it, with
// STATUS_CONTROL_C_EXIT, but at once: nothing of it runs any more (wine's
// handler, which exits more slowly, may hang, and gives status 0).
//
// The first thread is stopped before the end. Wine ends the other threads
// of a process by a POSIX signal wherever they are, even inside one of its
// own locks, and a signal that this thread then handles on its way out may
// wait for that lock for ever (one Ctrl+C in 50 at wine's console hung so).
// Wine stops a thread only outside its locks, and GetThreadContext returns
// once the thread has stopped.
BOOL WINAPI onInterruption(DWORD) {
  AcquireSRWLockExclusive(&renaming);
  RemovedOnInterruption::removeAll();
  if (firstThread != nullptr && GetCurrentThreadId() != firstThreadId &&
      SuspendThread(firstThread) != DWORD(-1)) {
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(firstThread, &context);
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void handleInterruptions() {
  firstThreadId = GetCurrentThreadId();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                  &firstThread, THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT,
                  FALSE, 0);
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

void removeOnInterruption(const std::filesystem::path::value_type* path) {
  DeleteFileW(path);
}
