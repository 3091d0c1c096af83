// Names of a study area in the code page its table names, through the main
// frame's real open road: the attribute table, the cusum lists and the saved
// report show them as they are written; a code page this program cannot
// decode is named once and the study area still opens.
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/frmAttTable.h"
#include "platform/DbfTable.h"
#include "prospective/frmUnivariate.h"
#include "tests/app/FrameFixture.h"
#include "tests/support/TestPaths.h"

namespace frametest {
namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Three regions named `names` (bytes as the table holds them) in a table
// written with `codePage` (a .cpg text or "LDID/n"), with the z-scores Z1-Z3:
// the first region's far above any threshold, the others' naught.
std::string writeNamedArea(const std::string& folder, const std::vector<std::string>& names,
                           const char* codePage) {
    const std::string base = folder + "/names";
    writeShapes(base, threeRegions());
    DBFHandle h = DBFCreateEx((base + ".dbf").c_str(), codePage);
    EXPECT_NE(h, nullptr);
    DBFAddField(h, "ID", FTInteger, 9, 0);
    DBFAddField(h, "NAME", FTString, 30, 0);
    for (const char* z : {"Z1", "Z2", "Z3"}) DBFAddField(h, z, FTInteger, 9, 0);
    for (int i = 0; i < 3; ++i) {
        DBFWriteIntegerAttribute(h, i, 0, i + 1);
        DBFWriteStringAttribute(h, i, 1, names[static_cast<std::size_t>(i)].c_str());
        for (int z = 2; z <= 4; ++z) DBFWriteIntegerAttribute(h, i, z, i == 0 ? 9 : 0);
    }
    DBFClose(h);
    return base + ".shp";
}

class FrameCodePages : public FrameTest {};

TEST_F(FrameCodePages, NamesShowInTheAttributeTableTheCusumListsAndTheReportAsWritten) {
    const std::vector<std::string> polish1250 = {"\xa3\xf3" "d\x9f", "\xaf" "ary", "Gda\xf1" "sk"};
    const std::vector<std::string> polish = {"Łódź", "Żary", "Gdańsk"};
    const std::vector<std::string> greek1253 = {"\xc1\xe8\xde\xed\xe1",
                                                "\xc8\xe5\xf3\xf3\xe1\xeb\xef\xed\xdf\xea\xe7",
                                                "\xd0\xdc\xf4\xf1\xe1"};
    const std::vector<std::string> greek = {"Αθήνα", "Θεσσαλονίκη", "Πάτρα"};
    const struct {
        const char* name;
        const char* codePage;  // a .cpg text or "LDID/n"
        std::vector<std::string> bytes, names;
    } cases[] = {
        {".cpg ANSI 1250", "ANSI 1250", polish1250, polish},
        {"language driver 0xC8 alone", "LDID/200", polish1250, polish},
        {"language driver 0xCB", "LDID/203", greek1253, greek},
        {".cpg 1253", "1253", greek1253, greek},
        {"UTF-8 with neither a .cpg nor a driver", "LDID/0", polish, polish},
        {"Spanish in Windows-1252 by driver 0x57", "LDID/87", {"M\xe1laga", "C\xe1" "diz", "Logro\xf1o"},
         {"Málaga", "Cádiz", "Logroño"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratchDir("frame-code-pages");
        frmUnivariate* u = openProWithNames(writeNamedArea(folder, c.bytes, c.codePage));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(takeMessages(), std::vector<std::string>{});

        frame->mnuAttTable_Click();
        frmAttTable* table = ctx->find<frmAttTable>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->MSFlexGrid1->item(0, 1)->text(), QString::fromStdString(c.names[0]));
        for (int r = 0; r < 3; ++r) EXPECT_EQ(table->TextMatrix(r + 1, 2), c.names[static_cast<std::size_t>(r)]);

        // The first region's z-scores pass the threshold: its name is listed.
        const auto& t = *ctx->state.area.dbfRecordset;
        u->selectStartField(t.FieldIndex("Z1"));
        u->selectEndField(t.FieldIndex("Z3"));
        u->cmdCalc_Click();
        ASSERT_EQ(u->regionLines().size(), 1u);
        EXPECT_NE(u->regionLines()[0].find(c.names[0]), std::string::npos) << u->regionLines()[0];
        EXPECT_NE(u->periodLines()[2].find(c.names[0]), std::string::npos) << u->periodLines()[2];

        dlg->queueFile(folder + "/report.txt");
        u->cmdSaveResult_Click();
        const std::string report = readBytes(folder + "/report.txt");
        EXPECT_NE(report.find(c.names[0]), std::string::npos) << report;
        EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    }
}

TEST_F(FrameCodePages, ACodePageThatCannotBeDecodedIsNamedOnceAndTheStudyAreaOpens) {
    const std::vector<std::string> names = {"Caf\xe9", "B", "C"};
    const std::string readAs = ", which this program cannot decode: its names are read as Windows-1252.";
    const struct {
        const char* codePage;
        std::string notice;  // after the path; empty for none
    } cases[] = {
        {"CP99999", "\" names the code page \"CP99999\" (in its .cpg file)" + readAs},
        {"KLINGON", "\" names the code page \"KLINGON\" (in its .cpg file)" + readAs},
        {"LDID/66",
         "\" names the language driver 66 (in its header), which stands for no code page this program knows: its "
         "names are read as Windows-1252."},
        {"LDID/0", ""},
        {"1252", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string folder = scratchDir("frame-code-pages-unknown");
        openPro(writeNamedArea(folder, names, c.codePage));
        const std::string dbf = folder + "/names.dbf";
        if (c.notice.empty()) {
            EXPECT_EQ(takeMessages(), std::vector<std::string>{});
        } else {
            ASSERT_EQ(dlg->messages.size(), 1u);
            EXPECT_EQ(dlg->messages[0].icon, MsgIcon::Information);
            EXPECT_EQ(takeMessages(), std::vector<std::string>{"The attribute table \"" + dbf + c.notice});
        }
        ASSERT_NE(ctx->state.area.dbfRecordset, nullptr);
        EXPECT_EQ(ctx->state.area.dbfRecordset->Path(), dbf);
        EXPECT_EQ(ctx->state.area.dbfRecordset->ValueAt(1, 1).text, "Café");
    }
}

}  // namespace
}  // namespace frametest
