#include "conversion/zip_methods.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion/deflate64.h"
#include "conversion/zip_archive.h"
#include "tests/support/memory_source.h"
#include "tests/support/method_compression.h"
#include "tests/support/zip_builder.h"
#include "tools/demo_bank.h"

namespace qvx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::lzmaCompressed;
using test_support::ZipBuilder;
using test_support::ZipBuilderEntry;

class BytesInput : public CompressedInput {
public:
    // Handed out in pieces of pieceSize, so that codes and headers fall
    // across pieces.
    BytesInput(const Bytes& bytes, std::size_t pieceSize) : bytes_(bytes), pieceSize_(pieceSize) {}
    std::size_t next(const std::uint8_t*& data) override {
        const std::size_t size = std::min(pieceSize_, bytes_.size() - at_);
        data = bytes_.data() + at_;
        at_ += size;
        return size;
    }
    bool failed() const override { return false; }

private:
    const Bytes& bytes_;
    std::size_t pieceSize_;
    std::size_t at_ = 0;
};

Bytes randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Deflate64 data written bit by bit from the format's definition: stored
// blocks, and fixed-code blocks of literals and matches.
class Deflate64Writer {
public:
    void stored(const Bytes& data, bool last) {
        bits(last, 1), bits(0, 2);
        if (count_ > 0) bits(0, 8 - count_);
        bits(data.size(), 16), bits(~data.size() & 0xFFFF, 16);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void startFixed(bool last) { bits(last, 1), bits(1, 2); }
    void literal(std::uint8_t value) { value < 144 ? code(0x30 + value, 8) : code(0x190 + value - 144, 9); }
    void endOfBlock() { code(0, 7); }
    // A length code (257 to 285) with its extra bits, and a distance code
    // (0 to 31) with its.
    void match(unsigned lengthCode, std::uint32_t lengthExtra, unsigned extraLengthBits, unsigned distanceCode,
               std::uint32_t distanceExtra, unsigned extraDistanceBits) {
        lengthCode < 280 ? code(lengthCode - 256, 7) : code(0xC0 + lengthCode - 280, 8);
        bits(lengthExtra, extraLengthBits);
        code(distanceCode, 5);
        bits(distanceExtra, extraDistanceBits);
    }
    Bytes finish() {
        if (count_ > 0) bits(0, 8 - count_);
        return bytes_;
    }

private:
    // Extra bits go lowest first, Huffman codes from their first bit on.
    void bits(std::uint64_t value, unsigned n) {
        for (unsigned b = 0; b < n; ++b) {
            if (count_ == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> b) & 1u) << count_);
            count_ = (count_ + 1) % 8;
        }
    }
    void code(unsigned value, unsigned length) {
        for (unsigned b = length; b-- > 0;) bits((value >> b) & 1u, 1);
    }
    Bytes bytes_;
    unsigned count_ = 0;
};

// What only Deflate64 has: length code 285 with 16 extra bits (3 + 65535 =
// 65538 bytes) from 50,000 back (distance code 31: 49153 + 847), and a
// match from 40,000 back (distance code 30: 32769 + 7231) of length 258
// (code 284: 227 + 31).
struct Deflate64Sample {
    Bytes data;
    Bytes expected;
};

Deflate64Sample deflate64Sample() {
    Deflate64Sample sample;
    const Bytes start = randomBytes(50000, 1);
    Deflate64Writer writer;
    writer.stored(start, false);
    writer.startFixed(true);
    writer.literal(0x41);
    writer.literal(0xC8);
    writer.match(285, 65535, 16, 31, 847, 14);
    writer.match(284, 31, 5, 30, 7231, 14);
    writer.endOfBlock();
    sample.data = writer.finish();

    Bytes& out = sample.expected;
    out = start;
    out.push_back(0x41);
    out.push_back(0xC8);
    for (std::size_t n = 0; n < 65538; ++n) out.push_back(out[out.size() - 50000]);
    for (std::size_t n = 0; n < 258; ++n) out.push_back(out[out.size() - 40000]);
    return sample;
}

TEST(Deflate64, LongLengthsAndDistancesPastDeflates) {
    const Deflate64Sample sample = deflate64Sample();
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        BytesInput input(sample.data, pieceSize);
        Bytes out;
        EXPECT_EQ(inflateDeflate64(input, sample.expected.size() + 1, out), DecodingEnd::whole) << pieceSize;
        EXPECT_TRUE(out == sample.expected) << pieceSize;
    }
}

