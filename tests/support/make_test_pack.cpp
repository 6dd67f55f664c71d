// Writes the sound pack that the zip tests give every form of the converter:
// the unpacked folder, the same pack as a zip (stored and deflated entries,
// names in UTF-8 and in code page 437) and as a ZIP64 zip, and the hostile
// archives, and a zip of 300 programs; or small archives of every kind, the
// seeds of the zip fuzzer.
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

struct PackFile {
    std::string storedName;  // as the archive stores it
    std::string name;        // in UTF-8, as the unpacked folder has it
    Bytes bytes;
    bool deflate;
    bool utf8Name;
};

// Archives of a few small entries: stored, deflated, ZIP64, names in both
// encodings, folders, an encrypted flag, lies about sizes and checksums, an
// archive inside. Small, so that the fuzzer tries many variations a second.
int writeFuzzSeeds(const fs::path& folder) {
    const Bytes small(300, 0x41);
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
    ZipBuilder pack, pack64(true);
    pack.add("Basses/", {}, false);
    for (const PackFile& file : files) {
        write(folder / "pack" / qvx::pathFromUtf8(file.name), file.bytes);
        const ZipBuilderEntry entry{file.storedName, file.bytes, file.deflate, file.utf8Name};
        pack.add(entry);
        pack64.add(entry);
    }
    write(folder / "pack.zip", pack.bytes());
    write(folder / "pack64.zip", pack64.bytes());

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
