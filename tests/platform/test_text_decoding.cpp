// Decoding the code pages of attribute tables through the C library's
// converter: Windows-1252 as it always was read, and bytes a page leaves
// unassigned or sequences it does not hold.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/TextDecoding.h"
#include "tests/support/Utf8Of.h"

namespace {

// Windows-1252's bytes 0x80-0x9F as the program read them before the
// converter did; 0xA0-0xFF are the Latin-1 characters of their own value.
// The five unassigned bytes keep their own value, as Windows maps them.
constexpr std::array<char16_t, 32> kWindows1252Low = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One value of a code page and the text it reads as.
struct DecodeCase {
    const char* name;
    const char* charset;
    std::string bytes, utf8;
};

template <std::size_t N>
void expectDecoded(const DecodeCase (&cases)[N]) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextDecoder decoder(CodePage{c.charset});
        EXPECT_EQ(decoder.decode(c.bytes), c.utf8);
        // The same decoder again: nothing of the last value is left over.
        EXPECT_EQ(decoder.decode(c.bytes), c.utf8);
    }
}

TEST(TextDecoding, EveryByteOfWindows1252ReadsAsItAlwaysDid) {
    const TextDecoder decoder(CodePage::windows1252());
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char32_t cp = b >= 0x80 && b < 0xA0 ? char32_t(kWindows1252Low[static_cast<std::size_t>(b - 0x80)])
                                                  : char32_t(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(decoder.decode(byte), utf8Of(cp));
        EXPECT_EQ(decodeToUtf8(byte, CodePage::windows1252()), utf8Of(cp));
        all += byte;
        expected += utf8Of(cp);
    }
    // At once, between runs of ASCII.
    EXPECT_EQ(decoder.decode("ab" + all + "cd"), "ab" + expected + "cd");
}

TEST(TextDecoding, ABytePageDoesNotHoldBecomesTheReplacementCharacter) {
    const std::string fffd = "\xef\xbf\xbd";
    const DecodeCase cases[] = {
        {"Windows-1250 unassigned 0x81", "CP1250", "a\x81" "b\xa3", "a" + fffd + "b\xc5\x81"},
        {"Windows-1253 unassigned 0xAA", "CP1253", "\xaa\xc1", fffd + "\xce\x91"},
        {"Windows-1253 unassigned at the end", "CP1253", "\xc1\xd2", "\xce\x91" + fffd},
        {"IBM866 has all 256", "IBM866", "\xff", "\xc2\xa0"},
        {"Windows-932 lead byte at the end", "CP932", "A\x93", "A" + fffd},
        {"Windows-932 lead byte before a blank", "CP932", "\x93 A\x93\x8c", fffd + " A東"},
        {"Windows-932 unassigned 0xA0", "CP932", "\xa0" "b", fffd + "b"},
        {"Windows-932 backslash after a lead byte", "CP932", "\x95\\", "表"},
        {"Windows-936 a lone 0xFF", "CP936", "x\xff\xb1\xb1", "x" + fffd + "北"},
        {"Windows-1258 combines its accent", "CP1258", "a\xec", "\xc3\xa1"},
        {"ASCII alone is copied", "CP932", "plain \\ text~", "plain \\ text~"},
    };
    expectDecoded(cases);
}

// Pages that hold a letter back until they see whether an accent follows
// it: the last letter of a value, and the one before a fault, are kept.
TEST(TextDecoding, ALetterHeldForTheAccentAfterItIsNotLost) {
    const std::string fffd = "\xef\xbf\xbd";
    const DecodeCase cases[] = {
        {"Windows-1255 Hebrew", "CP1255", "\xf9\xec\xe5\xed", "שלום"},
        {"Windows-1255 a letter alone", "CP1255", "\xf9", "ש"},
        {"Windows-1258 accents", "CP1258", "H\xe0 N\xf4\xf2i", "Hà Nội"},
        {"Windows-1258 ASCII after a letter", "CP1258", "\xc3" "A", "ĂA"},
        {"Windows-1258 letter before an unassigned byte", "CP1258", "A\x81", "A" + fffd},
        {"Windows-1258 letter on both sides of a fault", "CP1258", "\xc3\x81" "B", "Ă" + fffd + "B"},
        {"TCVN", "TCVN", "Vi\xd6t Nam", "Việt Nam"},
        {"TCVN accents", "TCVN", "H\xb5 N\xe9i", "Hà Nội"},
    };
    expectDecoded(cases);
}

// A page that shifts between character sets by escapes is no page of a
// table's text: its escapes would pass as text. Pages with a letter or sign
// of their own on a byte below 0x80 are decoded, that byte included.
TEST(TextDecoding, PagesThatShiftByEscapesAreNotDecoded) {
    for (const char* name : {"ISO-2022-JP", "UTF-7", "ISO-2022-KR", "UTF-16"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(codePageFromName(name).has_value());
    }
    // Made anyway, such a decoder reads the escapes as escapes.
    EXPECT_EQ(TextDecoder(CodePage{"ISO-2022-JP"}).decode("\x1b$B0!\x1b(B"), "亜");
    ASSERT_TRUE(codePageFromName("TCVN").has_value());
    EXPECT_EQ(TextDecoder(*codePageFromName("TCVN")).decode("\x01" "a"), "Úa");
    ASSERT_TRUE(codePageFromNumber(864).has_value());
    EXPECT_EQ(TextDecoder(*codePageFromNumber(864)).decode("5%"), "5\xd9\xaa");
}

// A long value of a multi-byte page, past any first guess of its size.
TEST(TextDecoding, ALongValueOfAMultiBytePageIsDecodedWhole) {
    std::string bytes, utf8;
    for (int i = 0; i < 3000; ++i) {
        bytes += "\x93\x8c" "a";
        utf8 += "東a";
    }
    EXPECT_EQ(TextDecoder(CodePage{"CP932"}).decode(bytes), utf8);
}

TEST(TextDecoding, APageTheConverterCannotOpenIsReadAsWindows1252) {
    EXPECT_EQ(TextDecoder(CodePage{"KLINGON"}).decode("Caf\xe9 \x80"), "Caf\xc3\xa9 \xe2\x82\xac");
}

TEST(TextDecoding, CodePagesAreNamedAsWindowsNamesThem) {
    EXPECT_EQ(codePageName(CodePage{"CP1250"}), "Windows-1250");
    EXPECT_EQ(codePageName(CodePage{"CP932"}), "Windows-932");
    EXPECT_EQ(codePageName(CodePage{"IBM852"}), "IBM852");
    EXPECT_EQ(codePageName(CodePage{"CP737"}), "CP737");
    EXPECT_EQ(codePageName(CodePage::utf8()), "UTF-8");
}

}  // namespace
