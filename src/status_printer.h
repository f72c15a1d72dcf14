// How a Status reads in the message of a failed test: its code by name and
// its file with every byte outside printable ASCII as \xNN, so that a
// Shift_JIS name shows as the bytes it is.
#ifndef TARVENIK2TRK_STATUS_PRINTER_H_
#define TARVENIK2TRK_STATUS_PRINTER_H_

#include <ostream>

#include "status.h"

inline void PrintTo(const Status& status, std::ostream* os) {
  static constexpr const char* kNames[] = {
      "kOk",          "kCannotOpen",  "kNoSource",    "kCannotRead",
      "kCannotCreate", "kCannotWrite", "kIsSource",    "kOutOfMemory",
      "kCannotReplace", "kSameTrackFiles"};
  static_assert(sizeof kNames / sizeof kNames[0] ==
                Status::kSameTrackFiles + 1);
  *os << kNames[status.code] << "(\"";
  for (char c : status.file) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      *os << c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  *os << "\"";
  if (status.error != 0) *os << ", error " << status.error;
  *os << ")";
}

#endif  // TARVENIK2TRK_STATUS_PRINTER_H_
