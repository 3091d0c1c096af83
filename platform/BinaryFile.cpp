/*
 * Random-access file I/O over a POSIX descriptor with 1-based positions, plus byte-order helpers
 * for 32-bit integers and doubles. Reads are served from a cached 64 KiB block filled by pread,
 * while writes go straight out through pwrite and discard that block. The file length is cached in
 * length_, where -1 means unknown and Length refetches it with fstat. Each read or write takes
 * either an explicit position or the current position_, and leaves position_ just past the last
 * byte moved. Open must come before any read or write, and Close returns the object to its closed
 * state.
 */
#include "platform/BinaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Error.h"
#include "platform/Format.h"

namespace {
// Size of one cached read block, and also the read size at which ReadBytes bypasses the cache.
constexpr std::size_t kBlockSize = 64 * 1024;
}  // namespace

namespace byteorder {
// Reverses the four bytes, e.g. 0x11223344 becomes 0x44332211; the shifts run on the unsigned form
// so a sign bit is never smeared.
std::int32_t swap32(std::int32_t value) noexcept {
    const auto u = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24));
}
// Bytes 01 00 00 00 give 1; they are assembled as unsigned before the final cast so a high byte of
// 0xFF yields a negative value without undefined shifts.
std::int32_t loadInt32LE(const unsigned char* p) noexcept {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}
// Bytes 00 00 00 01 give 1.
std::int32_t loadInt32BE(const unsigned char* p) noexcept {
    return static_cast<std::int32_t>(std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
                                     std::uint32_t(p[0]) << 24);
}
// Reads the 8 bytes as a little-endian IEEE 754 bit pattern on any host; the loop runs from p[7]
// down so that p[0] ends up in the lowest byte.
double loadDouble(const unsigned char* p) noexcept {
    std::uint64_t u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, 8);
    } else {
        for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    }
    return std::bit_cast<double>(u);
}
void storeInt32LE(unsigned char* p, std::int32_t value) noexcept {
    const auto u = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}
void storeInt32BE(unsigned char* p, std::int32_t value) noexcept {
    const auto u = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>(u >> 16);
    p[2] = static_cast<unsigned char>(u >> 8);
    p[3] = static_cast<unsigned char>(u);
}
// Mirror of loadDouble: always emits little-endian bytes, whatever the host order.
void storeDouble(unsigned char* p, double value) noexcept {
    const auto u = std::bit_cast<std::uint64_t>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
    }
}
}  // namespace byteorder

BinaryFile::~BinaryFile() { Close(); }

BinaryFile::BinaryFile(BinaryFile&& other) noexcept { *this = std::move(other); }

// Leaves the source in the same state Close produces: descriptor -1, length unknown, position 1,
// and no cached block.
BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        path_ = std::move(other.path_);
        position_ = std::exchange(other.position_, 1);
        length_ = std::exchange(other.length_, -1);
        buffer_ = std::move(other.buffer_);
        bufferOffset_ = std::exchange(other.bufferOffset_, 0);
        // A moved-from vector is only valid-but-unspecified, so it is cleared explicitly.
        other.buffer_.clear();
    }
    return *this;
}

void BinaryFile::raiseAccess(const std::string& why) const { raisePathFileAccess(path_, why); }

void BinaryFile::raisePastEnd() const {
    throw AppError(RuntimeErrors::InputPastEnd, "Input past end of file", path_);
}

void BinaryFile::requireOpen(bool forWriting) const {
    if (fd_ < 0) raiseAccess("the file is not open");
    if (forWriting && mode_ != Mode::ReadWrite) raiseAccess("the file is open for reading only");
}

// Positions count from 1; only the lower bound is checked here, and reading past the end is caught
// by ReadBytes.
void BinaryFile::checkPosition(std::int64_t position) const {
    if (position < 1) raiseInvalidArgument(path_, "Bad file position " + integerText(position));
}

