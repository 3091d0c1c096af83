/*
 * Parses the records of a .shp file. headerBox reads the main header's box, readParts checks one
 * parts record's counts and part starts against the bytes at hand, and walk steps from record to
 * record behind the main header, handing each one to a callback. The walk runs over bytes held in
 * memory or over a file read through a block buffer, and both give the same Record view. A walk
 * stops at the first record it cannot read whole and gives the reason in its result.
 */
#include "geometry/ShpRecords.h"

#include <algorithm>
#include <array>

#include "platform/BinaryFile.h"
#include "platform/FileChecks.h"
#include "platform/Format.h"

namespace ShpRecords {

namespace {

// k counts from 0 and the text counts from 1, so k = 0 reads "record 1".
std::string recordText(std::int32_t k) { return "record " + integerText(k + 1); }

}  // namespace

// The box is four doubles at header bytes 36 to 67, in the order Xmin, Ymin, Xmax, Ymax.
HeaderBox headerBox(const unsigned char* header) {
    HeaderBox b;
    b.Xmin = byteorder::loadDouble(header + 36);
    b.Ymin = byteorder::loadDouble(header + 44);
    b.Xmax = byteorder::loadDouble(header + 52);
    b.Ymax = byteorder::loadDouble(header + 60);
    return b;
}

double Parts::x(std::int32_t i) const { return byteorder::loadDouble(xy + 16 * static_cast<std::size_t>(i)); }
double Parts::y(std::int32_t i) const { return byteorder::loadDouble(xy + 16 * static_cast<std::size_t>(i) + 8); }

// body starts at the record's box, just behind its shape type. On success the result is empty.
// Otherwise it gives the reason and out may be partly filled. out.box and out.xy point into body,
// so body must outlive out. With 2 parts and 5 points the record needs 40 + 8 + 80 = 128 bytes.
std::string readParts(const unsigned char* body, std::int64_t available, Parts& out) {
    if (available < 40) return "the record runs past the end of the file";
    out.box = body;
    out.numParts = byteorder::loadInt32LE(body + 32);
    out.numPoints = byteorder::loadInt32LE(body + 36);
    if (out.numParts <= 0) return "part count " + integerText(out.numParts);
    if (out.numPoints < 0) return "point count " + integerText(out.numPoints);
    const std::int64_t need =
        40 + 4 * static_cast<std::int64_t>(out.numParts) + 16 * static_cast<std::int64_t>(out.numPoints);
    if (need > available) return "its part and point counts run past the end of the file";
    out.starts.assign(static_cast<std::size_t>(out.numParts), 0);
    for (std::int32_t k = 0; k < out.numParts; ++k) {
        const std::int32_t s = byteorder::loadInt32LE(body + 40 + 4 * static_cast<std::size_t>(k));
        const std::int32_t before = k == 0 ? 0 : out.starts[static_cast<std::size_t>(k - 1)];
        // Starts begin at 0, never fall and stay within numPoints. Starts 0, 3 with 5 points make
        // parts of 3 and 2 points. An equal start gives an empty part.
        if ((k == 0 && s != 0) || s < before || s > out.numPoints)
            return "part " + integerText(k + 1) + " starts at point " + integerText(s);
        out.starts[static_cast<std::size_t>(k)] = s;
    }
    // The points follow the table of part starts, 16 bytes each, X then Y.
    out.xy = body + 40 + 4 * static_cast<std::size_t>(out.numParts);
    return {};
}

namespace {

// The bytes of a .shp held whole in memory.
class HeldBytes {
public:
    explicit HeldBytes(const std::vector<unsigned char>& file) : file_(file) {}
    std::int64_t size() const { return static_cast<std::int64_t>(file_.size()); }
    // The caller checks the range against size() first, so the count is not used here.
    const unsigned char* at(std::int64_t offset, std::int64_t) { return file_.data() + offset; }

private:
    const std::vector<unsigned char>& file_;
};

// The bytes of a .shp read from its file: a block at a time into a buffer
// of its own (no allocation), a record longer than the block into memory
// of its length.
class FileBytes {
public:
    explicit FileBytes(RegularFileReader& file) : file_(file) {}
    std::int64_t size() const { return file_.size(); }
    // `count` bytes from `offset`, which the caller checked to lie within
    // size(); nullptr when the file no longer holds them.
    const unsigned char* at(std::int64_t offset, std::int64_t count) {
        // A span the block already holds whole is served without a read.
        if (offset >= blockStart_ && offset + count <= blockStart_ + blockBytes_)
            return block_.data() + (offset - blockStart_);
        if (count <= static_cast<std::int64_t>(block_.size())) {
            // The block is refilled from offset, so the records that follow come out of the same
            // read. Near the end of the file only what is left is read.
            const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(block_.size()), size() - offset);
            const std::int64_t got = file_.readAt(offset, block_.data(), static_cast<std::size_t>(want));
            blockStart_ = offset;
            // A failed read counts as an empty block, so that block is never served again.
            blockBytes_ = std::max<std::int64_t>(got, 0);
            return got >= count ? block_.data() : nullptr;
        }
        // large_ is reused, so the pointer it gives holds only until the next call.
        large_.resize(static_cast<std::size_t>(count));
        if (file_.readAt(offset, large_.data(), large_.size()) != count) return nullptr;
        return large_.data();
    }

private:
    RegularFileReader& file_;
    std::array<unsigned char, 16 * 1024> block_{};
    std::int64_t blockStart_ = 0, blockBytes_ = 0;
    std::vector<unsigned char> large_;
};

template <class Bytes>
WalkEnd walkBytes(Bytes& file, std::int64_t limit, std::int64_t mostRecordBytes,
                  const std::function<void(const Record&)>& onRecord) {
    WalkEnd end;
    const std::int64_t fileSize = file.size();
    limit = std::min(limit, fileSize);
    std::int64_t p = kMainHeaderBytes;  // 0-based offset of the record
    std::int32_t k = 0;
    while (p < limit) {
        if (p + 8 > fileSize) {
            end.problem = "the file ends inside the header of " + recordText(k);
            break;
        }
        const unsigned char* header = file.at(p, 8);
        if (!header) {
            end.problem = "the file can no longer be read at " + recordText(k);
            break;
        }
        // The length is counted in 16-bit words, so 10 words are 20 bytes. Fewer than 4 bytes
        // cannot hold the shape type.
        const std::int64_t contentBytes = 2 * static_cast<std::int64_t>(byteorder::loadInt32BE(header + 4));
        const std::int64_t next = p + 8 + contentBytes;
        if (contentBytes < 4 || next > fileSize) {
            end.problem = "the length of " + recordText(k) + " lies beyond the file";
            break;
        }
        // A damaged length cannot make FileBytes allocate more than the file held when it was
        // opened. The in-memory walk passes the largest int64, so only the file size bounds it
        // there.
        if (8 + contentBytes > mostRecordBytes) {
            end.problem = "the length of " + recordText(k) + " is more than the whole file held when it was opened";
            break;
        }
        const unsigned char* bytes = file.at(p, 8 + contentBytes);
        if (!bytes) {
            end.problem = "the file can no longer be read at " + recordText(k);
            break;
        }
        Record r;
        r.index = k;
        r.offset = p;
        r.shapeType = byteorder::loadInt32LE(bytes + 8);
        // The body leaves out the shape type. It holds only during the callback, because FileBytes
        // reuses its buffers.
        r.body = bytes + 12;
        r.bodyBytes = contentBytes - 4;
        onRecord(r);
        ++k;
        p = next;
    }
    // This counts the records handed to onRecord, even when a problem stopped the walk.
    end.records = k;
    return end;
}

}  // namespace

WalkEnd walk(const std::vector<unsigned char>& file, std::int64_t limit,
             const std::function<void(const Record&)>& onRecord) {
    HeldBytes bytes(file);
    return walkBytes(bytes, limit, std::numeric_limits<std::int64_t>::max(), onRecord);
}

WalkEnd walk(RegularFileReader& file, std::int64_t limit, const std::function<void(const Record&)>& onRecord,
             std::int64_t mostRecordBytes) {
    FileBytes bytes(file);
    return walkBytes(bytes, limit, mostRecordBytes, onRecord);
}

bool readMainHeader(RegularFileReader& file, unsigned char (&header)[kMainHeaderBytes]) {
    // The result is true only when the whole header was read from offset 0.
    return file.size() >= kMainHeaderBytes && file.readAt(0, header, sizeof header) == kMainHeaderBytes;
}

}  // namespace ShpRecords
