// Reading an attribute table: a large table of one name field and several
// number fields, opened whole as a study area's table is, its names in
// ASCII, in Windows-1252 with accents, and in UTF-8 (named by its .cpg).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Bench.h"
#include "bench/ShapelibWriters.h"
#include "platform/DbfTable.h"

namespace {

constexpr int kRecords = 20000;

// The table's name field holds `stem` and the record's number.
std::string writeTable(const std::string& folder, const std::string& base, const std::string& stem,
                       const char* cpg) {
    const std::string path = folder + "/" + base + ".dbf";
    TableWriter dbf(path);
    const int name = dbf.addField("NAME", FTString, 40, 0);
    const int id = dbf.addField("ID", FTInteger, 9, 0);
    const int pop = dbf.addField("POP", FTDouble, 12, 2);
    const int cases = dbf.addField("CASES", FTInteger, 9, 0);
    const int rate = dbf.addField("RATE", FTDouble, 12, 4);
    const int area = dbf.addField("AREA", FTDouble, 14, 3);
    for (int r = 0; r < kRecords; ++r) {
        dbf.write(r, name, stem + " " + std::to_string(r + 1));
        dbf.write(r, id, r + 1);
        dbf.write(r, pop, 1000.5 + r);
        dbf.write(r, cases, r % 97);
        dbf.write(r, rate, (r % 97) / 1000.0);
        dbf.write(r, area, 12.125 * (r % 31 + 1));
    }
    dbf.close();
    if (cpg) std::ofstream(folder + "/" + base + ".cpg", std::ios::binary) << cpg;
    return path;
}

BenchRegistration reg("table-read", [] {
    const std::string folder = scratchFolder("table-read").string();
    const struct {
        const char* names;
        std::string stem;
        const char* cpg;
    } variants[] = {
        {"ascii", "Region North East", nullptr},
        {"cp1252", "Regi\xf3n \xd1" "and\xfa S\xe3o", nullptr},
        {"utf8", "Regi\xc3\xb3n \xc3\x91" "and\xc3\xba S\xc3\xa3o", "UTF-8"},
    };
    for (const auto& v : variants) {
        const std::string path = writeTable(folder, v.names, v.stem, v.cpg);
        std::int64_t sink = 0;
        const double secs = medianSeconds(9, [&] { sink += DbfTable::Open(path)->RecordCount(); });
        printFigure("table-read", "N=" + std::to_string(kRecords) + " names=" + v.names, secs,
                    "records=" + std::to_string(sink / 10));
    }
    std::filesystem::remove_all(folder);
});

}  // namespace
