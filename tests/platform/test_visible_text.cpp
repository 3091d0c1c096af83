// Quoted text shows every character that cannot be seen by its code, range
// by range, at each range's edges and across it, and leaves the visible
// characters just outside each range as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Utf8Text.h"
#include "tests/support/Utf8Of.h"

namespace {

std::string code(std::uint32_t c) {
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    for (std::uint32_t v = c; v != 0 || hex.size() < 4; v >>= 4) hex.insert(hex.begin(), digits[v & 0xF]);
    return "<U+" + hex + ">";
}

}  // namespace

TEST(VisibleText, EveryCharacterOfEachInvisibleRangeIsWrittenByItsCode) {
    const struct {
        const char* name;
        std::uint32_t first, last;
    } ranges[] = {
        {"the C0 controls", 0x0000, 0x001F},
        {"DEL and the C1 controls (0x81, 0x8D, 0x8F, 0x90 and 0x9D of Windows-1252 among them)", 0x007F, 0x009F},
        {"the no-break space", 0x00A0, 0x00A0},
        {"the soft hyphen", 0x00AD, 0x00AD},
        {"the combining grapheme joiner", 0x034F, 0x034F},
        {"the Arabic letter mark", 0x061C, 0x061C},
        {"the Hangul fillers", 0x115F, 0x1160},
        {"the Khmer inherent vowels", 0x17B4, 0x17B5},
        {"the Mongolian selectors and vowel separator", 0x180B, 0x180F},
        {"the typographic spaces, zero-width ones and direction marks", 0x2000, 0x200F},
        {"the separators, embeddings, overrides and narrow no-break space", 0x2028, 0x202F},
        {"the medium mathematical space, word joiner, invisible operators and isolates", 0x205F, 0x206F},
        {"the ideographic space", 0x3000, 0x3000},
        {"the Hangul filler", 0x3164, 0x3164},
        {"the variation selectors", 0xFE00, 0xFE0F},
        {"the byte order mark", 0xFEFF, 0xFEFF},
        {"the half-width Hangul filler", 0xFFA0, 0xFFA0},
        {"the specials before the replacement characters", 0xFFF0, 0xFFFB},
        {"the tag characters and the variation selectors after them", 0xE0000, 0xE0FFF},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        for (std::uint32_t c = r.first; c <= r.last; ++c) {
            SCOPED_TRACE(code(c));
            ASSERT_EQ(visibleText("1" + utf8Of(c) + "5"), "1" + code(c) + "5");
        }
    }
    // A value as a spreadsheet writes it, a no-break space after it.
    EXPECT_EQ(visibleText("-0.261724\xC2\xA0"), "-0.261724<U+00A0>");
    // The right-to-left override, which would turn the rest of the line.
    EXPECT_EQ(visibleText("P\xE2\x80\xAE" "21"), "P<U+202E>21");
}

TEST(VisibleText, TheVisibleNeighboursOfEachRangeStayAsTheyAre) {
    const std::uint32_t visible[] = {
        0x0020, 0x0021, 0x007E, 0x00A1, 0x00AC, 0x00AE, 0x00E9, 0x034E, 0x0350, 0x061B, 0x061D, 0x115E, 0x1161,
        0x17B3, 0x17B6, 0x180A, 0x1810, 0x1FFE, 0x2010, 0x2027, 0x2030, 0x205E, 0x2070, 0x2FFF, 0x3001, 0x3163,
        0x3165, 0xFDFF, 0xFE10, 0xFEFE, 0xFF10, 0xFF9F, 0xFFA1, 0xFFEE, 0xFFFC, 0xFFFD, 0x1F600, 0xF0000,
    };
    for (const std::uint32_t c : visible) {
        SCOPED_TRACE(code(c));
        EXPECT_EQ(visibleText("1" + utf8Of(c) + "5"), "1" + utf8Of(c) + "5");
    }
}
