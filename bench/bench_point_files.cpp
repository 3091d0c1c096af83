// The point files as the point windows read them: a coordinate file of the
// point cusum and a point case file of the cluster test, 200,000 points
// each, every byte decoded and every line measured against its file's shape.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/ScratchFolder.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "prospective/PointCusum.h"
#include "retrospective/PointCaseFile.h"

namespace {

constexpr int kPoints = 200000;

const BenchRegistration pointFiles("point-files-read", [] {
    const std::string folder = scratchFolder("point-files-read").string();
    std::vector<std::string> coordinates, cases;
    coordinates.reserve(kPoints);
    cases.reserve(kPoints);
    for (long long i = 1; i <= kPoints; ++i) {
        const std::string point = "PT" + std::to_string(i) + "," + formatGeneral(500000.0 + (i * 7919 % 30011) * 0.7) +
                                  "," + formatGeneral(4000000.0 + (i * 104729 % 29989) * 0.3);
        coordinates.push_back(point);
        cases.push_back(point + "," + std::to_string(1000 + i % 977) + "," + std::to_string(i % 13));
    }
    const std::string coordinatePath = folder + "/points.txt", casePath = folder + "/cases.txt";
    writeTextFileLines(coordinatePath, coordinates);
    writeTextFileLines(casePath, cases);
    const std::string sizes = "N=" + std::to_string(kPoints);
    printFigure("point-coordinate-read", sizes, medianSeconds(5, [&] { PointCoordinateFile::Read(coordinatePath); }));
    printFigure("point-case-read", sizes, medianSeconds(5, [&] {
                    PointCaseFile::read(casePath, PointCaseFile::Format::PopulationCase);
                }));
    std::filesystem::remove_all(folder);
});

}  // namespace