void BinaryFile::Open(const std::string& path, Mode mode) {
    Close();
    path_ = path;
    mode_ = mode;
    // Opened without blocking, so that a pipe or a device standing under a
    // file's name is refused at once below instead of waiting for a writer.
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR | O_CREAT) | O_CLOEXEC | O_NONBLOCK;
    // The 0644 mode only matters when O_CREAT creates the file in ReadWrite mode.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int err = errno;
        // Only a read reports a missing file as not found; ReadWrite creates it instead.
        if (mode == Mode::Read && err == ENOENT)
            raiseFileNotFound(path);
        if (err == EACCES)
            raiseAccess(mode == Mode::Read ? "cannot be read: permission denied" : "cannot be written: permission denied");
        if (err == EISDIR) raiseAccess("is a folder, not a file");
        raiseAccess(systemErrorText(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        raiseAccess(systemErrorText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        raiseAccess(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    }
    // Blocking mode is restored once the file is known to be regular, so later reads and writes
    // wait normally.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        raiseAccess(systemErrorText(err));
    }
    fd_ = fd;
    position_ = 1;
    length_ = st.st_size;
    dropBuffer();
}

// On a file that is already closed this only resets the fields, so the destructor and Open can
// call it unconditionally.
void BinaryFile::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    length_ = -1;
    position_ = 1;
    dropBuffer();
}

// Refetches the size with fstat whenever a failed write or truncate has marked the cached length
// as unknown.
std::int64_t BinaryFile::Length() const {
    requireOpen(false);
    if (length_ < 0) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) raiseAccess(systemErrorText(errno));
        length_ = st.st_size;
    }
    return length_;
}

// The file does not need to be open; only the lower bound is checked here.
void BinaryFile::Seek(std::int64_t position) {
    checkPosition(position);
    position_ = position;
}

void BinaryFile::dropBuffer() noexcept {
    buffer_.clear();
    bufferOffset_ = 0;
}

