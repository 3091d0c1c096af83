// The read-only dBASE table: types, values, nulls, deleted records, code
// pages and damaged files. Tables are written with shapelib's writer.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/Error.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/DbfNumber.h"

namespace fs = std::filesystem;

namespace {

// Fields NAME (C 20), POP (N 9.0), BIG (N 10.0), RATE (N 12.4), FL (F 13.3),
// OK (L), DAY (D); three records, the second with blank numbers.
std::string writeSampleTable(const std::string& dir, const char* codePage = nullptr,
                             const std::string& base = "sample") {
    const std::string path = dir + "/" + base + ".dbf";
    DBFHandle h = codePage ? DBFCreateEx(path.c_str(), codePage) : DBFCreate(path.c_str());
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void, and this one returns the path.
    EXPECT_NE(h, nullptr);
    // The order of these fields fixes the indexes the tests use: NAME 0, POP 1, BIG 2, RATE 3, FL
    // 4, OK 5 and DAY 6.
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "POP", FTInteger, 9, 0);
    // BIG has the same shapelib type as POP but is one digit wider. FieldsHaveTheirAdoTypes
    // expects BIG as adDouble and POP as adInteger, so the reader must choose the type by the
    // field's width as well as its letter.
    DBFAddField(h, "BIG", FTInteger, 10, 0);
    DBFAddField(h, "RATE", FTDouble, 12, 4);
    // The type is given by its letter because shapelib writes FTDouble as N. The reader must map F
    // the same way as N, to adDouble.
    DBFAddNativeFieldType(h, "FL", 'F', 13, 3);
    DBFAddField(h, "OK", FTLogical, 1, 0);
    DBFAddField(h, "DAY", FTDate, 8, 0);
    DBFWriteStringAttribute(h, 0, 0, "North");
    DBFWriteIntegerAttribute(h, 0, 1, 1200);
    DBFWriteIntegerAttribute(h, 0, 2, 1234567890);
    writeDbfNumber(h, 0, 3, 0.125);
    writeDbfNumber(h, 0, 4, -2.5);
    DBFWriteLogicalAttribute(h, 0, 5, 'T');
    // Dates are written as raw YYYYMMDD bytes. Value(...).text returns these bytes as they stand,
    // while ToText formats them, so 20030405 becomes 2003-04-05. The array is writable because
    // DBFWriteAttributeDirectly takes a non-const pointer.
    char day1[] = "20030405";
    DBFWriteAttributeDirectly(h, 0, 6, day1);

    // An empty character value must read back as null; ValuesNullsAndTheCursor expects all seven
    // fields of this record to be null.
    DBFWriteStringAttribute(h, 1, 0, "");
    // Blank numbers, dBASE's null (shapelib's null would be stars, dBASE's
    // mark of a number too wide for its field).
    char blank[] = "";
    // Fields 1 to 4 are the four number fields (POP, BIG, RATE and FL).
    for (int f = 1; f <= 4; ++f) DBFWriteAttributeDirectly(h, 1, f, blank);
    // For the logical and date fields, shapelib's own null marks are used. Unlike the stars in
    // number fields, these must read as null.
    DBFWriteNULLAttribute(h, 1, 5);
    DBFWriteNULLAttribute(h, 1, 6);

    // The leading and trailing blanks test trimming: only the trailing ones may go, leaving "
    // South".
    DBFWriteStringAttribute(h, 2, 0, "  South  ");
    DBFWriteIntegerAttribute(h, 2, 1, -7);
    // A zero must stay a number and not be taken for a blank or null; IsNumber is checked on it.
    DBFWriteIntegerAttribute(h, 2, 2, 0);
    writeDbfNumber(h, 2, 3, 3.0);
    // 1e6 in FL (13.3) is stored with three decimals, but ToText must show it as 1000000, with no
    // decimals.
    writeDbfNumber(h, 2, 4, 1e6);
    DBFWriteLogicalAttribute(h, 2, 5, 'F');
    char day2[] = "19991231";
    DBFWriteAttributeDirectly(h, 2, 6, day2);
    // Open is only called after DBFClose has finished writing the file.
    DBFClose(h);
    return path;
}

