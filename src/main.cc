// tarvenik2trk: converts source files written by tarvenik into numbered
// track files of up to 1000 tracks each. It converts the sources named on
// its command line, or asks for one name at its prompt.
#include <csignal>

#include "command_line.h"
#include "console.h"
#include "conversion_driver.h"
#include "file_system.h"
#include "interruption.h"
#include "system_names.h"

int main(int argc, char** argv) {
  // Started with standard output closed (by cron, say), the first file the
  // program opens would take its place, and a message would go into a
  // track file: no run goes on so. What goes to a standard output that was
  // closed reaches nobody, which the console knows from the start.
  bool outputWasClosed = false;
  if (!openClosedStandardStreams(&outputWasClosed)) return -1;
#ifdef SIGPIPE
  // A reader that went away (a pipe into "head", say) must not end the run
  // halfway: writes to it fail with EPIPE instead, and the conversion goes
  // on to its end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Cut short, a conversion leaves the earlier track files as they were.
  handleInterruptions();
  ConversionDriver driver(standardConsole(outputWasClosed), diskFileSystem(),
                          systemPathRules());
  return driver.run(systemCommandLine(argc, argv));
}
