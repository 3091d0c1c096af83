#pragma once
// Point files in which one point lies so far from the others (though not
// so far that the readers refuse it) that the point map, fitting it into
// the picture, draws all the others on one spot, and files in which no
// single point stands apart: the cases both point windows' runs are driven
// with. A run with a kernel cannot measure the hull of such points; it
// names the point apart, or, when there is none, says only that the points
// lie on one line.

#include <string>
#include <vector>

namespace points_drawn_apart {

struct Point {
    std::string id, x, y;  // as written in the file
};

struct Case {
    const char* name;
    std::vector<Point> points;  // in file order
    const char* point;          // the point the refusal names, "line 5 (P5)"; null: none
    const char* coordinate;     // the coordinate it names, "X coordinate 1E+150"
};

// Eight points about (1E+5, 2E+5), that on `line` replaced by (x, y).
inline std::vector<Point> fieldWith(int line, const char* x, const char* y) {
    std::vector<Point> out;
    for (int k = 1; k <= 8; ++k)
        out.push_back({"P" + std::to_string(k), k == line ? x : std::to_string(100000 + (k * 37) % 101),
                       k == line ? y : std::to_string(200000 + (k * 59) % 89)});
    return out;
}

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a far X on the first line", fieldWith(1, "1E+150", "200020"), "line 1 (P1)", "X coordinate 1E+150"},
        {"a far Y on the last line", fieldWith(8, "100030", "-1E+154"), "line 8 (P8)", "Y coordinate -1E+154"},
        {"a far X on a middle line", fieldWith(5, "1E+152", "200020"), "line 5 (P5)", "X coordinate 1E+152"},
        {"a far point off both axes, farther in Y", fieldWith(4, "3E+151", "2E+153"), "line 4 (P4)",
         "Y coordinate 2E+153"},
        {"a far point off both axes, farther in X", fieldWith(4, "-4E+153", "1E+150"), "line 4 (P4)",
         "X coordinate -4E+153"},
        {"points on one slanted line", {{"a", "0", "0"}, {"b", "1", "1"}, {"c", "2", "2"}, {"d", "3", "3"}}, nullptr,
         nullptr},
        // The others share one spot in their own coordinates: the far point
        // has not put them there.
        {"a far point beside others on one spot",
         {{"a", "5", "5"}, {"b", "5", "5"}, {"c", "1E+150", "7"}, {"d", "5", "5"}, {"e", "5", "5"}}, nullptr, nullptr},
    };
    return all;
}

// What the refusal says after its first words: the point apart named, or
// nothing.
inline std::string named(const Case& c) {
    return c.point ? std::string(": the point on ") + c.point + " lies so far from the others, at the " + c.coordinate +
                         ", that the map draws all the others on one spot"
                   : std::string();
}

}  // namespace points_drawn_apart
