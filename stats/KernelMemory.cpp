/*
 * Checks whether a set of square double matrices would fit in the machine's physical memory, and
 * raises an out-of-memory error naming both sizes if they would not. Require works out the bytes
 * needed and compares them with the page count times the page size from sysconf; sizeText prints
 * both figures in decimal MB or GB, rounded up.
 */
#include "stats/KernelMemory.h"

#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/Error.h"
#include "platform/Format.h"

namespace KernelMemory {

namespace {

// A size as people read it: "750 MB", "2.5 GB", "80 GB".
std::string sizeText(double bytes) {
    constexpr double kMB = 1e6, kGB = 1e9;
    if (bytes < kGB) return integerText(static_cast<long long>(std::ceil(bytes / kMB))) + " MB";
    if (bytes < 10 * kGB) {
        // Rounding up to tenths: 2.53e9 bytes gives ceil(25.3) = 26 tenths, printed as "2.6 GB".
        const long long tenths = static_cast<long long>(std::ceil(bytes / kGB * 10));
        return integerText(tenths / 10) + "." + integerText(tenths % 10) + " GB";
    }
    return integerText(static_cast<long long>(std::ceil(bytes / kGB))) + " GB";
}

}  // namespace

void Require(std::int64_t count, int matrices, const char* rows, const char* source) {
    // Each matrix is indexed 0..count. For example, count 9999 with 5 matrices needs 5 * 8 *
    // 10000² = 4e9 bytes, printed as "4.0 GB".
    const double side = static_cast<double>(count) + 1.0;
    const double bytes = static_cast<double>(matrices) * 8.0 * side * side;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return;  // unknown: the allocation itself will tell
    const double physical = static_cast<double>(pages) * static_cast<double>(pageSize);
    if (bytes <= physical) return;
    raiseOutOfMemory(source, "There is not enough memory for the kernel matrices of " + integerText(count) + " " +
                                 rows + ": they would need about " + sizeText(bytes) + ", and this computer has " +
                                 sizeText(physical) + ".");
}

}  // namespace KernelMemory
