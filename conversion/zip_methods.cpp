#include "conversion/zip_methods.h"

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "conversion/deflate64.h"

namespace qvx {
namespace {

// An entry compressed with LZMA starts with the version of the encoder (2
// bytes), the size of the properties (2 bytes) and the properties (5 bytes:
// lc/lp/pb and the dictionary size); bit 1 of the flags says that the data
// ends with an end marker rather than at the size the headers give.
constexpr std::size_t kLzmaPropertiesSize = 5;
constexpr std::size_t kLzmaHeaderSize = 4 + kLzmaPropertiesSize;
constexpr std::uint16_t kLzmaEndMarkerFlag = 1u << 1;
// A Zstandard frame names the window its data refers back into, and the
// decoder holds one that long: frames that want more than 8 MiB (which
// tools choose only for files far larger than a bank) are not read, so that
// a frame cannot make a reader hold gigabytes.
constexpr int kZstandardWindowLogMax = 23;

// The input's pieces, of which a decoder may take the first bytes itself.
class Pieces {
public:
    explicit Pieces(CompressedInput& input) : input_(input) {}
    // The next bytes: the rest of the current piece, else a new one.
    std::size_t next(const std::uint8_t*& data) {
        if (left_ == 0) left_ = input_.next(at_);
        data = at_;
        const std::size_t size = left_;
        left_ = 0;
        return size;
    }
    // The first count bytes into into; false when the input ends first.
    bool take(std::uint8_t* into, std::size_t count) {
        while (count > 0) {
            if (left_ == 0 && (left_ = input_.next(at_)) == 0) return false;
            const std::size_t piece = std::min(count, left_);
            std::memcpy(into, at_, piece);
            into += piece;
            at_ += piece;
            left_ -= piece;
            count -= piece;
        }
        return true;
    }

private:
    CompressedInput& input_;
    const std::uint8_t* at_ = nullptr;
    std::size_t left_ = 0;
};

// Pieces larger than what an unsigned int counts are handed over in parts;
// the input gives pieces of tens of kilobytes.
unsigned int clampedSize(std::size_t size) { return static_cast<unsigned int>(std::min<std::size_t>(size, UINT_MAX)); }

DecodingEnd decodeBzip2(CompressedInput& input, std::size_t limit, std::vector<std::uint8_t>& out) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return DecodingEnd::damaged;
    out.resize(limit);
    stream.next_out = reinterpret_cast<char*>(out.data());
    stream.avail_out = clampedSize(limit);
    DecodingEnd end = DecodingEnd::damaged;
    for (;;) {
        if (stream.avail_in == 0) {
            const std::uint8_t* piece = nullptr;
            const std::size_t size = input.next(piece);
            if (size == 0) {
                end = DecodingEnd::cutShort;
                break;
            }
            stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(piece));
            stream.avail_in = clampedSize(size);
        }
        const int status = BZ2_bzDecompress(&stream);
        if (status == BZ_STREAM_END) {
            end = DecodingEnd::whole;
            break;
        }
        if (status != BZ_OK) break;
        if (stream.avail_out == 0) {
            end = DecodingEnd::outputFull;
            break;
        }
    }
    out.resize(limit - stream.avail_out);
    BZ2_bzDecompressEnd(&stream);
    return end;
}