// A table of one text field holding `bytes` in its one record.
std::string writeTextTable(const std::string& dir, const std::string& bytes, const char* codePage) {
    // The fixed base name means any .cpg written beside the table is names.cpg. Later tests rename
    // that file or replace it with a pipe or folder.
    const std::string path = dir + "/names.dbf";
    DBFHandle h = codePage ? DBFCreateEx(path.c_str(), codePage) : DBFCreate(path.c_str());
    // 30 bytes is wider than every case's bytes, so no value is cut here; cut values have their
    // own test and table.
    DBFAddField(h, "NAME", FTString, 30, 0);
    // The bytes pass through c_str, so a value cannot hold a NUL byte.
    DBFWriteStringAttribute(h, 0, 0, bytes.c_str());
    DBFClose(h);
    return path;
}

// The contract: Open must throw an AppError numbered kDbfOpenError, and its description must
// contain both the table's path and the given phrase.
void expectOpenFails(const std::string& path, const std::string& mention) {
    try {
        DbfTable::Open(path);
        // Reached only when Open returned normally. An exception of another type escapes the try,
        // and gtest reports it as a failure.
        ADD_FAILURE() << "opened " << path;
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kDbfOpenError);
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(mention), std::string::npos) << e.description();
    }
}

}  // namespace

TEST(DbfTable, FieldsHaveTheirAdoTypes) {
    const auto t = DbfTable::Open(writeSampleTable(scratchDir("dbf-types")));
    ASSERT_EQ(t->FieldCount(), 7);
    struct Want {
        const char* name;
        int type;
        int width;
    } want[] = {{"NAME", AdoType::adVarChar, 20}, {"POP", AdoType::adInteger, 9}, {"BIG", AdoType::adDouble, 10},
                {"RATE", AdoType::adDouble, 12},  {"FL", AdoType::adDouble, 13},  {"OK", AdoType::adBoolean, 1},
                {"DAY", AdoType::adDBDate, 8}};
    // The bound 7 matches the FieldCount asserted above and the size of want.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(t->Field(i).Name, want[i].name);
        EXPECT_EQ(t->Field(i).Type, want[i].type);
        EXPECT_EQ(t->Field(i).Width, want[i].width);
        // FieldIndex must invert Field(i).Name for each field.
        EXPECT_EQ(t->FieldIndex(want[i].name), i);
    }
    EXPECT_EQ(t->FieldIndex("pop"), 1);  // names match whatever their case
    // An unknown name gives -1 here, whereas Value with an unknown name throws (see
    // ValuesNullsAndTheCursor).
    EXPECT_EQ(t->FieldIndex("NOPE"), -1);
    // RATE was written as 12.4, so its Decimals must be 4.
    EXPECT_EQ(t->Field(3).Decimals, 4);
}

TEST(DbfTable, ValuesNullsAndTheCursor) {
    const auto t = DbfTable::Open(writeSampleTable(scratchDir("dbf-values")));
    ASSERT_EQ(t->RecordCount(), 3);
    t->MoveFirst();
    ASSERT_FALSE(t->IsEOF());
    EXPECT_EQ(t->Value("NAME").text, "North");
    // Value accepts a 0-based field index as well as a name; index 1 is POP.
    EXPECT_EQ(t->Value(1).number, 1200.0);
    EXPECT_EQ(t->Value("BIG").number, 1234567890.0);
    EXPECT_EQ(t->Value("RATE").number, 0.125);
    EXPECT_EQ(t->Value("FL").number, -2.5);
    EXPECT_EQ(t->Value("OK").kind, DbfValue::Kind::Boolean);
    // A true logical reads as the number -1 and a false one as 0, as the third record checks.
    EXPECT_EQ(t->Value("OK").number, -1.0);
    EXPECT_EQ(t->Value("DAY").text, "20030405");
    EXPECT_EQ(t->Value("DAY").ToText(), "2003-04-05");

    t->MoveNext();
    // This is the blank record; its NAME was written as an empty string.
    for (int f = 0; f < 7; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(t->Value(f).IsNull());
        EXPECT_EQ(t->Value(f).ToText(), "");
    }

    t->MoveNext();
    EXPECT_EQ(t->Value("NAME").text, "  South");  // right blanks trimmed only
    EXPECT_EQ(t->Value("POP").number, -7.0);
    EXPECT_EQ(t->Value("BIG").number, 0.0);
    EXPECT_TRUE(t->Value("BIG").IsNumber());
    // FL holds 1e6 with three stored decimals, and ToText drops them.
    EXPECT_EQ(t->Value("FL").ToText(), "1000000");
    EXPECT_EQ(t->Value("OK").number, 0.0);
    // AbsolutePosition counts from 1: the cursor started at record 1 and moved twice, so it is at
    // 3.
    EXPECT_EQ(t->AbsolutePosition(), 3);

    t->MoveNext();
    EXPECT_TRUE(t->IsEOF());
    t->MoveNext();  // stays at the end
    EXPECT_TRUE(t->IsEOF());
    // Reading a value at the end throws instead of returning a null.
    try {
        t->Value(0);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 3021);
    }
    // The cursor is brought back to a record so that the next failure comes from the unknown name,
    // not from being at the end.
    t->MoveFirst();
    try {
        t->Value("MISSING");
        ADD_FAILURE();
    } catch (const AppError& e) {
        // An unknown field name gets a different error number than reading past the end.
        EXPECT_EQ(e.number(), 3265);
    }
    // ValueAt takes a 1-based record and a 0-based field. Record 3, field 1 is POP in South's
    // record, so -7.
    EXPECT_EQ(t->ValueAt(3, 1).number, -7.0);
    EXPECT_EQ(t->AbsolutePosition(), 1);  // random access leaves the cursor
}

