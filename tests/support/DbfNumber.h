#pragma once
// Numbers read from and written into a dBASE table with a point whatever
// the C library's locale: shapelib reads them with atof and writes them
// with printf, which take a comma there under a German or Turkish locale,
// and the tables the tests and the benchmark write and check must be the
// same on every desktop.

#include <shapefil.h>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

// The number a field holds, read with a point whatever the locale (shapelib's
// DBFReadDoubleAttribute reads with atof); 0 for a blank or unreadable one.
inline double readDbfNumber(DBFHandle dbf, int record, int field) {
    std::string_view text = DBFReadStringAttribute(dbf, record, field);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A number written as shapelib's DBFWriteDoubleAttribute writes it,
// right-aligned in the field with the field's decimals. A number too wide
// for its field fills it with stars and gives false, as shapelib's writer
// does.
inline bool writeDbfNumber(DBFHandle dbf, int record, int field, double value) {
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, field, nullptr, &width, &decimals);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc() || r.ptr - buf > width) {
        std::string stars(static_cast<std::size_t>(width), '*');
        DBFWriteAttributeDirectly(dbf, record, field, stars.data());
        return false;
    }
    std::string cell = std::string(static_cast<std::size_t>(width - (r.ptr - buf)), ' ') + std::string(buf, r.ptr);
    return DBFWriteAttributeDirectly(dbf, record, field, cell.data()) != 0;
}
