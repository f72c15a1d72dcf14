#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "interruption.h"

namespace {

// The signals that interrupt a run.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Returns the set of kInterruptions.
sigset_t interruptions() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterruptions) sigaddset(&set, signal);
  return set;
}

// Removes the waiting files, then ends the program by `signal` itself: the
// handler is reset to the default, and the signal raised here is delivered
// as the handler returns.
extern "C" void onInterruption(int signal) {
  const int savedErrno = errno;
  RemovedOnInterruption::removeAll();
  struct sigaction original = {};
  original.sa_handler = SIG_DFL;
  sigaction(signal, &original, nullptr);
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void handleInterruptions() {
  struct sigaction action = {};
  action.sa_handler = onInterruption;
  action.sa_mask = interruptions();  // one handler at a time
  action.sa_flags = SA_RESTART;
  for (int signal : kInterruptions) {
    struct sigaction old;
    // An interruption ignored from the start (nohup, "&" without job
    // control) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
  // Past a file-size limit a write fails with EFBIG, as on a full disk,
  // instead of the signal ending the program in the middle of a track.
  signal(SIGXFSZ, SIG_IGN);
}

namespace {

// How many DeferredInterruptions live, and the mask of signals to restore
// when the last one ends.
int deferrals = 0;
sigset_t maskBeforeDeferral;

}  // namespace

DeferredInterruptions::DeferredInterruptions() {
  const sigset_t set = interruptions();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &set, &old);
  if (deferrals++ == 0) maskBeforeDeferral = old;
}

DeferredInterruptions::~DeferredInterruptions() {
  if (--deferrals == 0) pthread_sigmask(SIG_SETMASK, &maskBeforeDeferral, nullptr);
}

void removeOnInterruption(const std::filesystem::path::value_type* path) {
  unlink(path);
}