TEST(Deflate64, StopsAtTheLimitWhateverTheDataHolds) {
    const Deflate64Sample sample = deflate64Sample();
    // Inside the stored block, inside the long match, and one byte short.
    for (const std::size_t limit : {std::size_t{1000}, std::size_t{80000}, sample.expected.size()}) {
        BytesInput input(sample.data, 4096);
        Bytes out;
        EXPECT_EQ(inflateDeflate64(input, limit, out), DecodingEnd::outputFull) << limit;
        EXPECT_TRUE(out == Bytes(sample.expected.begin(), sample.expected.begin() + limit)) << limit;
    }
}

TEST(Deflate64, DamagedAndCutData) {
    struct Case {
        const char* what;
        Bytes data;
        DecodingEnd end;
    };
    const Deflate64Sample sample = deflate64Sample();
    Deflate64Writer tooFarBack;
    tooFarBack.startFixed(true);
    tooFarBack.literal(1);
    tooFarBack.match(257, 0, 0, 1, 0, 0);  // 2 back, after 1 byte
    tooFarBack.endOfBlock();
    Deflate64Writer badLengthCode;
    badLengthCode.startFixed(true);
    badLengthCode.literal(1);
    badLengthCode.match(286, 0, 0, 0, 0, 0);
    const Bytes nothing = Deflate64Writer().finish();
    Deflate64Writer badStored;
    badStored.stored({1, 2, 3}, true);
    Bytes brokenStored = badStored.finish();
    brokenStored[3] ^= 0x01;  // NLEN no longer the complement of LEN
    const std::vector<Case> cases = {
        {"a match from before the start", tooFarBack.finish(), DecodingEnd::damaged},
        {"length code 286", badLengthCode.finish(), DecodingEnd::damaged},
        {"block type 3", {0x07}, DecodingEnd::damaged},
        {"a stored length and its complement differ", brokenStored, DecodingEnd::damaged},
        {"cut in the stored block", Bytes(sample.data.begin(), sample.data.begin() + 20000), DecodingEnd::cutShort},
        // The stored block takes 50,005 bytes.
        {"cut in the coded block", Bytes(sample.data.begin(), sample.data.begin() + 50007), DecodingEnd::cutShort},
        {"cut before the end of block", Bytes(sample.data.begin(), sample.data.end() - 1), DecodingEnd::cutShort},
        {"nothing", nothing, DecodingEnd::cutShort},
    };
    for (const Case& c : cases) {
        BytesInput input(c.data, 100);
        Bytes out;
        EXPECT_EQ(inflateDeflate64(input, 1u << 20, out), c.end) << c.what;
    }
}

// Huffman codes of every length a dynamic block can give, as zlib writes
// them: Deflate data without matches is Deflate64 data too.
TEST(Deflate64, DynamicBlocksAsZlibWritesThem) {
    Bytes data = randomBytes(200000, 2);
    // Skewed so that the codes run from a few bits to fifteen.
    for (std::size_t n = 0; n < data.size(); ++n) data[n] = static_cast<std::uint8_t>(data[n] % (1 + n % 97));
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_HUFFMAN_ONLY), Z_OK);
    Bytes compressed(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = data.data();
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    BytesInput input(compressed, 3000);
    Bytes out;
    EXPECT_EQ(inflateDeflate64(input, data.size() + 1, out), DecodingEnd::whole);
    EXPECT_TRUE(out == data);
}

struct MethodCase {
    const char* name;
    std::uint16_t method;
    std::uint16_t flags;
    Bytes (*compress)(const Bytes&);
};

const std::vector<MethodCase> kMethods = {
    {"Deflate64", zip_method::kDeflate64, 0, test_support::deflate64Stored},
    {"BZip2", zip_method::kBzip2, 0, test_support::bzip2Compressed},
    {"LZMA with an end marker", zip_method::kLzma, 2, [](const Bytes& data) { return lzmaCompressed(data, true); }},
    {"LZMA without", zip_method::kLzma, 0, [](const Bytes& data) { return lzmaCompressed(data, false); }},
    {"Zstandard", zip_method::kZstandard, 0, test_support::zstandardCompressed},
};

using test_support::MemorySource;

// The first entry of archive, read up to maxBytes: why not, or "".
std::string readFirst(Bytes archive, std::size_t maxBytes, Bytes& bytes) {
    MemorySource source(std::move(archive));
    ZipArchive zip(source);
    std::vector<ZipEntry> entries;
    if (StepResult listed = zip.listEntries(entries); !listed.ok()) return listed.reason();
    return zip.read(entries.at(0), maxBytes, bytes).reason();
}

