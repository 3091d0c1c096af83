#pragma once
// Point files in which one point lies so far from the others (though not
// so far that the readers refuse it) that the point map, fitting it into
// the picture, draws all the others on one spot, and files in which no
// single point stands apart: the cases both point windows' runs are driven
// with. A run with a kernel cannot measure the hull of such points; it
// names the points apart, or, when there are none, says only that the
// points lie on one line.

#include <string>
#include <vector>

namespace points_drawn_apart {

struct Point {
    std::string id, x, y;  // as written in the file
};

struct Case {
    const char* name;
    std::vector<Point> points;  // in file order
    const char* apart;          // what the refusal says of the points apart; null: none
    bool several = false;       // more than one point named
    // The point cluster window's picture draws the spot across two pixels,
    // which gives the drawn hull an area, and the points do not lie on one
    // line in their own coordinates: that window runs them.
    bool clusterRuns = false;
    // That picture draws the spot across two pixels, and the points lie on
    // one line in their own coordinates: the refusal does not say the drawn
    // hull has no area, which it has.
    bool clusterDrawsArea = false;
};

// `count` points about (1E+5, 2E+5), those of `replaced` (line, x, y) in
// place of their own.
inline std::vector<Point> fieldOf(int count, const std::vector<Point>& replaced) {
    std::vector<Point> out;
    for (int k = 1; k <= count; ++k)
        out.push_back({"P" + std::to_string(k), std::to_string(100000 + (k * 37) % 101),
                       std::to_string(200000 + (k * 59) % 89)});
    for (const Point& p : replaced) {
        Point& at = out[static_cast<std::size_t>(std::stoi(p.id) - 1)];
        at.x = p.x;
        at.y = p.y;
    }
    return out;
}

// Eight points about (1E+5, 2E+5), that on `line` replaced by (x, y).
inline std::vector<Point> fieldWith(int line, const char* x, const char* y) {
    return fieldOf(8, {{std::to_string(line), x, y}});
}

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a far X on the first line", fieldWith(1, "1E+150", "200020"),
         "the point on line 1 (P1) lies so far from the others, at the X coordinate 1E+150, that the map draws all "
         "the others on one spot"},
        {"a far Y on the last line", fieldWith(8, "100030", "-1E+154"),
         "the point on line 8 (P8) lies so far from the others, at the Y coordinate -1E+154, that the map draws all "
         "the others on one spot"},
        {"a far X on a middle line", fieldWith(5, "1E+152", "200020"),
         "the point on line 5 (P5) lies so far from the others, at the X coordinate 1E+152, that the map draws all "
         "the others on one spot"},
        {"a far point off both axes, farther in Y", fieldWith(4, "3E+151", "2E+153"),
         "the point on line 4 (P4) lies so far from the others, at the Y coordinate 2E+153, that the map draws all "
         "the others on one spot"},
        {"a far point off both axes, farther in X", fieldWith(4, "-4E+153", "1E+150"),
         "the point on line 4 (P4) lies so far from the others, at the X coordinate -4E+153, that the map draws all "
         "the others on one spot"},
        // Not so far that the doubles cannot tell the others apart where
        // the map would draw them: the rounding may draw them across the
        // border of two pixels, which gives the hull an area.
        {"a point at X 1E+12", fieldWith(3, "1E+12", "200020"),
         "the point on line 3 (P3) lies so far from the others, at the X coordinate 1000000000000, that the map draws "
         "all the others on one spot",
         false, false, true},
        {"a point at X -1E+9 on the first line", fieldWith(1, "-1E+9", "200007"),
         "the point on line 1 (P1) lies so far from the others, at the X coordinate -1000000000, that the map draws "
         "all the others on one spot",
         false, true},
        {"a far point among 50", fieldOf(50, {{"27", "100040", "1E+150"}}),
         "the point on line 27 (P27) lies so far from the others, at the Y coordinate 1E+150, that the map draws all "
         "the others on one spot"},
        {"two far points on one X", fieldOf(8, {{"3", "1E+150", "200020"}, {"6", "1E+150", "200070"}}),
         "the points on line 3 (P3), at the X coordinate 1E+150, and on line 6 (P6), at the X coordinate 1E+150, lie "
         "so far from the others that the map draws all the others on one spot",
         true},
        {"far points at both ends", fieldOf(8, {{"1", "1E+150", "200020"}, {"8", "-1E+150", "200020"}}),
         "the points on line 1 (P1), at the X coordinate 1E+150, and on line 8 (P8), at the X coordinate -1E+150, lie "
         "so far from the others that the map draws all the others on one spot",
         true},
        {"two far points on one spot", fieldOf(8, {{"4", "1E+150", "200020"}, {"5", "1E+150", "200020"}}),
         "the points on line 4 (P4), at the X coordinate 1E+150, and on line 5 (P5), at the X coordinate 1E+150, lie "
         "so far from the others that the map draws all the others on one spot",
         true},
        {"two groups 1E+153 apart",
         fieldOf(8, {{"5", "1E+153", "200010"}, {"6", "1E+153", "200050"}, {"7", "1E+153", "200030"},
                     {"8", "1E+153", "200070"}}),
         "the points on line 5 (P5), at the X coordinate 1E+153, on line 6 (P6), at the X coordinate 1E+153, on line "
         "7 (P7), at the X coordinate 1E+153, and 1 more lie so far from the others that the map draws all the others "
         "on one spot",
         true},
        {"points on one slanted line", {{"a", "0", "0"}, {"b", "1", "1"}, {"c", "2", "2"}, {"d", "3", "3"}}, nullptr},
        // The others share one spot in their own coordinates: the far point
        // has not put them there.
        {"a far point beside others on one spot",
         {{"a", "5", "5"}, {"b", "5", "5"}, {"c", "1E+150", "7"}, {"d", "5", "5"}, {"e", "5", "5"}}, nullptr},
    };
    return all;
}

