#include "prospective/CusumFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/LineCauses.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"
#include "stats/ParallelFor.h"

namespace {

using modCusum::Rows;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw AppError(RuntimeErrors::InvalidArgument, "The file \"" + path + "\" " + why, CusumFile::kFormatError);
}

// The lines of the file without the blank lines at its end, which are only
// line ends.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines = readTextFileRows(path);
    if (lines.empty()) refuse(path, "is empty.");
    return lines;
}

// What a file of rows is, for the matrix reader and its refusals.
struct RowFile {
    const std::string& path;
    const std::vector<std::string>& lines;
    // The line of row 1: 1 under the cusum file's header, else 0, the
    // first line itself a row that sets how many values every row holds.
    std::size_t first;
    std::int32_t count;  // the values of each row
    std::int32_t rowCount;
    Rows rows;
    const char* rowsHeld;  // what the rows are, for the refusal of their count
    const char* eachLine;  // what a line holds, for the refusal of a blank one
    // For a cusum file's header without its last comma, what the refusals
    // that name the header add: " (a comma after each name, and its last
    // has none)"; else empty.
    std::string headerNote;

    bool underHeader() const noexcept { return first == 1; }
    std::size_t need() const noexcept { return static_cast<std::size_t>(count); }
    // Whether line `i` (from 0) holds `count` values: as many pieces or
    // more, the ones beyond empty.
    bool fits(std::size_t i) const noexcept {
        const std::size_t pieces = commaPieceCount(lines[i]);
        return pieces == need() || (pieces > need() && pieces - blankPiecesAtEnd(lines[i]) <= need());
    }
};

// The count of values most of the lines after line 1 hold (the rows under
// the header, or the lines after the first row), and how many of them.
struct MostHeld {
    std::size_t values = 0, lines = 0, after = 0;
    bool all() const noexcept { return after > 0 && lines == after; }
    // Whether they outvote line 1: more than half of all the lines, line 1
    // among them, hold their count. Over a single line after it, never.
    bool outvotes() const noexcept { return 2 * lines > after + 1; }
};

MostHeld mostHeld(const RowFile& f) {
    const std::size_t from = std::max<std::size_t>(f.first, 1);
    MostHeld m;
    m.after = f.lines.size() - from;
    // A count that more than half of the lines hold is the one left once
    // the lines of unlike counts have cancelled each other in pairs.
    std::size_t votes = 0;
    for (std::size_t i = from; i < f.lines.size(); ++i) {
        const std::size_t values = commaValueCount(f.lines[i]);
        if (votes == 0) m.values = values;
        votes = values == m.values ? votes + 1 : votes - 1;
    }
    for (std::size_t i = from; i < f.lines.size(); ++i)
        if (commaValueCount(f.lines[i]) == m.values) ++m.lines;
    return m;
}

// "the rows under it hold ", "the line after it holds ", "138 of the 139
// lines after it hold ".
std::string heldBy(const MostHeld& m, bool rows) {
    if (m.after == 1) return rows ? "the row under it holds " : "the line after it holds ";
    return (m.all() ? std::string("the ") : integerText(m.lines) + " of the " + integerText(m.after) + " ") +
           (rows ? "rows under it hold " : "lines after it hold ");
}

// The words of a cusum file's header named for the rows under it: "names
// 25 periods in its header on line 1, where the rows under it hold 26
// values: every row must hold a value for each period.", or as a sentence
// of its own, " The header on line 1 names 25 periods, where ...".
std::string headerAgainstRows(const RowFile& f, const MostHeld& m, bool noLastComma, bool sentence = false) {
    const std::string periods = countText(f.need(), "period", "periods");
    return (sentence ? " The header on line 1 names " + periods : "names " + periods + " in its header on line 1") +
           (noLastComma ? f.headerNote : "") + ", where " + heldBy(m, true) + countText(m.values, "value", "values") +
           ": every row must hold a value for each period.";
}

// What a refusal that names line 1 of a file without a header adds where
// that line is a line of names above the rows.
std::string namesNote(const RowFile& f) {
    if (f.underHeader()) return {};
    return namesCause(f.lines.front(), f.lines.size() > 1 ? std::string_view(f.lines[1]) : std::string_view(), 0,
                      f.rows == Rows::Points ? "point" : "region");
}

// Whether the empty piece in column `column` (from 1) of line `i` is one
// of the commas that end a row under a header that names more periods
// than all the rows, or most of them, hold: the header is what to mend,
// not the row. All of them, as a single row is, outvote no header, yet
// agree against it.
bool headerNamesMore(const RowFile& f, std::size_t i, std::size_t column, MostHeld& most) {
    if (!f.underHeader() || column <= commaValueCount(f.lines[i])) return false;
    most = mostHeld(f);
    return most.values < f.need() && (most.all() || most.outvotes());
}

