// Writes the sound pack that the zip tests give every form of the converter:
// the unpacked folder, the same pack as a zip (stored and deflated entries,
// names in UTF-8 and in code page 437), as a ZIP64 zip and with Zstandard
// entries (which no tool that Debian has writes into a zip:
// tests/lib/tool_packs.sh makes the other methods' packs with 7-Zip), the
// hostile archives, and a zip of 300 programs; or small archives of every
// kind, the seeds of the zip fuzzer.
//
// make_test_pack FOLDER
// make_test_pack --fuzz-seeds FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/utf8_text.h"
#include "tests/support/method_compression.h"
#include "tests/support/zip_builder.h"
#include "tools/demo_bank.h"

namespace {

namespace fs = std::filesystem;
using qvx::test_support::ZipBuilder;
using qvx::test_support::ZipBuilderEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSynthesizerId = 0x51565842;  // 'QVXB'

Bytes bank(std::uint32_t variant) { return qvx::encodeBankFile(qvx::demo::demoPrograms(variant), kSynthesizerId); }

void write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An entry of data compressed with a zip method past Deflate.
ZipBuilderEntry methodEntry(const std::string& name, const Bytes& data, std::uint16_t method,
                            Bytes (*compress)(const Bytes&), std::uint16_t flags = 0) {
    ZipBuilderEntry entry{name, data};
    entry.method = method;
    entry.methodFlags = flags;
    entry.compressed = compress(data);
    return entry;
}
ZipBuilderEntry zstandardEntry(const std::string& name, const Bytes& data) {
    return methodEntry(name, data, 93, qvx::test_support::zstandardCompressed);
}
Bytes lzmaWithEndMarker(const Bytes& data) { return qvx::test_support::lzmaCompressed(data, true); }

struct PackFile {
    std::string storedName;  // as the archive stores it
    std::string name;        // in UTF-8, as the unpacked folder has it
    Bytes bytes;
    bool deflate;
    bool utf8Name;
};

// Archives of a few small entries: stored, deflated, of the other methods
// read, ZIP64, names in both encodings, folders, an encrypted flag, lies
// about sizes and checksums, an archive inside, a Mac's metadata. Small, so
// that the fuzzer tries many variations a second.
int writeFuzzSeeds(const fs::path& folder) {
    const Bytes small(300, 0x41);
    Bytes appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00};
    appleDouble.resize(100);
    const Bytes program = qvx::encodeProgramFile(qvx::demo::demoPrograms(1)[0], kSynthesizerId);
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"stored.zip", ZipBuilder().add("a.fxb", small, false).add("b.fxp", program, false).bytes()},
        {"deflated.zip", ZipBuilder().add("dir/", {}, false).add("dir/a.fxb", small).add("read me.txt", small).bytes()},
        {"zip64.zip", ZipBuilder(true).add("x/y/a.fxp", program).add("b.FXB", small, false).bytes()},
        {"names.zip", ZipBuilder().add({"Caf\x82.fxb", small, true, false}).add("../up.fxb", small).bytes()},
        {"lies.zip", ZipBuilder()
                         .add({"big.fxb", small, true, true, false, 1u << 30, true})
                         .add({"crc.fxb", small, false, true, false, 0, false, true})
                         .add({"locked.fxb", small, true, true, true})
                         .bytes()},
        {"nested.zip", ZipBuilder().add("in.zip", ZipBuilder().add("a.fxb", small).bytes()).bytes()},
        {"methods.zip", ZipBuilder()
                            .add(zstandardEntry("z.fxb", small))
                            .add(methodEntry("b.fxb", small, 12, qvx::test_support::bzip2Compressed))
                            .add(methodEntry("l.fxp", program, 14, lzmaWithEndMarker, 2))
                            .add(methodEntry("d.fxb", small, 9, qvx::test_support::deflate64Stored))
                            .bytes()},
        {"mac.zip", ZipBuilder()
                        .add("P/a.fxb", small)
                        .add("__MACOSX/P/._a.fxb", appleDouble)
                        .add("P/._b.fxb", appleDouble)
                        .add("P/._c.zip", appleDouble)
                        .bytes()},
    };
    fs::create_directories(folder);
    for (const auto& [name, bytes] : seeds) write(folder / name, bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--fuzz-seeds") return writeFuzzSeeds(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_pack FOLDER | --fuzz-seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const Bytes growl = bank(1);
    const std::string readme = "Thank you for buying this pack.\r\n";
    const std::vector<PackFile> files = {
        {"Basses/Growl.fxb", "Basses/Growl.fxb", growl, true, true},
        {"Basses/Growl (copy).fxb", "Basses/Growl (copy).fxb", growl, false, true},
        {"Leads/bank 10.fxb", "Leads/bank 10.fxb", bank(2), true, true},
        {"Leads/bank 2.fxb", "Leads/bank 2.fxb", bank(3), false, true},
        {"Caf\x82/Cr\x8Ame.fxb", "Caf\xC3\xA9/Cr\xC3\xA8me.fxb", bank(4), true, false},
        {"\xCE\xA9mega.FXB", "\xCE\xA9mega.FXB", bank(5), true, true},
        {"Single.fxp", "Single.fxp", qvx::encodeProgramFile(qvx::demo::demoPrograms(6)[9], kSynthesizerId), true, true},
        {"READ ME.txt", "READ ME.txt", Bytes(readme.begin(), readme.end()), true, true},
        {"Extras/more.zip", "Extras/more.zip", ZipBuilder().add("hidden.fxb", bank(7)).bytes(), false, true},
    };
    ZipBuilder pack, pack64(true), packZstandard;
    pack.add("Basses/", {}, false);
    for (const PackFile& file : files) {
        write(folder / "pack" / qvx::pathFromUtf8(file.name), file.bytes);
        const ZipBuilderEntry entry{file.storedName, file.bytes, file.deflate, file.utf8Name};
        pack.add(entry);
        pack64.add(entry);
        packZstandard.add(zstandardEntry(file.name, file.bytes));
    }
    write(folder / "pack.zip", pack.bytes());
    write(folder / "pack64.zip", pack64.bytes());
    write(folder / "methods/Zstandard.zip", packZstandard.bytes());
    // The program alone, to which tool_packs.sh adds the rest of the pack
    // with 7-Zip's methods.
    write(folder / "methods/Zstandard-part.zip",
          ZipBuilder().add(zstandardEntry("Single.fxp", files[6].bytes)).bytes());

    // A bank with 128 MB after it (a few hundred kilobytes deflated), which
    // is read only up to a bank's size.
    Bytes bomb = bank(8);
    bomb.resize(bomb.size() + 128u * 1024 * 1024);
    write(folder / "hostile/bomb.zip", ZipBuilder().add("bomb.fxb", bomb).add("after.fxb", growl).bytes());
    bomb = {};
    // Entries that lie, an archive cut short, and one that is no archive.
    write(folder / "hostile/encrypted.zip",
          ZipBuilder().add({"locked.fxb", growl, true, true, true}).add("open.fxb", bank(9)).bytes());
    write(folder / "hostile/checksum.zip",
          ZipBuilder().add("good.fxb", growl).add({"bad.fxb", bank(2), true, true, false, 0, false, true}).bytes());
    write(
        folder / "hostile/claims.zip",
        ZipBuilder(true).add("good.fxb", growl).add({"big.fxb", bank(2), true, true, false, 1ull << 40, true}).bytes());
    Bytes cut = pack.bytes();
    cut.resize(cut.size() * 2 / 3);
    write(folder / "hostile/cut.zip", cut);
    write(folder / "hostile/nested.zip", ZipBuilder().add("inner.zip", pack.bytes()).add("outer.fxb", growl).bytes());
    // Names that would leave the archive, which unzip would put inside the
    // folder all the same, beside a plain one; and a pack without a bank.
    ZipBuilder leaving;
    for (const char* name : {"../Leads/Acid.fxb", "/abs.fxb", "C:\\x.fxb", "a\\..\\b.fxb"}) leaving.add(name, growl);
    write(folder / "hostile/leaving.zip", leaving.add("plain.fxb", bank(3)).bytes());
    write(folder / "hostile/no-banks.zip", ZipBuilder().add("READ ME.txt", {'h', 'i'}).bytes());

    // More programs than the editor takes at a time, all of one name, so that
    // the names of a later part depend on the parts before it.
    ZipBuilder many;
    const Bytes program = qvx::encodeProgramFile(qvx::demo::demoPrograms(6)[9], kSynthesizerId);
    for (int i = 1; i <= 300; ++i) many.add("Programs/p " + std::to_string(i) + ".fxp", program);
    write(folder / "programs300.zip", many.bytes());
    return 0;
}