// Points of which a few lie far from the others, though the map still
// draws the others apart and their hull has an area, as drawn and in their
// own coordinates: the point cluster window runs them, as it always did.
// The point cusum window's smaller picture draws the first two with a hull
// without area, which it always refused; it names the points apart there.
struct Running {
    const char* name;
    std::vector<Point> points;  // in file order
    const char* cusumApart;     // what the cusum window's refusal says of the points apart; null: it runs
    bool several = false;       // more than one point named
};

inline const std::vector<Running>& runningCases() {
    static const std::vector<Running> all = {
        {"a town and a road across the map",
         {{"t1", "0", "0"}, {"t2", "1", "1.5"}, {"t3", "2", "0.5"}, {"r1", "300", "0"}, {"r2", "600", "1"},
          {"r3", "1000", "0"}},
         "the points on line 4 (r1), at the X coordinate 300, on line 5 (r2), at the X coordinate 600, and on line 6 "
         "(r3), at the X coordinate 1000, lie so far from the others that the map draws all the others on one spot",
         true},
        {"a thin triangle", {{"a", "0", "0"}, {"b", "2", "2"}, {"c", "1000", "0"}},
         "the point on line 3 (c) lies so far from the others, at the X coordinate 1000, that the map draws all the "
         "others on one spot"},
        // Lower, so that both pictures draw the town across two rows of
        // pixels.
        {"a town and a lower road",
         {{"t1", "0", "0"}, {"t2", "1", "1.5"}, {"t3", "2", "0.5"}, {"r1", "300", "-3"}, {"r2", "600", "-2"},
          {"r3", "1000", "-3"}},
         nullptr},
        {"a thin triangle with a lower corner", {{"a", "0", "0"}, {"b", "2", "2"}, {"c", "1000", "-3"}}, nullptr},
    };
    return all;
}

// What the refusal says after its first words: the points apart named, or
// nothing.
inline std::string named(const Case& c) { return c.apart ? std::string(": ") + c.apart : std::string(); }

}  // namespace points_drawn_apart
