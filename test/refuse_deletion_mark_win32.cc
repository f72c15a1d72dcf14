// Linked into a copy of the program (with src/main.cc): before main runs,
// points the program's import of SetFileInformationByHandle at a stand-in
// that refuses every mark for deletion (FileDispositionInfo with DeleteFile
// set), as a file system may, and passes every other call on. The program
// itself is unchanged: only its import address table is.
#include <windows.h>

#include <cstring>

namespace {

decltype(&SetFileInformationByHandle) real = nullptr;

// Refuses a mark for deletion with ERROR_ACCESS_DENIED; returns what the
// system returns for any other call.
BOOL WINAPI refusingMark(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                         LPVOID information, DWORD size) {
  if (kind == FileDispositionInfo &&
      static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return real(file, kind, information, size);
}

// Replaces the program's import named `name` by `replacement`; returns the
// function it imported, or nullptr when it imports none of that name.
void* replaceImport(const char* name, void* replacement) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* module =
      reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
  for (; module->Name != 0; ++module) {
    auto* names =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* addresses =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* imported = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(imported->Name), name) !=
          0) {
        continue;
      }
      void* original = reinterpret_cast<void*>(addresses->u1.Function);
      DWORD protection = 0;
      VirtualProtect(&addresses->u1.Function, sizeof(void*), PAGE_READWRITE,
                     &protection);
      addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof(void*), protection,
                     &protection);
      return original;
    }
  }
  return nullptr;
}

// Replaces the import as the program starts; a program that imports no
// such function stops at once, as a test that could not refuse anything.
[[maybe_unused]] const bool replaced = [] {
  real = reinterpret_cast<decltype(real)>(replaceImport(
      "SetFileInformationByHandle", reinterpret_cast<void*>(&refusingMark)));
  if (real == nullptr) ExitProcess(125);
  return true;
}();

}  // namespace
