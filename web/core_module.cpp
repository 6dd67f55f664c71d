// The conversion core as the web page's worker sees it: the bytes of one
// input in; its refusal, or its programs with their names, versions, patch
// files and texts out, the texts as they are or deflated into a zip. The
// same in-memory conversion as the file-based run, so the page decides
// everything exactly as qvxconvert does.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/bank_reader.h"
#include "conversion/memory_conversion.h"
#include "conversion/number_text.h"
#include "conversion/product_id.h"
#include "support/natural_order.h"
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
// converted and deflated for a worker of the pool: {refusal} (the input's,
// or why its patches could not be deflated), or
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
    if (!input.reason.empty()) {
        result.set("refusal", input.reason);
        return result;
    }
    val entries = val::array();
    for (std::size_t g = 0; g < input.programs.size(); ++g) {
        const std::string& text = input.programs[g].text;
        DeflatedEntry deflated;
        if (StepResult done = deflateEntry(text, deflated); !done.ok()) {
            result.set("refusal", done.reason());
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
// buffer. This and finishArchive give the page what went wrong, or an empty
// text when nothing did (JavaScript has no StepResult).
std::string addDeflatedInput(PatchArchive& archive, const std::string& path, double size, double crc,
                             double contentsSize) {
    return archive
        .addDeflated(path, inputBytes(size), static_cast<std::uint32_t>(crc), static_cast<std::uint64_t>(contentsSize))
        .reason();
}

std::string finishArchive(PatchArchive& archive) { return archive.finish().reason(); }
double archiveEntries(const PatchArchive& archive) { return static_cast<double>(archive.entryCount()); }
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

    // The same, with the patches deflated into the archive instead of given
    // as texts, and the milliseconds that took (zipMs); {refusal} too when
    // the archive could not take them.
    val convertInto(const std::string& inputName, const val& bytes, PatchArchive& archive) {
        const ConvertedInput input = convertBytes(inputName, bytes);
        val result = describe(input, false);
        const double zipStart = emscripten_get_now();
        for (const ConvertedProgram& program : input.programs) {
            if (StepResult added = archive.add(program.file, program.text); !added.ok()) {
                result.set("refusal", added.reason());
                break;
            }
        }
        result.set("zipMs", emscripten_get_now() - zipStart);
        return result;
    }

private:
    ConvertedInput convertBytes(const std::string& inputName, const val& bytes) {
        const std::vector<std::uint8_t> data = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
        return conversion_.convert(inputName, data.data(), data.size());
    }

    static val describe(const ConvertedInput& input, bool withTexts) {
        val result = val::object();
        if (!input.reason.empty()) {
            result.set("refusal", input.reason);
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
            program.set("patchFile", converted.file);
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
// its listing as qvxconvert makes it, and the bytes of one entry at a time.
class PageArchive {
public:
    explicit PageArchive(val reader) : source_(std::move(reader)), archive_(source_), listing_(listArchive(archive_)) {
        for (const ZipEntry& entry : listing_.sources) sources_.emplace(entry.name, entry);
    }

    // {refusal} or {sources: [names], leftOut: [{name, reason}]}.
    val listing() const {
        val result = val::object();
        if (!listing_.refusal.empty()) {
            result.set("refusal", listing_.refusal);
            return result;
        }
        val sources = val::array();
        for (const ZipEntry& entry : listing_.sources) sources.call<void>("push", entry.name);
        val leftOut = val::array();
        for (const LeftOutEntry& entry : listing_.leftOut) {
            val item = val::object();
            item.set("name", entry.name);
            item.set("reason", entry.reason);
            leftOut.call<void>("push", item);
        }
        result.set("sources", sources);
        result.set("leftOut", leftOut);
        return result;
    }

    // {bytes}, at most a bank's of them, or {refusal}.
    val read(const std::string& name) {
        val result = val::object();
        const auto found = sources_.find(name);
        std::vector<std::uint8_t> bytes;
        const StepResult read = found == sources_.end()
                                    ? StepResult::failed("no bank or program of this name in the archive")
                                    : archive_.read(found->second, kBankFileSize, bytes);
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
    std::unordered_map<std::string, ZipEntry> sources_;
};

std::string defaultProductId() { return std::string(kDefaultProductId); }
bool validProductId(const std::string& id) { return isValidProductId(id); }
std::string productIdRule() { return std::string(kProductIdRule); }
// The order of two paths ("/" between their folders) in which the command
// line takes a folder's files: negative, zero or positive.
int comparePathsNaturally(const std::string& a, const std::string& b) {
    const std::filesystem::path x(a), y(b);
    return naturalPathLess(x, y) ? -1 : naturalPathLess(y, x) ? 1 : 0;
}
// The most of a file that is read: nothing after a bank's last block counts.
double inputBytesRead() { return static_cast<double>(kBankFileSize); }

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
        .function("entryCount", &archiveEntries)
        .function("size", &archiveSize);
    emscripten::class_<PageConversion>("PageConversion")
        .constructor<const std::string&, bool, bool>()
        .function("convert", &PageConversion::convert)
        .function("convertInto", &PageConversion::convertInto);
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
    emscripten::function("comparePathsNaturally", &comparePathsNaturally);
}

}  // namespace
}  // namespace qvx::web
