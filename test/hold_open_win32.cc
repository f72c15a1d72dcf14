// Holds a file open as a viewer may: for reading, shared for reading alone,
// so that nobody may delete, rename or replace it while it is open, or with
// "delete" as SHARING shared for reading and deletion too, as a viewer that
// lets the file be deleted or replaced under it does. Creates READY once
// the file is open, then waits until STOP exists; ends with 0, or 1 when
// the file could not be opened or READY not created.
//   hold_open.exe FILE READY STOP [read|delete]
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 125;
  DWORD sharing = FILE_SHARE_READ;
  if (argc == 5 && std::strcmp(argv[4], "delete") == 0) {
    sharing |= FILE_SHARE_DELETE;
  } else if (argc == 5 && std::strcmp(argv[4], "read") != 0) {
    return 125;
  }
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, sharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  CloseHandle(held);
  return 0;
}
