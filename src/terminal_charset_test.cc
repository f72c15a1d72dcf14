#include "terminal_charset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "testutil.h"

namespace {

using testutil::kBanner;
using testutil::kCannotOpen;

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
  // Each text starts from the first state, also after one that stopped in
  // another (地 and then a lead byte without its second byte).
  TerminalCharset charset("ISO-2022-JP");
  std::string out;
  EXPECT_FALSE(charset.appendConverted("\x92\x6E\x82", &out));
  EXPECT_TRUE(charset.appendConverted("a", &out));
  EXPECT_EQ(out, "a");
}

TEST(TerminalCharsetTest, ConvertsATextLongerThanItsFirstGuess) {
  // Each 地 grows from two bytes to three.
  std::string text, expected = "> ";
  for (int i = 0; i < 5000; ++i) {
    text += "\x92\x6E";
    expected += "\xE5\x9C\xB0";
  }
  EXPECT_EQ(shown("UTF-8", text), expected);
  // Each half-width ｱ grows from one byte to three.
  text.clear();
  expected = "> ";
  for (int i = 0; i < 5000; ++i) {
    text += "\xB1";
    expected += "\xEF\xBD\xB1";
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
                                  "ms_kanji",
                                  "ANSI_X3.4-1968",
                                  "ISO-8859-1",
                                  "NO-SUCH-CHARACTER-SET",
                                  "",
                                  // Look-alikes ("?") for what it lacks.
                                  "ANSI_X3.4-1968//TRANSLIT"};
  for (const char* codeset : codesets) {
    EXPECT_EQ(shown(codeset, kCannotOpen), "as is") << codeset;
  }
  // Bytes that are no Shift_JIS: a lead byte without its second byte.
  EXPECT_EQ(shown("UTF-8", "ab\x82"), "as is");
  // In a character set that has them, plain letters convert.
  EXPECT_EQ(shown("ANSI_X3.4-1968", ")\r\n"), "> )\r\n");
}

// A look-alike is seen however many times the text outgrows its room:
// ① (0x87 0x40), which ISO-2022-JP lacks, first, then 地 between letters,
// which triples in size, so that the whole needs more than one call.
TEST(TerminalCharsetTest, SeesALookAlikeInATextThatOutgrowsItsRoom) {
  std::string text = "\x87\x40";
  for (int i = 0; i < 100; ++i) text += "a\x92\x6E";
  EXPECT_EQ(shown("ISO-2022-JP//TRANSLIT", text), "as is");
  // Without ①, the same text converts.
  std::string expected = "> ";
  for (int i = 0; i < 100; ++i) expected += "a\x1B$BCO\x1B(B";
  EXPECT_EQ(shown("ISO-2022-JP", text.substr(2)), expected);
}

TEST(TerminalCharsetTest, ReadsTheCharacterSetOfALocaleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP.UTF-8", "UTF-8"},   {"ja_JP.eucJP", "eucJP"},
      {"ja_JP.UTF-8@cjk", "UTF-8"}, {"en_US.utf8@euro", "utf8"},
      {"ja_JP", ""},              {"C", ""},
      {"POSIX", ""},              {"", ""},
      {".UTF-8", "UTF-8"},        {"ja_JP.", ""},
      // Options for iconv are no part of a character set: look-alikes
      // (TRANSLIT) and characters left out (IGNORE) are never asked for.
      {"C.ASCII//TRANSLIT", "ASCII"}, {"ja_JP.UTF-8//IGNORE", "UTF-8"},
      {"C.ASCII/TRANSLIT", "ASCII"}, {"C.ASCII,TRANSLIT", "ASCII"},
      {"ja_JP.eucJP@cjk//TRANSLIT", "eucJP"},
  };
  for (const auto& [name, codeset] : cases) {
    EXPECT_EQ(codesetOfLocaleName(name), codeset) << name;
  }
}

// A locale named by the environment but never installed (newlocale fails)
// still says by its name what the terminal expects; an installed one says
// it through the C library.
TEST(TerminalCharsetTest, TakesTheCharacterSetOfALocaleNotInstalled) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* codeset;
  };
  const Case cases[] = {
      {"xx_XX.EUC-JP", nullptr, "C", "EUC-JP"},
      {nullptr, "xx_XX.UTF-8@x", nullptr, "UTF-8"},
      {nullptr, nullptr, "xx_XX.UTF-8", "UTF-8"},
      {"", "", "xx_XX.UTF-8", "UTF-8"},
      {"C", nullptr, "xx_XX.UTF-8", "ANSI_X3.4-1968"},
      {"xx_XX", nullptr, nullptr, ""},
      {nullptr, nullptr, "C.ASCII//TRANSLIT", "ASCII"},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool wasSet[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    wasSet[i] = value != nullptr;
    if (wasSet[i]) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcCtype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        unsetenv(names[i]);
      } else {
        setenv(names[i], values[i], 1);
      }
    }
    EXPECT_EQ(environmentCodeset(), c.codeset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-")
        << " " << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (wasSet[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

// Where a terminal's character set has the C1 controls, in each spelling:
// UTF-8 wherever the terminal may be a UTF-8 one (the C locale's ASCII, no
// character set at all); single bytes in ISO 8859 and other sets of one
// byte a character; EUC's rule for EUC; nowhere in the sets of two-byte
// characters whose bytes 0x80 to 0x9F begin or end one.
TEST(TerminalCharsetTest, KnowsWhereACharacterSetHasTheC1Controls) {
  const std::pair<const char*, C1Controls> cases[] = {
      {"UTF-8", C1Controls::kUtf8},
      {"utf8", C1Controls::kUtf8},
      {"ANSI_X3.4-1968", C1Controls::kUtf8},
      {"ASCII", C1Controls::kUtf8},
      {"", C1Controls::kUtf8},
      {"ISO-8859-1", C1Controls::kSingleByte},
      {"iso885915", C1Controls::kSingleByte},
      {"KOI8-R", C1Controls::kSingleByte},
      {"EUC-JP", C1Controls::kEuc},
      {"eucJP", C1Controls::kEuc},
      {"EUC-KR", C1Controls::kEuc},
      {"GB2312", C1Controls::kEuc},
      {"SHIFT_JIS", C1Controls::kNone},
      {"SJIS", C1Controls::kNone},
      {"CP932", C1Controls::kNone},
      {"GBK", C1Controls::kNone},
      {"GB18030", C1Controls::kNone},
      {"BIG5", C1Controls::kNone},
      {"BIG5-HKSCS", C1Controls::kNone},
  };
  for (const auto& [codeset, c1] : cases) {
    EXPECT_EQ(c1ControlsOf(codeset), c1) << codeset;
  }
}

// The system's reason for an error, in the environment's locale: English
// in the C locale, and in one that is named but not installed.
TEST(TerminalCharsetTest, GivesTheSystemsReason) {
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  for (const char* locale : {"C", "xx_XX.UTF-8"}) {
    setenv("LC_ALL", locale, 1);
    const TerminalCharset charset("UTF-8");
    EXPECT_EQ(charset.reason(ENOENT), "No such file or directory") << locale;
    EXPECT_EQ(charset.reason(ENAMETOOLONG), "File name too long") << locale;
  }
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
