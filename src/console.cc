#include "console.h"

#include <new>

void Console::write(std::initializer_list<Part> parts) {
  bool whole = true;
  try {
    whole = show(parts);
  } catch (const std::bad_alloc&) {
    // No memory for the text as a whole (a typed name that took it all,
    // say): each part goes out on its own, shown as well as memory allows,
    // as the bytes it is at worst.
    for (const Part& part : parts) {
      try {
        whole = show({&part, 1}) && whole;
      } catch (const std::bad_alloc&) {
        whole = writePart(part) && whole;
      }
    }
  }
  if (!whole) noteWriteFailed();
}
