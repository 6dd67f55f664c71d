// The conversion core as the web page's worker sees it: the bytes of one
// input in; its refusal, or its programs with their names, versions, patch
// files and texts out, the texts as they are or deflated into a zip. The
// same in-memory conversion as the file-based run, so the page decides
// everything exactly as qvxconvert does.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/bank_reader.h"
#include "conversion/memory_conversion.h"
#include "conversion/number_text.h"
#include "conversion/product_id.h"
#include "support/natural_order.h"
#include "support/source_files.h"
#include "web/patch_archive.h"

namespace qvx::web {
namespace {

using emscripten::val;

val bytesOf(std::string_view text) {
    // A copy: the view into the module's memory is gone with the next call.
    const auto view = emscripten::typed_memory_view(text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    return val::global("Uint8Array").new_(view);
}

// The archive's new bytes, not copied: the view is good until the next call
// into the module, so the caller writes or copies them at once and then
// drops them (dropOutput). A copy for each piece would be garbage for the
// worker to collect, and a long run makes hundreds of MB of it.
val outputView(const PatchArchive& archive) {
    const std::string_view bytes = archive.output();
    return val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}
void dropOutput(PatchArchive& archive) { archive.dropOutput(); }

// Bytes from the page come in through one buffer in the module's memory,
// which JavaScript fills directly (HEAPU8.set) instead of a value at a time.
std::string& inputBuffer() {
    static std::string buffer;
    return buffer;
}

double inputAddress(double size) {
    inputBuffer().resize(static_cast<std::size_t>(size));
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(inputBuffer().data()));
}

std::string_view inputBytes(double size) {
    return std::string_view(inputBuffer()).substr(0, static_cast<std::size_t>(size));
}

// The patches of the input in the input buffer (its first `size` bytes),
// converted and deflated for a worker of the pool: {refusal}, {error}, or
// {entries: [{length, crc, size}], bytes} in program order, `bytes` the
// entries' deflated bytes one after another, a view to be copied before the
// next call into the module. The patch files are named where the inputs
// are taken in their order; the texts do not depend on it.
val deflatedPatches(const std::string& productId, const std::string& inputName, double size) {
    static std::string deflatedBytes;
    deflatedBytes.clear();
    const std::string_view bytes = inputBytes(size);
    MemoryConversion conversion({productId, false, false});
    const ConvertedInput input =
        conversion.convert(inputName, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    val result = val::object();
    if (!input.refusal.empty()) {
        result.set("refusal", input.refusal);
        return result;
    }
    val entries = val::array();
    for (std::size_t g = 0; g < input.programs.size(); ++g) {
        const std::string& text = input.programs[g].text;
        const DeflatedEntry deflated = deflateEntry(text);
        if (!deflated.ok) {
            result.set("error", std::string("cannot deflate an entry (out of memory)"));
            return result;
        }
        deflatedBytes += deflated.bytes;
        val entry = val::object();
        entry.set("length", static_cast<double>(deflated.bytes.size()));
        entry.set("crc", static_cast<double>(deflated.crc));
        entry.set("size", static_cast<double>(text.size()));
        entries.set(g, entry);
    }
    result.set("entries", entries);
    result.set("bytes", val(emscripten::typed_memory_view(
                            deflatedBytes.size(), reinterpret_cast<const std::uint8_t*>(deflatedBytes.data()))));
    return result;
}

// An entry deflated by deflatedPatches, its deflated bytes in the input
// buffer.
std::string addDeflatedInput(PatchArchive& archive, const std::string& path, double size, double crc,
                             double contentsSize) {
    return archive.addDeflated(path, inputBytes(size), static_cast<std::uint32_t>(crc),
                               static_cast<std::uint64_t>(contentsSize));
}

std::string finishArchive(PatchArchive& archive) { return archive.finish(); }
#ifdef QVX_CORE_TEST_EXPORTS
double archiveEntries(const PatchArchive& archive) { return static_cast<double>(archive.entryCount()); }
#endif
double archiveSize(const PatchArchive& archive) { return static_cast<double>(archive.size()); }

// The inputs of one conversion, named in the order they are given.
class PageConversion {
public:
    PageConversion(const std::string& productId, bool perBank, bool listOnly)
        : conversion_({productId, perBank, listOnly}) {}

    // bytes: a Uint8Array with the start of the file, as much as a bank takes.
    // Gives {refusal} or {kind, folder, programs: [{number, storedName,
    // savedVersion, patchFile, text}]}, text a Uint8Array unless only names
    // were asked for.
    val convert(const std::string& inputName, const val& bytes) {
        return describe(convertBytes(inputName, bytes), true);
    }

#ifdef QVX_CORE_TEST_EXPORTS
    // The same, with the patches deflated into the archive instead of given
    // as texts, and the milliseconds that took (zipMs); {error} when the
    // archive could not take them.
    val convertInto(const std::string& inputName, const val& bytes, PatchArchive& archive) {
        const ConvertedInput input = convertBytes(inputName, bytes);
        val result = describe(input, false);
        const double zipStart = emscripten_get_now();
        for (const ConvertedProgram& program : input.programs) {
            const std::string error = archive.add(program.patchFile, program.text);
            if (!error.empty()) {
                result.set("error", error);
                break;
            }
        }
        result.set("zipMs", emscripten_get_now() - zipStart);
        return result;
    }
#endif

private:
    ConvertedInput convertBytes(const std::string& inputName, const val& bytes) {
        const std::vector<std::uint8_t> data = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
        return conversion_.convert(inputName, data.data(), data.size());
    }

    static val describe(const ConvertedInput& input, bool withTexts) {
        val result = val::object();
        if (!input.refusal.empty()) {
            result.set("refusal", input.refusal);
            return result;
        }
        result.set("kind", input.kind == SourceKind::Bank ? "bank" : "program");
        val warnings = val::array();
        for (std::size_t w = 0; w < input.warnings.size(); ++w) warnings.set(w, input.warnings[w]);
        result.set("warnings", warnings);
        result.set("folder", input.folder);
        val programs = val::array();
        for (std::size_t g = 0; g < input.programs.size(); ++g) {
            const ConvertedProgram& converted = input.programs[g];
            val program = val::object();
            program.set("number", converted.number);
            program.set("storedName", converted.storedName);
            program.set("savedVersion", numberText(converted.savedVersion));
            program.set("patchFile", converted.patchFile);
            if (withTexts && !converted.text.empty()) program.set("text", bytesOf(converted.text));
            programs.set(g, program);
        }
        result.set("programs", programs);
        return result;
    }

    MemoryConversion conversion_;
};

// A zip that the worker reads in slices: reader is {size, read(offset,
// count)}, read giving a Uint8Array of count bytes, or of fewer when they
// cannot be read.
class SliceSource : public ByteSource {
public:
    explicit SliceSource(val reader) : reader_(std::move(reader)), size_(reader_["size"].as<double>()) {}
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override {
        const val bytes = reader_.call<val>("read", static_cast<double>(offset), static_cast<double>(count));
        if (bytes["length"].as<double>() != static_cast<double>(count)) return false;
        val(emscripten::typed_memory_view(count, static_cast<std::uint8_t*>(into))).call<void>("set", bytes);
        return true;
    }

private:
    val reader_;
    std::uint64_t size_;
};

// A zip chosen on the page, open while its entries are named and converted:
// its listing by the rule every form follows, and the bytes of one entry at a
// time, found by the listing's own index.
class PageArchive {
public:
    explicit PageArchive(val reader) : source_(std::move(reader)), archive_(source_), listing_(listArchive(archive_)) {}

    // {refusal} when it cannot be read, or {sources: [names], leftOut:
    // [{name, reason, named}], givesNothing}, givesNothing the reason it
    // gives nothing to convert (no bank or program in it) or absent.
    val listing() const {
        val result = val::object();
        if (listing_.unreadable) {
            result.set("refusal", listing_.refusal);
            return result;
        }
        val sources = val::array();
        for (const ZipEntry& entry : listing_.sources) sources.call<void>("push", entry.name);
        val leftOut = val::array();
        for (const LeftOutEntry& entry : listing_.leftOut) {
            val item = val::object();
            item.set("name", entry.name);
            item.set("reason", std::string(entry.reason));
            item.set("named", entry.named);
            leftOut.call<void>("push", item);
        }
        result.set("sources", sources);
        result.set("leftOut", leftOut);
        if (!listing_.refusal.empty()) result.set("givesNothing", listing_.refusal);
        return result;
    }

    // {bytes}, at most a bank's of them, or {refusal}.
    val read(const std::string& name) {
        val result = val::object();
        const ZipEntry* entry = listing_.findSource(name);
        std::vector<std::uint8_t> bytes;
        const StepResult read = !entry ? StepResult::failed("no bank or program of this name in the archive")
                                       : archive_.read(*entry, kBankFileSize, bytes);
        if (!read.ok())
            result.set("refusal", read.reason());
        else
            result.set("bytes",
                       val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data())));
        return result;
    }

private:
    SliceSource source_;
    ZipArchive archive_;
    ArchiveListing listing_;
};

std::string defaultProductId() { return std::string(kDefaultProductId); }
bool validProductId(const std::string& id) { return isValidProductId(id); }
std::string productIdRule() { return std::string(kProductIdRule); }
// The most of a file that is read: nothing after a bank's last block counts.
double inputBytesRead() { return static_cast<double>(kBankFileSize); }

// ---- What the page asks the core instead of knowing it itself: which
// files are inputs, their order, and the zip's own sizes and end records.

// "source" for a bank or program file, "archive" for a zip, else "", by the
// extension as the command line reads it.
std::string inputKindOf(const std::string& name) {
    const std::filesystem::path path(name);
    if (isSourceFile(path)) return "source";
    if (isArchiveFile(path)) return "archive";
    return "";
}

// The order in which the command line takes a folder's files, for paths
// with "/" between their folders: the indices of `paths`, sorted.
val naturalOrder(const val& paths) {
    const std::vector<std::string> texts = emscripten::vecFromJSArray<std::string>(paths);
    std::vector<std::filesystem::path> parsed(texts.begin(), texts.end());
    std::vector<std::uint32_t> order(texts.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return naturalPathLess(parsed[a], parsed[b]); });
    val result = val::array();
    for (std::size_t i = 0; i < order.size(); ++i) result.set(i, order[i]);
    return result;
}