DecodingEnd decodeLzma(const CompressedEntry& entry, CompressedInput& input, std::size_t limit,
                       std::vector<std::uint8_t>& out) {
    Pieces pieces(input);
    std::uint8_t header[kLzmaHeaderSize];
    if (!pieces.take(header, kLzmaHeaderSize)) return DecodingEnd::cutShort;
    if ((header[2] | header[3] << 8) != kLzmaPropertiesSize) return DecodingEnd::damaged;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, header + 4, kLzmaPropertiesSize) != LZMA_OK)
        return DecodingEnd::damaged;
    const std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
        static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
    // Data refers back at most to its own start, so a dictionary as long as
    // the output allowed holds all it can refer to, whatever size the
    // properties ask for.
    const auto longest = static_cast<std::uint32_t>(std::min<std::size_t>(limit, UINT32_MAX));
    options->dict_size = std::min(options->dict_size, std::max(longest, std::uint32_t{LZMA_DICT_SIZE_MIN}));
    const std::uint64_t size = (entry.flags & kLzmaEndMarkerFlag) ? UINT64_MAX : entry.claimedSize;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<std::uint32_t>(size);
    options->ext_size_high = static_cast<std::uint32_t>(size >> 32);

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) return DecodingEnd::damaged;
    out.resize(limit);
    stream.next_out = out.data();
    stream.avail_out = limit;
    lzma_action action = LZMA_RUN;
    DecodingEnd end = DecodingEnd::damaged;
    for (;;) {
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            const std::uint8_t* piece = nullptr;
            stream.avail_in = pieces.next(piece);
            stream.next_in = piece;
            if (stream.avail_in == 0) action = LZMA_FINISH;
        }
        const lzma_ret status = lzma_code(&stream, action);
        if (status == LZMA_STREAM_END) {
            end = DecodingEnd::whole;
            break;
        }
        if (status == LZMA_BUF_ERROR) {
            end = DecodingEnd::cutShort;
            break;
        }
        if (status != LZMA_OK) break;
        if (stream.avail_out == 0) {
            end = DecodingEnd::outputFull;
            break;
        }
    }
    out.resize(limit - stream.avail_out);
    lzma_end(&stream);
    return end;
}

DecodingEnd decodeZstandard(CompressedInput& input, std::size_t limit, std::vector<std::uint8_t>& out) {
    const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!context || ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kZstandardWindowLogMax)))
        return DecodingEnd::damaged;
    out.resize(limit);
    ZSTD_outBuffer output{out.data(), limit, 0};
    ZSTD_inBuffer pieceLeft{nullptr, 0, 0};
    DecodingEnd end = DecodingEnd::damaged;
    for (;;) {
        if (pieceLeft.pos == pieceLeft.size) {
            const std::uint8_t* piece = nullptr;
            const std::size_t size = input.next(piece);
            if (size == 0) {
                end = DecodingEnd::cutShort;
                break;
            }
            pieceLeft = {piece, size, 0};
        }
        const std::size_t status = ZSTD_decompressStream(context.get(), &output, &pieceLeft);
        if (ZSTD_isError(status)) break;
        if (status == 0) {
            end = DecodingEnd::whole;
            break;
        }
        if (output.pos == limit) {
            end = DecodingEnd::outputFull;
            break;
        }
    }
    out.resize(output.pos);
    return end;
}

}  // namespace

bool isReadMethod(unsigned long method) {
    switch (method) {
    case zip_method::kStored:
    case zip_method::kDeflated:
    case zip_method::kDeflate64:
    case zip_method::kBzip2:
    case zip_method::kLzma:
    case zip_method::kZstandardEarly:
    case zip_method::kZstandard: return true;
    default: return false;
    }
}

std::string compressionMethodName(unsigned long method) {
    switch (method) {
    case zip_method::kStored: return "no compression";
    case 1: return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5: return "Reduce";
    case 6: return "Implode";
    case zip_method::kDeflated: return "Deflate";
    case zip_method::kDeflate64: return "Deflate64";
    case 10: return "PKWARE Implode";
    case zip_method::kBzip2: return "BZip2";
    case zip_method::kLzma: return "LZMA";
    case 18: return "IBM TERSE";
    case 19: return "IBM LZ77";
    case zip_method::kZstandardEarly:
    case zip_method::kZstandard: return "Zstandard";
    case 94: return "MP3";
    case 95: return "XZ";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    default: return "method " + std::to_string(method);
    }
}

DecodingEnd decodeEntry(const CompressedEntry& entry, CompressedInput& input, std::size_t limit,
                        std::vector<std::uint8_t>& out) {
    out.clear();
    if (limit == 0) return DecodingEnd::outputFull;
    switch (entry.method) {
    case zip_method::kDeflate64: return inflateDeflate64(input, limit, out);
    case zip_method::kBzip2: return decodeBzip2(input, limit, out);
    case zip_method::kLzma: return decodeLzma(entry, input, limit, out);
    case zip_method::kZstandardEarly:
    case zip_method::kZstandard: return decodeZstandard(input, limit, out);
    default: return DecodingEnd::damaged;
    }
}

}  // namespace qvx
