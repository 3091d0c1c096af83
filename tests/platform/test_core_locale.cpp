// Names the program compares with letter case ignored (the files beside a
// shapefile, a table's field names, a code page file's name, a saved file's
// extension) are ASCII, and compare the same under a Turkish locale, where
// the C library's tolower('I') is not 'i' and toupper('i') is not 'I'.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cerrno>
#include <fstream>

#include "platform/Ascii.h"
#include "platform/DbfTable.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/TextDecoding.h"
#include "platform/TextFile.h"
#include "tests/support/GlobalLocale.h"
#include "tests/support/TestPaths.h"

TEST(TurkishLocale, NamesCompareWithTheirAsciiLetterCase) {
    const GlobalLocale turkish(kTurkishLocale);
    const std::string dir = scratchDir("locale-names");

    std::ofstream(dir + "/REGIONS.SHX") << "x";
    EXPECT_EQ(findFileIgnoringCase(dir + "/regions.shx"), dir + "/REGIONS.SHX");
    std::ofstream(dir + "/cities.dbf") << "x";
    EXPECT_EQ(findFileIgnoringCase(dir + "/CITIES.DBF"), dir + "/cities.dbf");

    DBFHandle h = DBFCreate((dir + "/fields.dbf").c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "CITIES", FTString, 10, 0);
    DBFAddField(h, "RISK", FTInteger, 5, 0);
    DBFWriteStringAttribute(h, 0, 0, "Izmir");
    DBFWriteIntegerAttribute(h, 0, 1, 3);
    DBFClose(h);
    const auto table = DbfTable::Open(dir + "/fields.dbf");
    EXPECT_EQ(table->FieldIndex("cities"), 0);
    EXPECT_EQ(table->FieldIndex("Risk"), 1);

    // Names of code pages are read and handed to the converter in ASCII
    // capitals; its decoding takes nothing from the locale.
    EXPECT_EQ(codePageFromName("latin1"), CodePage{"LATIN1"});
    EXPECT_EQ(codePageFromName("iso-8859-1"), CodePage{"ISO-8859-1"});
    EXPECT_EQ(codePageFromName("windows-1251"), CodePage{"CP1251"});
    EXPECT_EQ(codePageFromName("cp1254"), CodePage{"CP1254"});
    EXPECT_EQ(decodeToUtf8("\xdd" "zmir \xfd", *codePageFromName("windows-1254")), "\xc4\xb0zmir \xc4\xb1");
    EXPECT_EQ(decodeToUtf8("\xa3\xf3" "d\x9f", *codePageFromName("ansi 1250")), "\xc5\x81\xc3\xb3" "d\xc5\xba");
    EXPECT_EQ(decodeToUtf8("\x95\\", *codePageFromName("shift_jis")), "\xe8\xa1\xa8");

    EXPECT_EQ(withExtension("/d/LIST.TXT", "txt"), "/d/LIST.TXT");
    EXPECT_EQ(withExtension("/d/list.Txt", "TXT"), "/d/list.Txt");
}

// The program's messages are English: the system's cause of a failure in
// one of them stays English too, where strerror would give the locale's.
TEST(TurkishLocale, SystemErrorsAreNamedInTheProgramsLanguage) {
    const GlobalLocale turkish(kTurkishLocale);
    EXPECT_EQ(systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(systemErrorText(ENOSPC), "No space left on device");
}

TEST(AsciiText, TestsAndCaseOfTheAsciiCharactersAlone) {
    EXPECT_EQ(ascii::toLower("REGIONS.SHP"), "regions.shp");
    EXPECT_EQ(ascii::toLower("\xc4\xb0zm\xc4\xb1r"), "\xc4\xb0zm\xc4\xb1r");  // other bytes as they are
    EXPECT_TRUE(ascii::equalIgnoringCase("Iz", "iZ"));
    EXPECT_FALSE(ascii::equalIgnoringCase("Iz", "\xc4\xb1z"));
    EXPECT_TRUE(ascii::endsWithIgnoringCase("a.SHP", ".shp"));
    EXPECT_FALSE(ascii::endsWithIgnoringCase("shp", ".shp"));
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(ascii::isSpace(c)) << int(c);
    for (char c : std::string("a0_\xa0\x85")) EXPECT_FALSE(ascii::isSpace(c)) << int(c);
    EXPECT_TRUE(ascii::isAlnum('z') && ascii::isAlnum('Z') && ascii::isAlnum('9'));
    EXPECT_FALSE(ascii::isAlnum('-') || ascii::isAlnum('\xc4'));
}