TEST(DbfTable, DeletedRecordsAreSkipped) {
    const std::string path = writeSampleTable(scratchDir("dbf-deleted"));
    // rb+ opens the table for update in place, so marking a record deleted changes this file.
    DBFHandle h = DBFOpen(path.c_str(), "rb+");
    // Record 0 (North) is marked deleted.
    DBFMarkRecordDeleted(h, 0, 1);
    DBFClose(h);
    const auto t = DbfTable::Open(path);
    // RecordCount counts only records that are not deleted: 3 - 1 = 2.
    ASSERT_EQ(t->RecordCount(), 2);
    // ValueAt numbers the remaining records, so record 1 is now the blank record and record 2 is
    // South, whose POP is -7.
    EXPECT_TRUE(t->ValueAt(1, 1).IsNull());
    EXPECT_EQ(t->ValueAt(2, 1).number, -7.0);
}

// A number field holds a number, a blank (null), or text that is no number:
// stars (dBASE's mark of a number too wide for its field, also as shapelib
// writes its nulls, which the message says) or text beyond the doubles,
// kept as it stands.
TEST(DbfTable, StarsAreANumberTooWideForItsFieldNotANull) {
    const std::string path = scratchDir("dbf-stars") + "/stars.dbf";
    DBFHandle h = DBFCreate(path.c_str());
    // Width 6 matches each raw value, so every value fills its field exactly.
    DBFAddField(h, "N", FTInteger, 6, 0);
    const std::vector<std::string> raw = {"    12", "      ", "******", "  ****", " 1e400"};
    for (int r = 0; r < static_cast<int>(raw.size()); ++r) {
        std::string bytes = raw[static_cast<std::size_t>(r)];
        DBFWriteAttributeDirectly(h, r, 0, bytes.data());
    }
    // shapelib's null is written as a sixth record. The expectations say it reads back as six
    // stars, the too-wide mark, and not as a null.
    DBFWriteNULLAttribute(h, static_cast<int>(raw.size()), 0);
    DBFClose(h);
    const auto t = DbfTable::Open(path);
    const std::string tooWide =
        ", the dBASE mark of a number too wide for its field (some programs write it for a missing number)";
    const struct {
        DbfValue::Kind kind;
        bool tooWide;
        std::string invalidText;
    } want[] = {
        {DbfValue::Kind::Number, false, ""},
        {DbfValue::Kind::Null, false, ""},
        {DbfValue::Kind::Invalid, true, "'******'" + tooWide},
        {DbfValue::Kind::Invalid, true, "'****'" + tooWide},
        {DbfValue::Kind::Invalid, false, "'1e400', which is not a valid number"},
        {DbfValue::Kind::Invalid, true, "'******'" + tooWide},  // shapelib's null
    };
    // Five raw values plus the shapelib null gives six records.
    ASSERT_EQ(t->RecordCount(), 6);
    for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE(r);
        const DbfValue v = t->ValueAt(r, 0);
        const auto& w = want[r - 1];
        EXPECT_EQ(v.kind, w.kind);
        // Only stars are too wide. 1e400 is invalid because it is beyond a double's range, and it
        // is not flagged as too wide.
        EXPECT_EQ(v.IsTooWide(), w.tooWide);
        if (v.IsInvalid()) {
            // The quoted text has its leading blanks removed: "  ****" is shown as '****' and "
            // 1e400" as '1e400'.
            EXPECT_EQ(v.InvalidText(), w.invalidText);
        }
    }
}