// What the rows as a whole say of a decimal comma, for the cause of a line's
// count: a file that writes a value with a point writes none with a comma,
// so a line's decimal-comma sentence is dropped (two zeros, 0,0, would
// otherwise hide a fault of line 1); and where `orTell` and the line shows
// no cause, a pair elsewhere that only a decimal comma writes names the
// decimal sign (a spreadsheet writes the whole values of a one-period file,
// 0 or 2, as one value among lines of -0,2182).
std::string commaChecked(const RowFile& f, std::string cause, bool orTell) {
    if (cause != kDecimalCommaCause && !(cause.empty() && orTell)) return cause;
    const DecimalCommaSigns signs = decimalCommaSigns(f.lines, f.first);
    if (signs.points) return {};
    if (cause.empty() && signs.tell) return DecimalCommaWatch::cause(*signs.tell);
    return cause;
}

// The refusal of the first line that does not hold `count` values, with
// what it shows of its cause. Line 1 (the header, or the first row) is
// named with the count of the lines after it where they all hold one and
// line 1 shows a cause of its own, or where more than half of all the
// lines hold it and the line that does not fit shows no cause: line 2, or
// any other line that keeps the file's shape, would be blamed for what is
// line 1's.
[[noreturn]] void refuseShape(const RowFile& f, std::size_t misfit) {
    const std::string& line = f.lines[misfit];
    const std::size_t number = misfit + 1, pieces = commaPieceCount(line);
    const std::string cause = commaChecked(
        f, pieces < f.need() ? separatorCause(line, number) : lineCause(line, number, f.need()), true);
    if (const MostHeld most = mostHeld(f); most.values != f.need() && (most.all() || most.outvotes())) {
        const std::string& line1 = f.lines.front();
        const bool outvoted = most.outvotes() && cause.empty();
        if (f.underHeader()) {
            const bool noLastComma = blankPiecesAtEnd(line1) == 0 && most.values == f.need() + 1;
            if (noLastComma || outvoted) refuse(f.path, headerAgainstRows(f, most, noLastComma));
        } else if (const std::string cause1 = commaChecked(f, lineCause(line1, 1, most.values), false);
                   !cause1.empty() || outvoted) {
            refuse(f.path, "holds " + countText(f.need(), "value", "values") + " on line 1, where " +
                               heldBy(most, false) + integerText(most.values) + ": every line must hold as many." +
                               cause1 + namesNote(f));
        }
    }
    if (pieces < f.need())
        refuse(f.path, "has only " + countText(pieces, "value", "values") + " on line " + integerText(number) + ", " +
                           integerText(f.count) + " are needed." + cause);
    const std::string shape = f.underHeader() ? "its header names " + countText(f.need(), "period", "periods") + f.headerNote
                                              : "its first line holds " + integerText(f.count);
    refuse(f.path, "holds " + integerText(commaValueCount(line)) + " values on line " + integerText(number) +
                       ", where " + shape + ": every line must hold as many." + cause);
}

// The commas that end line 1 of a file without a header, where the empty
// piece in column `column` (from 1) of line `i` stands after its last
// value: line 1's commas count the values of every line.
std::string lineOneEndCause(const RowFile& f, std::size_t i, std::size_t column) {
    if (i != 0 || f.underHeader() || column <= commaValueCount(f.lines[0])) return {};
    return emptyEndCause(f.lines[0], 1);
}

// The refusal of a value that is no number, with what the line shows of
// its cause: other separators, the comma that ends the first line of a
// period file, whose commas count the values of every line, or quotes; and
// line 1 of column names. The empty piece after a row's last value under a
// header that names more periods than most rows hold names the header;
// after another line's last value, the count the line holds.
[[noreturn]] void refuseValue(const RowFile& f, std::size_t i, std::size_t column, std::string_view piece) {
    const std::size_t number = i + 1;
    if (MostHeld most; headerNamesMore(f, i, column, most)) refuse(f.path, headerAgainstRows(f, most, false));
    // The empty piece after the last value of a line that fits only by the
    // commas it ends in: the line holds too few values, and is refused as a
    // line of fewer pieces is. A row of cusums ends in one comma, and an
    // empty piece before it is an empty value; line 1 of a period file sets
    // the count itself.
    const std::size_t held = commaValueCount(f.lines[i]);
    if (column > held && (f.underHeader() ? blankPiecesAtEnd(f.lines[i]) == 1 : i > 0)) {
        // The commas at its end are not named: they stand where its missing
        // values would, and without them the line would still be short.
        refuse(f.path, "has only " + countText(held, "value", "values") + " on line " + integerText(number) + ", " +
                           integerText(f.count) + " are needed." +
                           commaChecked(f, separatorCause(f.lines[i], number), true));
    }
    std::string cause = separatorCause(f.lines[i], number);
    if (cause.empty()) cause = lineOneEndCause(f, i, column);
    if (cause.empty()) cause = quoteCause(f.lines[i], number);
    refuse(f.path, "holds \"" + visibleText(piece) + "\" on line " + integerText(number) + ", column " +
                       integerText(column) + ", which is not a number." + cause + (i == 0 ? namesNote(f) : ""));
}