ZipBuilderEntry entryOf(const MethodCase& method, const Bytes& data) {
    ZipBuilderEntry entry{"a.fxb", data};
    entry.method = method.method;
    entry.methodFlags = method.flags;
    entry.compressed = method.compress(data);
    return entry;
}

TEST(ZipMethods, EachGivesTheEntrysBytes) {
    const Bytes bank = encodeBankFile(demo::demoPrograms(1), 0x51565842);
    for (const MethodCase& method : kMethods) {
        // A self-extracting archive has bytes before the zip, which its
        // offsets do not count.
        Bytes selfExtracting(3000, 0x90);
        const Bytes zip = ZipBuilder().add(entryOf(method, bank)).bytes();
        selfExtracting.insert(selfExtracting.end(), zip.begin(), zip.end());
        const std::vector<std::pair<const char*, Bytes>> layouts = {
            {"zip", zip},
            {"self-extracting", selfExtracting},
            {"ZIP64", ZipBuilder(true).add(entryOf(method, bank)).bytes()},
        };
        for (const auto& [layout, archive] : layouts) {
            Bytes bytes;
            EXPECT_EQ(readFirst(archive, bank.size(), bytes), "") << method.name << ", " << layout;
            EXPECT_TRUE(bytes == bank) << method.name << ", " << layout;
        }
    }
}

TEST(ZipMethods, AnEntryIsReadOnlyUpToTheLimitWhateverItHolds) {
    Bytes bomb = randomBytes(1000, 3);
    bomb.resize(16u * 1024 * 1024);
    for (const MethodCase& method : kMethods) {
        Bytes bytes;
        EXPECT_EQ(readFirst(ZipBuilder().add(entryOf(method, bomb)).bytes(), 5000, bytes), "") << method.name;
        EXPECT_TRUE(bytes == Bytes(bomb.begin(), bomb.begin() + 5000)) << method.name;
    }
}

TEST(ZipMethods, DamagedEntriesSayWhy) {
    const Bytes data = randomBytes(20000, 4);
    for (const MethodCase& method : kMethods) {
        ZipBuilderEntry cut = entryOf(method, data);
        cut.compressed.resize(cut.compressed.size() / 2);
        ZipBuilderEntry damaged = entryOf(method, data);
        // Past LZMA's header, inside the data.
        for (std::size_t at = 12; at < damaged.compressed.size(); at += 97) damaged.compressed[at] ^= 0x55;
        ZipBuilderEntry checksum = entryOf(method, data);
        checksum.breakChecksum = true;
        ZipBuilderEntry claims = entryOf(method, data);
        claims.lieAboutSize = true;
        claims.claimedSize = data.size() + 1;

        Bytes bytes;
        const std::string cutReason = readFirst(ZipBuilder().add(cut).bytes(), 1u << 20, bytes);
        EXPECT_TRUE(cutReason == "its data is cut short" || cutReason == "its data cannot be inflated")
            << method.name << ": " << cutReason;
        EXPECT_TRUE(bytes.empty());
        const std::string damagedReason = readFirst(ZipBuilder().add(damaged).bytes(), 1u << 20, bytes);
        EXPECT_TRUE(damagedReason == "its data cannot be inflated" ||
                    damagedReason == "its checksum does not match its contents" ||
                    damagedReason.rfind("it holds ", 0) == 0)
            << method.name << ": " << damagedReason;
        EXPECT_EQ(readFirst(ZipBuilder().add(checksum).bytes(), 1u << 20, bytes),
                  "its checksum does not match its contents")
            << method.name;
        if (method.flags == 0 && method.method == zip_method::kLzma) continue;  // it ends at the claimed size
        EXPECT_EQ(readFirst(ZipBuilder().add(claims).bytes(), 1u << 20, bytes), "it holds 20000 bytes but claims 20001")
            << method.name;
    }
}

TEST(ZipMethods, AMethodNotReadSaysWhatToDo) {
    const Bytes data = randomBytes(100, 5);
    struct Case {
        std::uint16_t method;
        const char* reason;
    };
    for (const Case& c :
         {Case{98, "compressed with PPMd, which is not read: re-pack it with the Deflate method"},
          Case{95, "compressed with XZ, which is not read: re-pack it with the Deflate method"},
          Case{6, "compressed with Implode, which is not read: re-pack it with the Deflate method"},
          Case{77, "compressed with method 77, which is not read: re-pack it with the Deflate method"}}) {
        ZipBuilderEntry entry{"a.fxb", data};
        entry.method = c.method;
        entry.compressed = data;
        Bytes bytes;
        EXPECT_EQ(readFirst(ZipBuilder().add(entry).bytes(), 1000, bytes), c.reason);
    }
}

}  // namespace
}  // namespace qvx