// Four Polish names, as one value: "Łódź Źródła Żary Gdańsk".
const std::string kPolish = "Łódź Źródła Żary Gdańsk";
// These are the byte forms of kPolish under the two pages the cases pair them with. The pages
// place some letters at different bytes, as the two strings differ, so each string decodes to
// kPolish only under its own page.
const std::string kPolish1250 = "\xa3\xf3" "d\x9f \x8fr\xf3" "d\xb3" "a \xaf" "ary Gda\xf1" "sk";
const std::string kPolishIso = "\xa3\xf3" "d\xbc \xacr\xf3" "d\xb3" "a \xaf" "ary Gda\xf1" "sk";

TEST(DbfTable, TextIsDecodedByItsCodePage) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* codePage;  // for the writer: a .cpg text or "LDID/n"; null for none
        std::string utf8;
        const char* expected;  // the page's name
    } cases[] = {
        {"no code page reads Windows-1252", "Z\xfcrich \x80", nullptr, "Z\xc3\xbcrich \xe2\x82\xac", "Windows-1252"},
        {".cpg UTF-8", "Z\xc3\xbcrich", "UTF-8", "Z\xc3\xbcrich", "UTF-8"},
        {".cpg 1252", "Caf\xe9", "1252", "Caf\xc3\xa9", "Windows-1252"},
        {".cpg ISO-8859-1", "\x80\xe9", "ISO-8859-1", "\xc2\x80\xc3\xa9", "ISO-8859-1"},
        {"language driver 850", "Z\x81rich \x9d", "LDID/2", "Z\xc3\xbcrich \xc3\x98", "IBM850"},
        {"language driver 437", "Z\x81rich \x9d", "LDID/1", "Z\xc3\xbcrich \xc2\xa5", "IBM437"},
        {"language driver ANSI", "Caf\xe9", "LDID/87", "Caf\xc3\xa9", "Windows-1252"},
        {".cpg 1251", "\xcc\xee\xf1\xea\xe2\xe0", "1251",
         "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", "Windows-1251"},
        {"broken UTF-8 is replaced", "a\xff" "b", "UTF-8", "a\xef\xbf\xbd" "b", "UTF-8"},
        // Every form of a .cpg that names Windows-1250, and its driver alone.
        {".cpg 1250", kPolish1250, "1250", kPolish, "Windows-1250"},
        {".cpg ANSI 1250", kPolish1250, "ANSI 1250", kPolish, "Windows-1250"},
        {".cpg CP1250", kPolish1250, "CP1250", kPolish, "Windows-1250"},
        {".cpg windows-1250", kPolish1250, "windows-1250", kPolish, "Windows-1250"},
        {".cpg with blanks and a line end", kPolish1250, " cp1250\r\n", kPolish, "Windows-1250"},
        {"language driver 0xC8", kPolish1250, "LDID/200", kPolish, "Windows-1250"},
        {".cpg ISO-8859-2", kPolishIso, "ISO-8859-2", kPolish, "ISO-8859-2"},
        {".cpg 88592", kPolishIso, "88592", kPolish, "ISO-8859-2"},
        {".cpg OEM 852", "\x9d\xa2" "d\xab", "OEM 852", "Łódź", "IBM852"},
        // Greek, DOS and East-Asian pages.
        {".cpg 1253", "\xc1\xe8\xde\xed\xe1", "1253", "Αθήνα", "Windows-1253"},
        {"language driver 0xCB", "\xc1\xe8\xde\xed\xe1", "LDID/203", "Αθήνα", "Windows-1253"},
        {"language driver 0x64", "\x9d\xa2" "d\xab", "LDID/100", "Łódź", "IBM852"},
        {"language driver 0x65", "\x8c\xae\xe1\xaa\xa2\xa0", "LDID/101", "Москва", "IBM866"},
        // The second byte of 表 is a backslash.
        {"language driver 0x13", "\x95\\\x8e\xa6 \x93\x8c\x8b\x9e", "LDID/19", "表示 東京", "Windows-932"},
        {"language driver 0x7B", "\x95\\\x8e\xa6 \x93\x8c\x8b\x9e", "LDID/123", "表示 東京", "Windows-932"},
        {"language driver 0x4D", "\xb1\xb1\xbe\xa9", "LDID/77", "北京", "Windows-936"},
        // Pages that hold a letter back for the accent after it keep the last.
        {"language driver 0x7D", "\xf9\xec\xe5\xed \xe9\xf8\xe5\xf9\xec\xe9\xed", "LDID/125", "שלום ירושלים",
         "Windows-1255"},
        {".cpg 1258", "H\xe0 N\xf4\xf2i", "1258", "Hà Nội", "Windows-1258"},
        // Neither a .cpg nor a driver: UTF-8 when the text is.
        {"no page, UTF-8 text", "Łódź Gdańsk", "LDID/0", "Łódź Gdańsk", "UTF-8"},
        {"no page, text no UTF-8", "Caf\xe9", "LDID/0", "Caf\xc3\xa9", "Windows-1252"},
        {"no page, ASCII text", "Cafe", "LDID/0", "Cafe", "Windows-1252"},
        // A page named wins over UTF-8 text.
        {"driver wins over UTF-8 text", "\xc5\x81" "a", "LDID/87", "\xc3\x85\xc2\x81" "a", "Windows-1252"},
        {".cpg wins over UTF-8 text", "\xc5\x81" "a", "1252", "\xc3\x85\xc2\x81" "a", "Windows-1252"},
    };
    // Each case writes its table with writeTextTable, which passes the code page to DBFCreateEx.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = DbfTable::Open(writeTextTable(scratchDir("dbf-cp"), c.bytes, c.codePage));
        // codePageName turns the table's chosen page into the names the cases expect, such as
        // Windows-1252 or IBM850.
        EXPECT_EQ(codePageName(t->TextCodePage()), c.expected);
        EXPECT_EQ(t->ValueAt(1, 0).text, c.utf8);
        // An empty notice means the named page was understood;
        // ACodePageThatCannotBeDecodedIsReadAsWindows1252AndNamed covers the other case.
        EXPECT_EQ(t->CodePageNotice(), "");
    }
}

