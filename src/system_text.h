// The system's rules for its own text files, which the usage and the
// version follow. (Track files end their lines with CR LF everywhere.)
#ifndef TARVENIK2TRK_SYSTEM_TEXT_H_
#define TARVENIK2TRK_SYSTEM_TEXT_H_

#include <string_view>

/// Returns how the system's text files end a line: LF on POSIX, CR LF on
/// Windows.
std::string_view systemLineEnd();

#endif  // TARVENIK2TRK_SYSTEM_TEXT_H_
