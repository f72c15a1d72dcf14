#include "terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "tarvenikで作成したファイルからtrkデータを作成します" and CR LF.
const std::string kBanner =
    "tarvenik\x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD\x83t\x83@\x83\x43\x83"
    "\x8B\x82\xA9\x82\xE7trk\x83\x66\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xB5\x82\xDC\x82\xB7\r\n";
// "ファイルが開けません(".
const std::string kCannotOpen =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(";

// Returns what appendConverted() leaves after "> " for `text`, or "as is"
// when it declines.
std::string shown(const std::string& codeset, const std::string& text) {
  TerminalCharset charset(codeset);
  std::string out = "> ";
  if (!charset.appendConverted(text, &out)) {
    return out == "> " ? "as is" : "declined, but changed: " + out;
  }
  return out;
}

TEST(TerminalCharsetTest, ConvertsIntoTheTerminalsCharacterSet) {
  EXPECT_EQ(shown("UTF-8", kBanner),
            "> tarvenik\xE3\x81\xA7\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\x97\xE3"
            "\x81\x9F\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81"
            "\x8B\xE3\x82\x89trk\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x82"
            "\x92\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99"
            "\r\n");
  EXPECT_EQ(shown("utf8", "27"), "> 27");
  EXPECT_EQ(shown("EUC-JP", kCannotOpen),
            "> \xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xAC\xB3\xAB\xA4\xB1\xA4\xDE"
            "\xA4\xBB\xA4\xF3(");
  // A character set with shift states is brought back to its first state
  // at the end of each text: 地 between "a" and "b".
  EXPECT_EQ(shown("ISO-2022-JP",
                  "a\x92\x6E"
                  "b"),
            "> a\x1B$BCO\x1B(Bb");
  EXPECT_EQ(shown("ISO-2022-JP", "\x92\x6E"), "> \x1B$BCO\x1B(B");
}

TEST(TerminalCharsetTest, ConvertsATextLongerThanItsFirstGuess) {
  // Each 地 grows from two bytes to three.
  std::string text, expected = "> ";
  for (int i = 0; i < 5000; ++i) {
    text += "\x92\x6E";
    expected += "\xE5\x9C\xB0";
  }
  EXPECT_EQ(shown("UTF-8", text), expected);
}

TEST(TerminalCharsetTest, LeavesTextsAsTheyAreWhereItCannotConvert) {
  // Shift_JIS already; character sets without Japanese; unknown ones.
  const char* const codesets[] = {"SHIFT_JIS",
                                  "Shift-JIS",
                                  "SJIS",
                                  "CP932",
                                  "WINDOWS-31J",
                                  "ANSI_X3.4-1968",
                                  "ISO-8859-1",
                                  "NO-SUCH-CHARACTER-SET",
                                  ""};
  for (const char* codeset : codesets) {
    EXPECT_EQ(shown(codeset, kCannotOpen), "as is") << codeset;
  }
  // Bytes that are no Shift_JIS: a lead byte without its second byte.
  EXPECT_EQ(shown("UTF-8", "ab\x82"), "as is");
  // In a character set that has them, plain letters convert.
  EXPECT_EQ(shown("ANSI_X3.4-1968", ")\r\n"), "> )\r\n");
}

}  // namespace