// A zip's records around each entry and at its end, counted generously (the
// ZIP64 fields an entry may need), so that a part planned by them never
// ends above its limit.
constexpr std::uint32_t kLocalHeaderBytes = 30;
constexpr std::uint32_t kCentralHeaderBytes = 46;
constexpr std::uint32_t kZip64ExtraBytes = 12;
constexpr std::uint32_t kEndRecordBytes = 22;
constexpr std::uint32_t kZip64LocatorBytes = 20;
constexpr std::uint32_t kZip64EndRecordBytes = 56;

val zipSizes() {
    val sizes = val::object();
    sizes.set("localHeader", kLocalHeaderBytes);
    sizes.set("centralHeader", kCentralHeaderBytes + kZip64ExtraBytes);
    sizes.set("centralHeaderWritten", kCentralHeaderBytes);
    sizes.set("endRecords", kEndRecordBytes + kZip64LocatorBytes + kZip64EndRecordBytes);
    return sizes;
}

std::uint32_t little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint64_t little64(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint64_t>(little32(bytes, at)) | static_cast<std::uint64_t>(little32(bytes, at + 4)) << 32;
}

// A finished zip, checked by its end as read back from where it was saved:
// `tail` its last bytes (zipSizes().endRecords of them, or all when it is
// shorter), `size` what was written, `entries` how many. The end record
// must count the entries and put the central directory just before it.
// Returns what is wrong, or "".
std::string zipEndProblem(const val& tailBytes, double size, double entries) {
    const std::vector<std::uint8_t> tail = emscripten::convertJSArrayToNumberVector<std::uint8_t>(tailBytes);
    const auto total = static_cast<std::uint64_t>(size);
    if (tail.size() < kEndRecordBytes) return "its end record is missing";
    const std::size_t at = tail.size() - kEndRecordBytes;
    if (little32(tail, at) != 0x06054b50) return "its end record is missing";
    std::uint64_t count = static_cast<std::uint64_t>(tail[at + 10]) | static_cast<std::uint64_t>(tail[at + 11]) << 8;
    std::uint64_t directorySize = little32(tail, at + 12);
    std::uint64_t directoryOffset = little32(tail, at + 16);
    std::uint64_t end = total - kEndRecordBytes;
    if (at >= kZip64LocatorBytes + kZip64EndRecordBytes && little32(tail, at - kZip64LocatorBytes) == 0x07064b50) {
        const std::size_t zip64 = at - kZip64LocatorBytes - kZip64EndRecordBytes;
        if (little32(tail, zip64) == 0x06064b50) {
            count = little64(tail, zip64 + 32);
            directorySize = little64(tail, zip64 + 40);
            directoryOffset = little64(tail, zip64 + 48);
            end = total - kEndRecordBytes - kZip64LocatorBytes - kZip64EndRecordBytes;
        }
    }
    if (count != static_cast<std::uint64_t>(entries))
        return "its end record counts " + std::to_string(count) + " entries of " +
               std::to_string(static_cast<std::uint64_t>(entries));
    if (directoryOffset + directorySize != end) return "its end record does not match its central directory";
    return "";
}