// The point window's refusal of an empty value among the first `count` of
// line `i`, with the cause the line shows: other separators, the comma
// that ends line 1 of a z-score file, whose commas count the values of
// every line, or a header that names more periods than the rows hold.
[[noreturn]] void refuseMissing(const RowFile& f, std::size_t i, std::size_t column) {
    const std::size_t number = i + 1;
    std::string cause = separatorCause(f.lines[i], number);
    if (MostHeld most; cause.empty() && headerNamesMore(f, i, column, most))
        cause = headerAgainstRows(f, most, false, true);
    else if (cause.empty())
        cause = lineOneEndCause(f, i, column);
    throw AppError(RuntimeErrors::InvalidArgument,
                   "There is missing value in row " + integerText(number) + " and column " + integerText(column) +
                       " in the dataset." + cause + (i == 0 ? namesNote(f) : ""),
                   CusumFile::kFormatError);
}

// The matrix of rows 1..rowCount and columns 1..count read from the lines
// from f.first on, row r from line first + r (1-based line numbers in the
// messages). The lines are measured against the row count and against
// `count` before the matrix is sized: a line of more values than `count`
// is refused as one of fewer is, since whatever it holds would be read into
// the wrong periods; and a file whose values can only be numbers written
// with a decimal comma, each read as two, is refused once it is read.
Matrix readRows(const RowFile& f) {
    const std::vector<std::string>& lines = f.lines;
    const std::size_t need = f.need();
    if (f.rows == Rows::Points) {
        // The point window's own test, before the others: an empty value
        // among the first `count` of a line.
        for (std::size_t i = f.first; i < lines.size(); ++i) {
            CommaPieces pieces(lines[i]);
            std::string_view piece;
            for (std::size_t c = 0; c < need && pieces.next(piece); ++c)
                if (piece.empty()) refuseMissing(f, i, c + 1);
        }
    }
    // A blank line among the rows is named itself: counted as a row, it
    // would have the line count blamed, which is not what is wrong.
    for (std::size_t i = f.first; i < lines.size(); ++i)
        if (isBlankLine(lines[i]))
            refuse(f.path, "has an empty line " + integerText(i + 1) + ": every line " + f.eachLine + " one " +
                               (f.rows == Rows::Points ? "point." : "region."));
    const std::size_t held = lines.size() - f.first;
    if (held != static_cast<std::size_t>(f.rowCount))
        refuse(f.path, "holds " + integerText(held) + " " + f.rowsHeld +
                           (f.rows == Rows::Points
                                ? " but the point coordinate file holds " + integerText(f.rowCount) + " points."
                                : " but the study area has " + integerText(f.rowCount) + " regions.") +
                           namesNote(f));
    for (std::size_t i = f.first; i < lines.size(); ++i)
        if (!f.fits(i)) refuseShape(f, i);

    Matrix m = Matrix::Zero(f.rowCount + 1, f.count + 1);
    DecimalCommaWatch watch(need);
    for (std::size_t i = f.first; i < lines.size(); ++i) {
        CommaPieces pieces(lines[i]);
        std::string_view piece;
        for (std::int32_t c = 0; c < f.count && pieces.next(piece); ++c) {
            const auto v = CusumFile::Number(piece);
            if (!v) refuseValue(f, i, static_cast<std::size_t>(c) + 1, piece);
            if (watch.watching()) watch.see(i + 1, static_cast<std::size_t>(c), piece);
            m(static_cast<Eigen::Index>(i - f.first + 1), c + 1) = *v;
        }
    }
    if (const auto tell = watch.tell()) refuse(f.path, DecimalCommaWatch::refusal(*tell));
    return m;
}

}  // namespace