// Field names are read in the table's page, and count in telling UTF-8.
TEST(DbfTable, FieldNamesAreReadInTheTablesCodePage) {
    struct Case {
        const char* name;
        std::string fieldBytes, valueBytes;
        const char* codePage;
        std::string field;
        const char* expected;
    } cases[] = {
        {"driver 0xC8", "\xa3\xd3" "DZ", "Gda\xf1" "sk", "LDID/200", "ŁÓDZ", "Windows-1250"},
        {"UTF-8 name, ASCII values", "\xc5\x81\xc3\x93" "DZ", "Gdansk", "LDID/0", "ŁÓDZ", "UTF-8"},
        {"UTF-8 name, Windows-1252 value", "\xc5\x81" "DZ", "Gda\xf1" "sk", "LDID/0", "\xc3\x85\xc2\x81" "DZ",
         "Windows-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchDir("dbf-cp-fields") + "/names.dbf";
        // The field is added by hand here because its name, not only its value, carries the page's
        // bytes.
        DBFHandle h = DBFCreateEx(path.c_str(), c.codePage);
        ASSERT_NE(h, nullptr);
        DBFAddField(h, c.fieldBytes.c_str(), FTString, 30, 0);
        DBFWriteStringAttribute(h, 0, 0, c.valueBytes.c_str());
        DBFClose(h);
        const auto t = DbfTable::Open(path);
        EXPECT_EQ(codePageName(t->TextCodePage()), c.expected);
        // In the third case, the UTF-8 name alone does not make the table UTF-8: the value
        // Gda\xf1sk is not UTF-8, so the name is read as Windows-1252.
        EXPECT_EQ(t->Field(0).Name, c.field);
    }
}

// With neither a .cpg nor a language driver, a value cut at its field's
// width in the middle of a UTF-8 character leaves the table UTF-8, and only
// character fields tell, fixed or varying: FoxPro's binary fields hold any
// bytes.
TEST(DbfTable, TheUtf8GuessBearsValuesCutAtTheirWidthAndLooksOnlyAtCharacterFields) {
    const std::string fffd = "\xef\xbf\xbd";
    struct Case {
        const char* name;
        int width;
        std::string cut;      // the first record's value, cut at the width
        std::string second;   // the second record's, whole
        char other;           // a second field: 'I' of bytes no UTF-8 holds,
                              // 'V' of text in Windows-1252; 0 for none
        const char* expected;
        std::string utf8;     // the first value as read
    } cases[] = {
        {"cut after a lead byte", 6, "Łódź", "Ełk", 0, "UTF-8", "Łód" + fffd},
        {"cut inside a three-byte character", 4, "ab東京", "Ełk", 0, "UTF-8", "ab" + fffd + fffd},
        {"cut inside a four-byte character", 5, "ab\xf0\x9f\x98\x80", "Ełk", 0, "UTF-8", "ab" + fffd + fffd + fffd},
        {"whole values", 6, "Łód", "Ełk", 0, "UTF-8", "Łód"},
        {"only the cut is past ASCII", 6, "abcdeą", "Elk", 0, "Windows-1252", "abcde\xc3\x84"},
        {"a lead byte not at the end", 6, "ab\xc5" "cd", "Ełk", 0, "Windows-1252", "ab\xc3\x85" "cd"},
        {"a lone continuation byte at the end", 6, "abcde\x81", "Ełk", 0, "Windows-1252", "abcde\xc2\x81"},
        {"an overlong start at the end", 6, "abcd\xe0\x80", "Ełk", 0, "Windows-1252", "abcd\xc3\xa0\xe2\x82\xac"},
        {"a surrogate's start at the end", 6, "abcd\xed\xa0", "Ełk", 0, "Windows-1252", "abcd\xc3\xad\xc2\xa0"},
        {"a binary field", 6, "Łód", "Ełk", 'I', "UTF-8", "Łód"},
        {"a varying character field in Windows-1252", 6, "Łód", "Ełk", 'V', "Windows-1252",
         "\xc3\x85\xc2\x81\xc3\x83\xc2\xb3" "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchDir("dbf-cp-cut") + "/cut.dbf";
        // LDID/0 gives a table that names no page, which leaves the choice to the UTF-8 guess.
        DBFHandle h = DBFCreateEx(path.c_str(), "LDID/0");
        ASSERT_NE(h, nullptr);
        // The width cuts the first value. For example, Łódź is 7 bytes in UTF-8; cut at 6 it keeps
        // Łód plus the lead byte of ź, which reads as U+FFFD.
        DBFAddField(h, "NAME", FTString, c.width, 0);
        // The second field is 4 bytes wide, so each four-byte array below fills it; the fifth char
        // of each array is only its terminating NUL.
        if (c.other) DBFAddNativeFieldType(h, "OTHER", c.other, 4, 0);
        // A cut alone does not decide for UTF-8. In "only the cut is past ASCII", abcdeą cut at 6
        // leaves only a lead byte, and with Elk plain ASCII the table reads as Windows-1252.
        DBFWriteStringAttribute(h, 0, 0, c.cut.c_str());
        DBFWriteStringAttribute(h, 1, 0, c.second.c_str());
        if (c.other) {
            char binary[2][5] = {"\xff\xfe\xc5\x80", "\x81\x82\x83\x84"}, text[2][5] = {"Jo\xe9s", "Ana "};
            // For 'I', the bytes are ones no UTF-8 holds, and the table must still be UTF-8. For
            // 'V', the text is Windows-1252, which must turn the guess away from UTF-8.
            char* first = c.other == 'I' ? binary[0] : text[0];
            char* second = c.other == 'I' ? binary[1] : text[1];
            // The bytes are written raw so that the field holds exactly these four bytes.
            DBFWriteAttributeDirectly(h, 0, 1, first);
            DBFWriteAttributeDirectly(h, 1, 1, second);
        }
        DBFClose(h);
        const auto t = DbfTable::Open(path);
        EXPECT_EQ(codePageName(t->TextCodePage()), c.expected);
        EXPECT_EQ(t->ValueAt(1, 0).text, c.utf8);
    }
}

// A page the table names but this program cannot decode: the table opens in
// Windows-1252, and says so once.
TEST(DbfTable, ACodePageThatCannotBeDecodedIsReadAsWindows1252AndNamed) {
    // Every case's notice ends with this text, after the page it names and where that page was
    // found.
    const std::string readAs = ", which this program cannot decode: its names are read as Windows-1252.";
    struct Case {
        const char* codePage;
        std::string notice;  // after the path
    } cases[] = {
        {"CP99999", "\" names the code page \"CP99999\" (in its .cpg file)" + readAs},
        {"KLINGON\r\n", "\" names the code page \"KLINGON\" (in its .cpg file)" + readAs},
        {"UTF-16", "\" names the code page \"UTF-16\" (in its .cpg file)" + readAs},
        // Pages that shift by escapes, whose escapes would pass as text.
        {"ISO-2022-JP", "\" names the code page \"ISO-2022-JP\" (in its .cpg file)" + readAs},
        {"UTF-7", "\" names the code page \"UTF-7\" (in its .cpg file)" + readAs},
        {"LDID/152", "\" names the code page 10006 (by its language driver 152)" + readAs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string dir = scratchDir("dbf-cp-unknown");
        std::string path = writeTextTable(dir, "Caf\xe9", c.codePage);
        const auto t = DbfTable::Open(path);
        EXPECT_EQ(codePageName(t->TextCodePage()), "Windows-1252");
        EXPECT_EQ(t->ValueAt(1, 0).text, "Caf\xc3\xa9");
        // The notice starts with the table's path in quotes, followed by the case's text.
        EXPECT_EQ(t->CodePageNotice(), "The attribute table \"" + path + c.notice);
    }
    // A driver that stands for no page.
    const std::string path = writeTextTable(scratchDir("dbf-cp-unknown"), "Caf\xe9", "LDID/66");
    // Driver 66 is in the header but names no page, so its notice has its own wording that does
    // not mention a .cpg.
    EXPECT_EQ(DbfTable::Open(path)->CodePageNotice(),
              "The attribute table \"" + path +
                  "\" names the language driver 66 (in its header), which stands for no code page this program "
                  "knows: its names are read as Windows-1252.");
    // The table is opened a second time, and its value still decodes as Windows-1252.
    EXPECT_EQ(DbfTable::Open(path)->ValueAt(1, 0).text, "Caf\xc3\xa9");
}

TEST(DbfTable, CodePageNamesOfCpgFiles) {
    const struct {
        const char* name;
        const char* charset;  // null: none this program can decode
    } cases[] = {
        {"UTF-8", "UTF-8"},          {"UTF8", "UTF-8"},           {"65001", "UTF-8"},
        {"ANSI 1252", "CP1252"},     {"cp850", "IBM850"},         {"LDID/2", "IBM850"},
        {"LDID/201", "CP1251"},      {"1250", "CP1250"},          {"ANSI 1250", "CP1250"},
        {"CP1250", "CP1250"},        {"windows-1250", "CP1250"},  {" cp1250\r\n", "CP1250"},
        {"Windows 1258", "CP1258"},  {"ISO-8859-2", "ISO-8859-2"}, {"88592", "ISO-8859-2"},
        {"ISO 8859-15", "ISO-8859-15"}, {"28592", "ISO-8859-2"},  {"OEM 852", "IBM852"},
        {"IBM866", "IBM866"},        {"874", "CP874"},            {"932", "CP932"},
        {"Shift_JIS", "CP932"},      {"936", "CP936"},            {"949", "CP949"},
        {"950", "CP950"},            {"KOI8-R", "KOI8-R"},        {"big5", "BIG5"},
        {"10000", "MACINTOSH"},      {"LDID/200", "CP1250"},
        {"unknown", nullptr},        {"CP99999", nullptr},        {"", nullptr},
        {"UTF-16", nullptr},         {"IBM037", nullptr},         {"1252//TRANSLIT", nullptr},
        {"LDID/66", nullptr},        {"LDID/0", nullptr},         {"10006", nullptr},
        // A driver number far beyond any byte is no driver we know.
        {"LDID/99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // codePageFromName takes .cpg text as well as LDID/n; a null charset in a case means it
        // must return no page.
        const std::optional<CodePage> page = codePageFromName(c.name);
        ASSERT_EQ(page.has_value(), c.charset != nullptr);
        if (page) {
            EXPECT_EQ(page->charset, c.charset);
        }
    }
}

// Every language driver of the table GIS programs publish, with its page.
TEST(DbfTable, LanguageDriversNameTheirCodePages) {
    // Each pair is a language-driver byte and the page number languageDriverCodePage must return
    // for it.
    const std::vector<std::pair<int, int>> drivers = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
        {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
        {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
        {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
        {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
        {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
        {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
        {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
        {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
        {0xCB, 1253}, {0xCC, 1257},
    };
    for (const auto& [ldid, number] : drivers) {
        SCOPED_TRACE(ldid);
        EXPECT_EQ(languageDriverCodePage(ldid), number);
        // Every page but Mac Greek, which the converter lacks, is decoded.
        EXPECT_EQ(codePageFromLanguageDriver(ldid).has_value(), number != 10006);
        if (number != 10006) {
            // Going through the driver and going through the page number must give the same
            // CodePage.
            EXPECT_EQ(codePageFromLanguageDriver(ldid), codePageFromNumber(number));
        }
    }
    // These drivers are absent from the table above, so they give 0 and no page.
    for (int ldid : {0x00, 0x05, 0x42, 0xCD, 0xFF}) {
        SCOPED_TRACE(ldid);
        EXPECT_EQ(languageDriverCodePage(ldid), 0);
        EXPECT_FALSE(codePageFromLanguageDriver(ldid).has_value());
    }
}

TEST(DbfTable, CpgFileIsFoundWhateverTheCaseOfItsName) {
    const std::string dir = scratchDir("dbf-cpg-case");
    const std::string path = writeTextTable(dir, "Caf\xc3\xa9", "UTF-8");
    // The renamed .cpg only differs in case, so the reader must find it by a match that ignores
    // case.
    fs::rename(dir + "/names.cpg", dir + "/NAMES.CPG");
    EXPECT_EQ(DbfTable::Open(path)->ValueAt(1, 0).text, "Caf\xc3\xa9");
}

TEST(DbfTable, ATableOrCodePageFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        const char* special;  // the name made a pipe or a folder
        bool folder;
        std::string mention;
    } cases[] = {
        {"table is a pipe", "names.dbf", false, "it is not a regular file"},
        {"table is a folder", "names.dbf", true, "it is a folder, not a file"},
        {"code page file is a pipe", "names.cpg", false, "is not a regular file"},
        {"code page file in another case is a pipe", "NAMES.CPG", false, "is not a regular file"},
        {"code page file is a folder", "names.cpg", true, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("dbf-special");
        const std::string path = writeTextTable(dir, "Caf\xc3\xa9", "UTF-8");
        const std::string special = dir + "/" + c.special;
        // The table's own .cpg is removed first, so the only code-page file left is the special
        // one.
        fs::remove(dir + "/names.cpg");
        // When the table itself becomes the pipe or folder, the written table is removed to make
        // way for it.
        if (std::string(c.special) == "names.dbf") fs::remove(path);
        // The pipe is kept open through unique_ptr until the end of the iteration, so it exists
        // while Open is tried.
        std::unique_ptr<HeldPipe> pipe;
        if (c.folder) fs::create_directory(special);
        else pipe = std::make_unique<HeldPipe>(special);
        // Opening a pipe for reading can block until a writer appears. The reader must refuse it
        // by its file type before opening it, or this test would hang.
        expectOpenFails(path, c.mention);
        // When the special file is the .cpg, the message must also name that file's path.
        if (std::string(c.special) != "names.dbf") expectOpenFails(path, special);
    }
}

TEST(DbfTable, ATableWhoseExtensionIsInMixedCaseOpens) {
    const std::string dir = scratchDir("dbf-mixed");
    const std::string path = writeSampleTable(dir);
    // Only the extension's case changes; Open must still find and read all 3 records.
    fs::rename(path, dir + "/sample.Dbf");
    EXPECT_EQ(DbfTable::Open(dir + "/sample.Dbf")->RecordCount(), 3);
}

TEST(DbfTable, MissingAndDamagedTablesRaiseClearErrors) {
    const std::string dir = scratchDir("dbf-damaged");
    expectOpenFails(dir + "/nothere.dbf", "does not exist");

    // Not a table at all.
    const std::string junk = dir + "/junk.dbf";
    {
        // The braces close the stream, so its 200 bytes are on disk before Open reads them.
        std::ofstream(junk, std::ios::binary) << std::string(200, 'x');
    }
    expectOpenFails(junk, "cannot be opened");

    // Too short for a header.
    const std::string tiny = dir + "/tiny.dbf";
    {
        // Two bytes are far shorter than a dBASE header.
        std::ofstream(tiny, std::ios::binary) << "\x03\x01";
    }
    expectOpenFails(tiny, "too short");

    // A table cut short: the header promises more records than the file holds.
    const std::string cut = writeSampleTable(dir, nullptr, "cut");
    // Each record is 74 bytes: a 1-byte deletion flag plus field widths 20+9+10+12+13+1+8.
    // Removing 40 bytes leaves the third record short of what the header counts.
    fs::resize_file(cut, fs::file_size(cut) - 40);
    expectOpenFails(cut, "shorter than its header says");

    // A header whose header length field is garbage.
    const std::string bad = writeSampleTable(dir, nullptr, "bad");
    {
        std::fstream f(bad, std::ios::binary | std::ios::in | std::ios::out);
        // Byte 8 is where the dBASE header stores its 2-byte header length, in little-endian
        // order.
        f.seekp(8);
        // Read little-endian, these bytes give 0x7FFF, which is 32767, far beyond this file's
        // size.
        const char huge[2] = {'\xff', '\x7f'};
        f.write(huge, 2);
    }
    expectOpenFails(bad, "cannot be opened");
}
