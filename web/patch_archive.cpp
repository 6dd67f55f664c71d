#include "web/patch_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace qvx::web {
namespace {

// Patch texts deflate about 13 to 1 at level 3 and 16 to 1 at level 6, but
// level 3 deflates them two and a half times as fast: the zip of a bank
// takes about as long as converting it.
constexpr int kDeflateLevel = 3;
constexpr unsigned kUtf8NamesFlag = 1u << 11;

using Sink = PatchArchive::Sink;

voidpf openSink(voidpf opaque, const void*, int) { return opaque; }

uLong writeSink(voidpf, voidpf stream, const void* data, uLong size) {
    Sink& sink = *static_cast<Sink*>(stream);
    const std::size_t at = static_cast<std::size_t>(sink.position - sink.start);
    if (sink.bytes.size() < at + size) sink.bytes.resize(at + size);
    std::memcpy(sink.bytes.data() + at, data, size);
    sink.position += size;
    return size;
}

ZPOS64_T tellSink(voidpf, voidpf stream) { return static_cast<Sink*>(stream)->position; }

long seekSink(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Sink& sink = *static_cast<Sink*>(stream);
    const std::uint64_t end = sink.start + sink.bytes.size();
    std::uint64_t target = offset;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) target = sink.position + offset;
    if (origin == ZLIB_FILEFUNC_SEEK_END) target = end + offset;
    if (target < sink.start || target > end) return -1;  // already handed out
    sink.position = target;
    return 0;
}

uLong readNothing(voidpf, voidpf, void*, uLong) { return 0; }
int closeSink(voidpf, voidpf) { return 0; }
int sinkError(voidpf, voidpf) { return 0; }

StepResult zipError(const char* what, int code) {
    return StepResult::failed(std::string(what) + " (zip error " + std::to_string(code) + ")");
}

}  // namespace

PatchArchive::PatchArchive(ArchiveTime time) : time_(time) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openSink;
    functions.zread_file = readNothing;
    functions.zwrite_file = writeSink;
    functions.ztell64_file = tellSink;
    functions.zseek64_file = seekSink;
    functions.zclose_file = closeSink;
    functions.zerror_file = sinkError;
    functions.opaque = &sink_;
    zip_ = zipOpen2_64("patches.zip", APPEND_STATUS_CREATE, nullptr, &functions);
}

PatchArchive::~PatchArchive() {
    if (zip_) zipClose(zip_, nullptr);
}

StepResult PatchArchive::openEntry(std::string_view path, bool raw) {
    if (!zip_) return StepResult::failed("the archive is closed");
    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(time_.year);
    info.tmz_date.tm_mon = static_cast<uInt>(time_.month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(time_.day);
    info.tmz_date.tm_hour = static_cast<uInt>(time_.hour);
    info.tmz_date.tm_min = static_cast<uInt>(time_.minute);
    info.tmz_date.tm_sec = static_cast<uInt>(time_.second);
    const std::string name(path);
    const bool plainAscii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    // Each entry is far below 4 GB: its own sizes need no ZIP64 fields; the
    // offsets past 4 GB and the count past 65,535 get them on their own.
    const int zip64 = 0;
    const int result = zipOpenNewFileInZip4_64(
        zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, kDeflateLevel, raw ? 1 : 0, -MAX_WBITS,
        DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, plainAscii ? 0 : kUtf8NamesFlag, zip64);
    return result == ZIP_OK ? StepResult() : zipError("cannot start an entry", result);
}

StepResult PatchArchive::add(std::string_view path, std::string_view contents) {
    if (StepResult opened = openEntry(path, false); !opened.ok()) return opened;
    const int result = zipWriteInFileInZip(zip_, contents.data(), static_cast<unsigned>(contents.size()));
    const int closed = zipCloseFileInZip(zip_);
    if (result != ZIP_OK) return zipError("cannot deflate an entry", result);
    if (closed != ZIP_OK) return zipError("cannot finish an entry", closed);
    ++entries_;
    return {};
}

StepResult PatchArchive::addDeflated(std::string_view path, std::string_view deflated, std::uint32_t crc,
                                     std::uint64_t contentsSize) {
    if (StepResult opened = openEntry(path, true); !opened.ok()) return opened;
    const int result = zipWriteInFileInZip(zip_, deflated.data(), static_cast<unsigned>(deflated.size()));
    const int closed = zipCloseFileInZipRaw64(zip_, contentsSize, crc);
    if (result != ZIP_OK) return zipError("cannot store an entry", result);
    if (closed != ZIP_OK) return zipError("cannot finish an entry", closed);
    ++entries_;
    return {};
}

StepResult deflateEntry(std::string_view contents, DeflatedEntry& entry) {
    entry = {};
    const StepResult outOfMemory = StepResult::failed("cannot deflate an entry (out of memory)");
    const auto* data = reinterpret_cast<const Bytef*>(contents.data());
    entry.crc = static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(contents.size())));
    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return outOfMemory;
    entry.bytes.resize(deflateBound(&stream, static_cast<uLong>(contents.size())));
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(contents.size());
    stream.next_out = reinterpret_cast<Bytef*>(entry.bytes.data());
    stream.avail_out = static_cast<uInt>(entry.bytes.size());
    // The bound leaves room for everything: one call finishes the stream.
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    entry.bytes.resize(stream.total_out);
    deflateEnd(&stream);
    return finished ? StepResult() : outOfMemory;
}

StepResult PatchArchive::finish() {
    if (!zip_) return StepResult::failed("the archive is closed");
    const int result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    return result == ZIP_OK ? StepResult() : zipError("cannot write the central directory", result);
}

void PatchArchive::dropOutput() {
    sink_.start += sink_.bytes.size();
    sink_.bytes.clear();
}

}  // namespace qvx::web
