// The paths that names become on Windows: decoded from UTF-8 exactly, and
// extended-length ("\\?\") where the full path is too long for MAX_PATH.
#include "system_names.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A folder whose full path is 256 characters long: a name
// of 4 characters in it makes a path of MAX_PATH (260).
const std::string kFolder = "C:\\" + std::string(120, 'a') + "\\" +
                            std::string(120, 'b') + "\\" + std::string(11, 'c');
const std::wstring kWideFolder = L"C:\\" + std::wstring(120, L'a') + L"\\" +
                                 std::wstring(120, L'b') + L"\\" +
                                 std::wstring(11, L'c');

// Returns the current folder of the process.
std::wstring currentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()),
                                     folder.data()));
  return folder;
}

TEST(SystemNamesTest, DecodesNamesFromUtf8Exactly) {
  struct Case {
    std::string name;
    std::wstring path;  // empty: names no file
  };
  const Case cases[] = {
      {"DK0001.txt", L"DK0001.txt"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA.txt", L"\u0141\u00F3d\u017A.txt"},
      {"\xE5\x9C\xB0\xE5\x9B\xB3\\\xF0\xA0\xAE\xB7.txt",
       L"\u5730\u56F3\\\xD842\xDFB7.txt"},
      // A fullwidth reverse solidus stays one: the system never makes it
      // "\\".
      {"a\xEF\xBC\xBC" "DK.txt", L"a\uFF3C" L"DK.txt"},
      // The edges of each length: U+007F/U+0080, U+07FF/U+0800,
      // U+FFFF/U+10000 and the last character, U+10FFFF.
      {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", L"\u007F\u0080\u07FF\u0800"},
      {"\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       L"\xFFFF\xD800\xDC00\xDBFF\xDFFF"},
      {"", L""},
      {"a\0b.txt"s, L""},
      {"a\x80.txt", L""},          // a byte that begins no character
      {"\xE8\xA1.txt", L""},       // a character cut short
      {"a\xC0\xAF" "b", L""},      // "/" spelt in two bytes
      {"\xED\xA0\x80.txt", L""},   // a surrogate spelt in UTF-8
      {"\xE0\x9F\xBF", L""},       // U+07FF spelt in three bytes
      {"\xF0\x8F\xBF\xBF", L""},   // U+FFFF spelt in four
      {"\xF0\x90\x80", L""},       // U+10000 cut to three
      {"\xF4\x90\x80\x80", L""},   // past U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemPath(c.name).native(), c.path)
        << testing::PrintToString(c.name);
  }
}

// A path that the system would refuse for its length without the long-path
// policy reaches it as an extended-length path, made from the full path as
// the system makes it for a short one ("..", "/", trailing dots and blanks
// as a short path has them); a short path, a device and a path that already
// names a namespace reach it as they are.
TEST(SystemNamesTest, MakesLongPathsExtendedLength) {
  const std::wstring relative(300, L'r');
  struct Case {
    std::string name;
    std::wstring path;
  };
  const Case cases[] = {
      {kFolder + "\\ab", kWideFolder + L"\\ab"},  // 259 characters
      {kFolder + "\\abc", L"\\\\?\\" + kWideFolder + L"\\abc"},  // 260
      {kFolder + "\\DK.txt", L"\\\\?\\" + kWideFolder + L"\\DK.txt"},
      {kFolder + "\\x\\..\\.\\DK.txt", L"\\\\?\\" + kWideFolder + L"\\DK.txt"},
      {kFolder + "/DK.txt", L"\\\\?\\" + kWideFolder + L"\\DK.txt"},
      {kFolder + "\\DK.txt. .", L"\\\\?\\" + kWideFolder + L"\\DK.txt"},
      {kFolder + "\\\xC5\x81\xC3\xB3" "d\xC5\xBA.txt",
       L"\\\\?\\" + kWideFolder + L"\\\u0141\u00F3d\u017A.txt"},
      {"\\\\server\\share\\" + kFolder.substr(3) + "\\DK.txt",
       L"\\\\?\\UNC\\server\\share\\" + kWideFolder.substr(3) + L"\\DK.txt"},
      {"\\\\?\\" + kFolder + "\\DK.txt.",
       L"\\\\?\\" + kWideFolder + L"\\DK.txt."},
      {"\\\\.\\nul", L"\\\\.\\nul"},
      {"nul", L"nul"},
      {"C:DK.txt", L"C:DK.txt"},
      {"..\\DK.txt.", L"..\\DK.txt."},
      {std::string(300, 'r'),
       L"\\\\?\\" + currentFolder() + L"\\" + relative},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemPath(c.name).native(), c.path) << c.name;
  }
}

}  // namespace