// Loops over short reads and EINTR until the block is full or the file ends, so the block is
// shorter near the end and empty at or past it.
void BinaryFile::fillBuffer(std::int64_t offset) {
    buffer_.resize(kBlockSize);
    std::size_t got = 0;
    while (got < kBlockSize) {
        const ssize_t n = ::pread(fd_, buffer_.data() + got, kBlockSize - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            dropBuffer();
            raiseAccess(systemErrorText(err));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    buffer_.resize(got);
    bufferOffset_ = offset;
}

void BinaryFile::ReadBytes(std::int64_t position, void* buffer, std::size_t count) {
    requireOpen(false);
    checkPosition(position);
    // Converts to a 0-based offset: position 1 is offset 0.
    const std::int64_t offset = position - 1;
    // Written as a subtraction so that offset + count cannot overflow; for example, with length
    // 10, position 8 and count 4, the offset is 7 and 4 > 3, so the read is past the end.
    if (offset > Length() || static_cast<std::int64_t>(count) > Length() - offset) raisePastEnd();
    auto* out = static_cast<unsigned char*>(buffer);
    std::int64_t at = offset;
    std::size_t left = count;
    // This loop consumes the whole request, so the cached loop below does nothing for large reads.
    if (left >= kBlockSize) {
        // Large reads go straight to the caller's memory.
        while (left > 0) {
            const ssize_t n = ::pread(fd_, out, left, static_cast<off_t>(at));
            if (n < 0) {
                if (errno == EINTR) continue;
                raiseAccess(systemErrorText(errno));
            }
            // End of file before the count was read means the file shrank after its length was
            // cached.
            if (n == 0) raisePastEnd();
            out += n;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    while (left > 0) {
        const std::int64_t bufEnd = bufferOffset_ + static_cast<std::int64_t>(buffer_.size());
        // Refills when the wanted offset lies outside the cached window; for example, a block at 0
        // holding 65536 bytes is refilled at 65536 for a read at that offset.
        if (at < bufferOffset_ || at >= bufEnd) {
            fillBuffer(at);
            // An empty refill means the data ended before the checked length.
            if (buffer_.empty()) raisePastEnd();
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(at - bufferOffset_);
        // Copies whatever this block still holds, up to what is left, so a read that spans two
        // blocks takes two passes.
        const std::size_t n = std::min(left, buffer_.size() - from);
        std::memcpy(out, buffer_.data() + from, n);
        out += n;
        at += static_cast<std::int64_t>(n);
        left -= n;
    }
    position_ = position + static_cast<std::int64_t>(count);
}

std::int32_t BinaryFile::ReadInt32LE(std::int64_t position) {
    unsigned char b[4];
    ReadBytes(position, b, 4);
    return byteorder::loadInt32LE(b);
}
std::int32_t BinaryFile::ReadInt32BE(std::int64_t position) {
    unsigned char b[4];
    ReadBytes(position, b, 4);
    return byteorder::loadInt32BE(b);
}
double BinaryFile::ReadDouble(std::int64_t position) {
    unsigned char b[8];
    ReadBytes(position, b, 8);
    return byteorder::loadDouble(b);
}
void BinaryFile::ReadBytes(void* buffer, std::size_t count) { ReadBytes(position_, buffer, count); }
std::vector<unsigned char> BinaryFile::ReadBytes(std::size_t count) {
    // Checked against the length first, so a wild count never allocates.
    if (fd_ >= 0 && static_cast<std::int64_t>(count) > Length() - (position_ - 1)) raisePastEnd();
    std::vector<unsigned char> out(count);
    ReadBytes(position_, out.data(), count);
    return out;
}
std::int32_t BinaryFile::ReadInt32LE() { return ReadInt32LE(position_); }
std::int32_t BinaryFile::ReadInt32BE() { return ReadInt32BE(position_); }
double BinaryFile::ReadDouble() { return ReadDouble(position_); }

void BinaryFile::WriteBytes(std::int64_t position, const void* buffer, std::size_t count) {
    requireOpen(true);
    checkPosition(position);
    // The cached block is dropped before writing so that it can never serve bytes older than the
    // file.
    dropBuffer();
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::int64_t at = position - 1;
    std::size_t left = count;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, in, left, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            // A failed write may have changed the size partway through, so the length is marked
            // unknown and refetched later.
            length_ = -1;
            raiseAccess(systemErrorText(err));
        }
        // A zero-byte result would otherwise make this loop spin forever.
        if (n == 0) {
            // No progress and no error: the device takes nothing more.
            length_ = -1;
            raiseAccess("no space left for the data");
        }
        in += n;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // Grows the cached length to the end of the written data; for example, length 10 plus 4 bytes
    // written at position 9 ends at 12. An unknown length stays unknown.
    if (length_ >= 0) length_ = std::max(length_, at);
    position_ = position + static_cast<std::int64_t>(count);
}

void BinaryFile::WriteInt32LE(std::int64_t position, std::int32_t value) {
    unsigned char b[4];
    byteorder::storeInt32LE(b, value);
    WriteBytes(position, b, 4);
}
void BinaryFile::WriteInt32BE(std::int64_t position, std::int32_t value) {
    unsigned char b[4];
    byteorder::storeInt32BE(b, value);
    WriteBytes(position, b, 4);
}
void BinaryFile::WriteDouble(std::int64_t position, double value) {
    unsigned char b[8];
    byteorder::storeDouble(b, value);
    WriteBytes(position, b, 8);
}
void BinaryFile::WriteBytes(const void* buffer, std::size_t count) { WriteBytes(position_, buffer, count); }
void BinaryFile::WriteInt32LE(std::int32_t value) { WriteInt32LE(position_, value); }
void BinaryFile::WriteInt32BE(std::int32_t value) { WriteInt32BE(position_, value); }
void BinaryFile::WriteDouble(double value) { WriteDouble(position_, value); }

// Does not move position_; the cached length is set to the new length only after ftruncate
// succeeds.
void BinaryFile::Truncate(std::int64_t length) {
    requireOpen(true);
    dropBuffer();
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        length_ = -1;
        raiseAccess(systemErrorText(errno));
    }
    length_ = length;
}

// Directories and other non-regular files count as absent.
bool BinaryFile::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void BinaryFile::Delete(const std::string& path) {
    // A file that is already gone is not an error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) raisePathFileAccess(path, systemErrorText(errno));
}