namespace CusumFile {

std::optional<double> Number(std::string_view text) {
    if (text.find_first_not_of("0123456789+-.eE \t") != std::string_view::npos) return std::nullopt;
    return parseNumber(text);
}

std::vector<std::string> Lines(const Matrix& cusum, std::int32_t rows, std::int32_t periods) {
    if (rows >= cusum.rows() || periods >= cusum.cols()) raiseSubscriptOutOfRange("CusumFile::Lines");
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(rows) + 1);
    std::string header;
    for (std::int32_t p = 1; p <= periods; ++p) header += "period" + integerText(p) + ",";
    lines.push_back(std::move(header));
    for (std::int32_t r = 1; r <= rows; ++r) {
        std::string line;
        for (std::int32_t p = 1; p <= periods; ++p) {
            const double v = cusum(r, p);
            if (!std::isfinite(v)) raiseOverflow("CusumFile::Lines");
            line += formatGeneral(v);
            line += ',';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void Write(const std::string& path, const Matrix& cusum, std::int32_t rows, std::int32_t periods) try {
    writeTextFileLines(path, Lines(cusum, rows, periods));
} catch (const std::bad_alloc&) {
    raiseTooLargeToWrite(path, kFormatError);
}

Loaded Read(const std::string& path, std::int32_t rowCount, Rows rows) try {
    const std::vector<std::string> lines = readLines(path);
    Loaded out;
    out.header = lines.front();
    // A header that names no period would load as a file of none, and a
    // continuation from it would start every row from 0 without a word.
    if (isBlankLine(out.header))
        refuse(path, "has an empty line 1: the first line must be the header that names the periods of the cusums "
                     "(period1,period2,...).");
    const std::size_t periods = commaPieceCount(out.header) - 1;  // the commas of the header
    if (periods == 0)
        refuse(path, "has a header that names no period: the first line must name the periods of the cusums, each "
                     "followed by a comma (period1,period2,...)." +
                         separatorCause(out.header, 1));
    if (periods > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1))
        refuse(path, "has a header of more periods than a run can hold.");
    out.periodCount = static_cast<double>(periods);
    out.cusum = readRows(RowFile{path, lines, 1, static_cast<std::int32_t>(periods), rowCount, rows, "rows of cusums",
                                 "under the header must hold the cusums of",
                                 blankPiecesAtEnd(out.header) == 0 ? " (a comma after each name, and its last has none)"
                                                                   : ""});
    return out;
} catch (const std::bad_alloc&) {
    raiseTooLargeToRead(path, kFormatError);
}

}  // namespace CusumFile

namespace PeriodMatrixFile {

std::vector<std::string> Lines(const Matrix& z, std::int32_t rows, std::int32_t columns) {
    if (rows >= z.rows() || columns >= z.cols() || columns < 1) raiseSubscriptOutOfRange("PeriodMatrixFile::Lines");
    for (std::int32_t i = 1; i <= rows; ++i)
        for (std::int32_t t = 1; t <= columns; ++t)
            if (!std::isfinite(z(i, t))) raiseOverflow("PeriodMatrixFile::Lines");
    // Lines are formatted in blocks of rows side by side; each line is
    // the same as one formatted alone.
    std::vector<std::string> lines(static_cast<std::size_t>(rows));
    constexpr std::int32_t kBlock = 64;
    const std::int32_t blocks = (rows + kBlock - 1) / kBlock;
    ParallelFor::forEach(blocks, blocks > 1, [&](std::ptrdiff_t b) {
        const auto first = static_cast<std::int32_t>(b) * kBlock + 1;
        for (std::int32_t i = first; i < first + kBlock && i <= rows; ++i) {
            std::string& line = lines[static_cast<std::size_t>(i - 1)];
            for (std::int32_t t = 1; t <= columns; ++t) {
                if (t > 1) line += ',';
                line += formatMask(z(i, t), "0.0000");
            }
        }
    });
    return lines;
}

Loaded Read(const std::string& path, std::int32_t rowCount, Rows rows, std::int32_t mostColumns) try {
    const std::vector<std::string> lines = readLines(path);
    Loaded out;
    const std::size_t columns = commaPieceCount(lines.front());
    if (columns > static_cast<std::size_t>(mostColumns))
        refuse(path, "has " + integerText(columns) + " values on its first line; a run can have at most " +
                         integerText(mostColumns) + " periods.");
    out.columns = static_cast<std::int32_t>(columns);
    out.z = readRows(RowFile{path, lines, 0, out.columns, rowCount, rows, "lines", "must hold the values of", ""});
    return out;
} catch (const std::bad_alloc&) {
    raiseTooLargeToRead(path, CusumFile::kFormatError);
}

}  // namespace PeriodMatrixFile
