#pragma once

// Data compressed for the zip methods past Deflate, each by its own library,
// in the layout a zip entry gives it, for archives that the tests build.

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qvx::test_support {

inline std::vector<std::uint8_t> bzip2Compressed(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(data.size() + data.size() / 100 + 600);
    auto size = static_cast<unsigned int>(out.size());
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                 const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                 static_cast<unsigned int>(data.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2");
    out.resize(size);
    return out;
}

// The encoder's version and the size of the properties, the properties, and
// the data: with an end marker (the entry's flag bit 1 says so) or ending at
// the size the headers give.
inline std::vector<std::uint8_t> lzmaCompressed(const std::vector<std::uint8_t>& data, bool endMarker) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(data.size());
    options.ext_size_high = 0;
    lzma_filter filters[2] = {{endMarker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<std::uint8_t> out = {0x10, 0x02, 5, 0, 0, 0, 0, 0, 0};
    if (lzma_properties_encode(filters, out.data() + 4) != LZMA_OK) throw std::runtime_error("lzma properties");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma");
    std::vector<std::uint8_t> body(data.size() + data.size() / 2 + 4096);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = body.data();
    stream.avail_out = body.size();
    const lzma_ret end = lzma_code(&stream, LZMA_FINISH);
    body.resize(stream.total_out);
    lzma_end(&stream);
    if (end != LZMA_STREAM_END) throw std::runtime_error("lzma end");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::vector<std::uint8_t> zstandardCompressed(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(data.size()));
    const std::size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    if (ZSTD_isError(size)) throw std::runtime_error("zstd");
    out.resize(size);
    return out;
}

// Deflate64 as stored blocks, which it shares with Deflate.
inline std::vector<std::uint8_t> deflate64Stored(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + size == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(size)), out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(~size)), out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < data.size());
    return out;
}

}  // namespace qvx::test_support