#ifdef QVX_CORE_TEST_EXPORTS
// The order of two paths as naturalOrder sorts them: negative, zero or
// positive.
int comparePathsNaturally(const std::string& a, const std::string& b) {
    const std::filesystem::path x(a), y(b);
    return naturalPathLess(x, y) ? -1 : naturalPathLess(y, x) ? 1 : 0;
}
#endif

void bindPageFacts() {
    emscripten::function("inputKindOf", &inputKindOf);
    emscripten::function("naturalOrder", &naturalOrder);
    emscripten::function("zipSizes", &zipSizes);
    emscripten::function("zipEndProblem", &zipEndProblem);
#ifdef QVX_CORE_TEST_EXPORTS
    emscripten::function("comparePathsNaturally", &comparePathsNaturally);
#endif
}

EMSCRIPTEN_BINDINGS(qvx_core) {
    emscripten::value_object<ArchiveTime>("ArchiveTime")
        .field("year", &ArchiveTime::year)
        .field("month", &ArchiveTime::month)
        .field("day", &ArchiveTime::day)
        .field("hour", &ArchiveTime::hour)
        .field("minute", &ArchiveTime::minute)
        .field("second", &ArchiveTime::second);
    emscripten::class_<PatchArchive>("PatchArchive")
        .constructor<ArchiveTime>()
        .function("outputView", &outputView)
        .function("dropOutput", &dropOutput)
        .function("addDeflated", &addDeflatedInput)
        .function("finish", &finishArchive)
#ifdef QVX_CORE_TEST_EXPORTS
        .function("entryCount", &archiveEntries)
#endif
        .function("size", &archiveSize);
    emscripten::class_<PageConversion>("PageConversion")
        .constructor<const std::string&, bool, bool>()
#ifdef QVX_CORE_TEST_EXPORTS
        .function("convertInto", &PageConversion::convertInto)
#endif
        .function("convert", &PageConversion::convert);
    emscripten::class_<PageArchive>("PageArchive")
        .constructor<val>()
        .function("listing", &PageArchive::listing)
        .function("read", &PageArchive::read);
    emscripten::function("defaultProductId", &defaultProductId);
    emscripten::function("isValidProductId", &validProductId);
    emscripten::function("productIdRule", &productIdRule);
    emscripten::function("inputBytesRead", &inputBytesRead);
    emscripten::function("inputAddress", &inputAddress);
    emscripten::function("deflatedPatches", &deflatedPatches);
    bindPageFacts();
}

}  // namespace
}  // namespace qvx::web
