// A dBASE logical field as other programs write it: dBASE writes T, F, Y and
// N, but many writers put the letters in lower case, and a blank or "?" is
// a logical not set. Each letter reads the same in either case.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <string>
#include <vector>

#include "platform/DbfTable.h"
#include "tests/support/TestPaths.h"

namespace {

struct Logical {
    const char* stored;  // the byte the field holds
    DbfValue::Kind kind;
    double number;
    const char* shown;
};

const Logical kLogicals[] = {
    {"T", DbfValue::Kind::Boolean, -1.0, "True"},  {"t", DbfValue::Kind::Boolean, -1.0, "True"},
    {"Y", DbfValue::Kind::Boolean, -1.0, "True"},  {"y", DbfValue::Kind::Boolean, -1.0, "True"},
    {"F", DbfValue::Kind::Boolean, 0.0, "False"},  {"f", DbfValue::Kind::Boolean, 0.0, "False"},
    {"N", DbfValue::Kind::Boolean, 0.0, "False"},  {"n", DbfValue::Kind::Boolean, 0.0, "False"},
    {"?", DbfValue::Kind::Null, 0.0, ""},          {" ", DbfValue::Kind::Null, 0.0, ""},
};

}  // namespace

TEST(DbfLogicals, EachLetterReadsTheSameInEitherCase) {
    const std::string path = scratchDir("dbf-logicals") + "/flags.dbf";
    DBFHandle h = DBFCreate(path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "OK", FTLogical, 1, 0);
    int record = 0;
    for (const Logical& l : kLogicals) {
        std::string byte = l.stored;
        DBFWriteAttributeDirectly(h, record++, 0, byte.data());
    }
    DBFClose(h);

    const auto t = DbfTable::Open(path);
    ASSERT_EQ(t->RecordCount(), static_cast<int>(std::size(kLogicals)));
    t->MoveFirst();
    for (const Logical& l : kLogicals) {
        SCOPED_TRACE(std::string("'") + l.stored + "'");
        ASSERT_FALSE(t->IsEOF());
        const DbfValue v = t->Value("OK");
        EXPECT_EQ(v.kind, l.kind);
        EXPECT_EQ(v.number, l.number);
        EXPECT_EQ(v.ToText(), l.shown);
        t->MoveNext();
    }
}
