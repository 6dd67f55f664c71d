// Reads the JSON report of a mixed run and the JSON listing back with a JSON
// parser and checks every field: against what the inputs hold (from the
// generator that made them), the golden manifest of the demo bank's patches,
// and the files on disk; never against the converter's own output.
//
//   report_check prepare DIR                      the inputs of the run
//   report_check report DIR REPORT VERSION STATUS first|again MANIFEST
//                                                 the report of the run (see report_test.cmake), made
//                                                 first or again into the same folder
//   report_check listing DIR LISTING MANIFEST     the output of --list --json --skip-identical
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "conversion/bank_writer.h"
#include "support/utf8_text.h"
#include "tools/demo_bank.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uint32_t kSynthesizerId = 0x51565842;
const fs::path kExportFolder = "out";
const fs::path kBlockedPatch = kExportFolder / "Deep Sub.repatch";  // a folder stands in its way

// The library folder, in the order the run must take it: numbers by value.
// A file name that is not UTF-8 only where file names are bytes.
std::vector<fs::path> libraryFiles() {
    std::vector<fs::path> files = {fs::path("library") / "bank 9.fxb", fs::path("library") / "bank 10.fxb"};
    if constexpr (sizeof(fs::path::value_type) == 1) files.push_back(fs::path("library") / "caf\xE9.fxb");
    return files;
}

// The inputs as the run sees them: the command line is
// demo.fxb notes.fxb ./demo.fxb library
std::vector<fs::path> runInputs() {
    std::vector<fs::path> inputs = {"demo.fxb", "notes.fxb", "./demo.fxb"};
    for (const fs::path& file : libraryFiles()) inputs.push_back(file);
    return inputs;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void expect(bool ok, const std::string& what) { EXPECT_TRUE(ok) << what; }

void expectEqual(const Json& actual, const Json& expected, const std::string& what) {
    expect(actual == expected, what + " is " + actual.dump() + ", expected " + expected.dump());
}

void expectKeys(const Json& object, const std::set<std::string>& keys, const std::string& what) {
    if (!object.is_object()) return expect(false, what + " is not an object");
    std::set<std::string> found;
    for (const auto& [key, value] : object.items())
        if (key.size() < 4 || key.substr(key.size() - 4) != "_hex") found.insert(key);
    std::string list;
    for (const std::string& key : found) list += key + " ";
    expect(found == keys, what + " has the keys " + list);
}

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

bool isUtf8(const std::string& bytes) {
    try {
        (void)Json(bytes).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// A path as text when it is UTF-8; otherwise text with U+FFFD and the exact
// bytes in KEY_hex, which must lead back to the file.
void expectPath(const Json& object, const std::string& key, const fs::path& expected, const std::string& what) {
    const std::string bytes = pathBytes(expected);
    if (!object.contains(key) || !object[key].is_string()) return expect(false, what + "." + key + " is not a text");
    if (isUtf8(bytes)) {
        expectEqual(object[key], bytes, what + "." + key);
        expect(!object.contains(key + "_hex"), what + " has " + key + "_hex for a UTF-8 path");
        return;
    }
    expect(object[key].get<std::string>().find("\xEF\xBF\xBD") != std::string::npos,
           what + "." + key + " shows no replacement character: " + object[key].dump());
    if (!object.contains(key + "_hex")) return expect(false, what + " has no " + key + "_hex");
    expectEqual(object[key + "_hex"], hexOf(bytes), what + "." + key + "_hex");
    expect(bytesOfHex(object[key + "_hex"].get<std::string>()) == bytes, what + "." + key + "_hex does not decode");
}

const std::set<std::string> kProgramKeys = {"number", "name", "saved_version", "patch", "status", "reason", "same_as"};

// What each input holds, from the generator that made it (its programs'
// stored names and versions), and what its patches must be, from references
// the converter has no part in: the demo bank's patches are the golden
// manifest's names and texts (report_test.cmake checks their bytes against
// it), a copy of the demo bank gives nothing new, and every patch of a run has
// a name of its own that starts with its program's name.
struct ExpectedProgram {
    int number = 0;
    std::string storedName;
    float savedVersion = 0;
};

struct ExpectedInput {
    std::string refusal;
    std::vector<ExpectedProgram> programs;
    bool demo = false;  // the demo bank's programs, in the manifest
};

constexpr std::size_t kVersionParam = 776;  // where a bank file keeps the version that saved it

ExpectedInput expectedInput(const fs::path& input) {
    ExpectedInput expected;
    const std::string name = input.filename().string();
    if (name == "notes.fxb") {
        expected.refusal = "not a VST bank or program file";
        return expected;
    }
    const std::uint32_t variant = name == "bank 10.fxb" ? 2 : name == "demo.fxb" || name == "bank 9.fxb" ? 0 : 1;
    expected.demo = variant == 0;
    const std::vector<ProgramImage> programs = demo::demoPrograms(variant);
    for (std::size_t g = 0; g < programs.size(); ++g)
        expected.programs.push_back({static_cast<int>(g + 1), programs[g].name, programs[g].params[kVersionParam]});
    return expected;
}

// The golden manifest's patch names ("SHA256  NAME" lines).
std::set<std::string> manifestNames(const fs::path& manifest) {
    std::set<std::string> names;
    std::istringstream lines(readAll(manifest));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 66) names.insert(line.substr(66));
    return names;
}

// A stored name as a file name, by the rule the manual gives: ":" becomes
// "-", the other characters that Windows refuses blanks, leading blanks go.
std::string asFileName(const std::string& stored) {
    std::string name;
    for (const char c : stored)
        name += c == ':' ? '-' : std::string_view("\\/*\"<>|?").find(c) != std::string_view::npos ? ' ' : c;
    return name.substr(std::min(name.find_first_not_of(' '), name.size()));
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The patches a report or listing names, as they come: each must be new to
// the run (ignoring case), and a same_as must name one that came before.
struct PatchLedger {
    std::set<std::string> claimed;
    std::vector<std::string> demoPatches;  // by program number - 1, from the first demo input
};

// One program of the report or the listing; returns its status. sameAs is the
// patch it must be the same as (a copy of the demo bank), or empty when it
// may be the same as any earlier one.
std::string checkProgram(const Json& actual, const ExpectedProgram& expected, bool listed, bool again,
                         const std::string& sameAs, PatchLedger& ledger, const std::string& what) {
    expectKeys(actual, kProgramKeys, what);
    expectEqual(actual["number"], expected.number, what + ".number");
    expectEqual(actual["name"], expected.storedName, what + ".name");
    expect(actual["saved_version"].is_number() &&
               std::abs(actual["saved_version"].get<double>() - expected.savedVersion) < 1e-6,
           what + ".saved_version is " + actual["saved_version"].dump());
    if (!actual["patch"].is_string()) {
        expect(false, what + ".patch is not a text");
        return "";
    }
    const fs::path patchPath = fs::path(actual["patch"].get<std::string>());
    const fs::path patch = listed ? kExportFolder / patchPath : patchPath;
    expect(listed || patchPath.parent_path() == kExportFolder, what + ".patch is not in the export folder");
    const std::string file = patchPath.filename().string();
    expect(file.rfind(asFileName(expected.storedName), 0) == 0 && patchPath.extension() == ".repatch",
           what + ".patch " + file + " is not named after " + expected.storedName);
    expect(ledger.claimed.insert(lowerAscii(file)).second, what + ".patch " + file + " is named twice in the run");

    // Run again into the same folder, every file that holds its text is left as it is.
    std::string status = listed ? "listed" : again ? "unchanged" : "written";
    if (actual["same_as"].is_string()) {
        status = "identical";
        const std::string same = fs::path(actual["same_as"].get<std::string>()).filename().string();
        expect(ledger.claimed.count(lowerAscii(same)) == 1 && same != file, what + ".same_as " + same + " came before");
        if (!sameAs.empty()) expectEqual(same, sameAs, what + ".same_as");
    } else {
        expectEqual(actual["same_as"], nullptr, what + ".same_as");
        expect(sameAs.empty(), what + " is not the same as " + sameAs);
    }
    if (!listed && status != "identical" && patch == kBlockedPatch) status = "failed";
    expectEqual(actual["status"], status, what + ".status");
    if (status == "failed")
        expect(actual["reason"].is_string() && !actual["reason"].get<std::string>().empty(), what + ".reason is empty");
    else
        expectEqual(actual["reason"], nullptr, what + ".reason");
    if (listed) return status;
    // The files are what the statuses say: a patch text, whole, in its place.
    std::error_code error;
    if (status == "written" || status == "unchanged") {
        const std::string text = readAll(patch);
        expect(text.rfind("<?xml", 0) == 0 && text.find("<JukeboxPatch") != std::string::npos &&
                   std::count(text.begin(), text.end(), '\n') == 1936,
               what + ": " + patch.string() + " is not a whole patch");
    }
    if (status == "identical")
        expect(!fs::exists(patch, error), what + ": " + patch.string() + " was written though identical");
    return status;
}

// The programs of one converted input: the demo bank's are the manifest's
// patches; a copy of it gives only patches the same as those.
std::vector<std::string> checkPrograms(const Json& actualPrograms, const ExpectedInput& wanted, bool listed, bool again,
                                       const std::set<std::string>& manifest, PatchLedger& ledger,
                                       const std::string& what) {
    std::vector<std::string> statuses;
    const bool copyOfDemo = wanted.demo && !ledger.demoPatches.empty();
    std::set<std::string> names;
    for (std::size_t g = 0; g < wanted.programs.size(); ++g) {
        const Json& actual = actualPrograms[g];
        const std::string sameAs = copyOfDemo ? ledger.demoPatches[g] : "";
        statuses.push_back(checkProgram(actual, wanted.programs[g], listed, again, sameAs, ledger,
                                        what + ".programs[" + std::to_string(g) + "]"));
        if (wanted.demo && !copyOfDemo && actual["patch"].is_string())
            names.insert(fs::path(actual["patch"].get<std::string>()).filename().string());
    }
    if (wanted.demo && !copyOfDemo) {
        expect(names == manifest, what + ": the patches are not the golden manifest's");
        for (const Json& actual : actualPrograms)
            ledger.demoPatches.push_back(fs::path(actual["patch"].get<std::string>()).filename().string());
    }
    return statuses;
}

int prepare(const fs::path& folder) {
    fs::create_directories(folder / "library");
    fs::create_directories(folder / kBlockedPatch);
    const std::vector<std::uint8_t> demo = encodeBankFile(demo::demoPrograms(0), kSynthesizerId);
    writeAll(folder / "demo.fxb", demo);
    writeAll(folder / "library" / "bank 9.fxb", demo);  // every patch the same as one of demo.fxb's
    // A bank whose header says another number of programs: read all the same, with a warning.
    std::vector<std::uint8_t> other = encodeBankFile(demo::demoPrograms(2), kSynthesizerId);
    other[24] = 0;
    other[25] = 0;
    other[26] = 0;
    other[27] = 64;
    writeAll(folder / "library" / "bank 10.fxb", other);
    if (libraryFiles().size() == 3)
        writeAll(folder / libraryFiles()[2], encodeBankFile(demo::demoPrograms(1), kSynthesizerId));
    const std::string notes = "not a bank, named like one\n";
    writeAll(folder / "notes.fxb", std::vector<std::uint8_t>(notes.begin(), notes.end()));
    return 0;
}

void checkReport(const fs::path& reportFile, const std::string& version, int exitStatus, bool again,
                 const std::set<std::string>& manifest) {
    const Json report = Json::parse(readAll(reportFile));
    expectKeys(report,
               {"report_format", "program", "version", "options", "folders", "archives", "inputs", "folder_error",
                "totals", "exit_status"},
               "report");
    expectEqual(report["report_format"], 1, "report_format");
    expectEqual(report["program"], "qvxconvert", "program");
    expectEqual(report["version"], version, "version");
    expectEqual(report["exit_status"], exitStatus, "exit_status");
    expectEqual(report["folder_error"], nullptr, "folder_error");

    const Json& options = report["options"];
    expectKeys(options, {"output", "list", "per_bank", "recursive", "skip_identical", "jobs", "product_id", "quiet"},
               "options");
    expectPath(options, "output", kExportFolder, "options");
    expectEqual(options["list"], false, "options.list");
    expectEqual(options["per_bank"], false, "options.per_bank");
    expectEqual(options["recursive"], false, "options.recursive");
    expectEqual(options["skip_identical"], true, "options.skip_identical");
    expectEqual(options["jobs"], 3, "options.jobs");
    expectEqual(options["product_id"], QVX_DEVICE_PRODUCT_ID, "options.product_id");
    expectEqual(options["quiet"], false, "options.quiet");

    const Json& folders = report["folders"];
    expect(folders.is_array() && folders.size() == 1, "folders: " + folders.dump());
    if (folders.size() == 1) {
        expectKeys(folders[0], {"path", "files", "reason", "unreadable", "left_out"}, "folders[0]");
        expectPath(folders[0], "path", "library", "folders[0]");
        expectEqual(folders[0]["files"], libraryFiles().size(), "folders[0].files");
        expectEqual(folders[0]["reason"], nullptr, "folders[0].reason");
        expectEqual(folders[0]["unreadable"], Json::array(), "folders[0].unreadable");
        expectEqual(folders[0]["left_out"], Json::array(), "folders[0].left_out");
    }

    const std::vector<fs::path> inputs = runInputs();
    std::vector<bool> duplicate(inputs.size(), false);
    duplicate[2] = true;
    PatchLedger ledger;
    const Json& actualInputs = report["inputs"];
    if (!actualInputs.is_array() || actualInputs.size() != inputs.size()) {
        expect(false, "inputs: " + std::to_string(actualInputs.size()) + " of " + std::to_string(inputs.size()));
        return;
    }
    std::size_t written = 0, unchanged = 0, identical = 0, failed = 0, programs = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Json& input = actualInputs[i];
        const ExpectedInput wanted = expectedInput(inputs[i]);
        const std::string what = "inputs[" + std::to_string(i) + "]";
        expectKeys(input,
                   {"path", "kind", "status", "reason", "duplicate_of", "duplicate_of_index", "folder_error",
                    "warnings", "written", "unchanged", "identical", "failed", "programs"},
                   what);
        expectPath(input, "path", inputs[i], what);
        expectEqual(input["folder_error"], nullptr, what + ".folder_error");
        const Json warnings = inputs[i].filename() == "bank 10.fxb"
                                  ? Json::array({"the bank says 64 programs of 800 parameters; read as 128 of 800"})
                                  : Json::array();
        expectEqual(input["warnings"], warnings, what + ".warnings");
        if (duplicate[i]) {
            expectEqual(input["status"], "duplicate", what + ".status");
            expectEqual(input["kind"], nullptr, what + ".kind");
            expectEqual(input["reason"], nullptr, what + ".reason");
            expectPath(input, "duplicate_of", inputs[0], what);
            expectEqual(input["duplicate_of_index"], 0, what + ".duplicate_of_index");
            expectEqual(input["programs"], Json::array(), what + ".programs");
            expectEqual(input["unchanged"], 0, what + ".unchanged");
            continue;
        }
        expectEqual(input["duplicate_of"], nullptr, what + ".duplicate_of");
        expectEqual(input["duplicate_of_index"], nullptr, what + ".duplicate_of_index");
        if (!wanted.refusal.empty()) {
            expectEqual(input["status"], "refused", what + ".status");
            expectEqual(input["kind"], nullptr, what + ".kind");
            expectEqual(input["reason"], wanted.refusal, what + ".reason");
            expectEqual(input["programs"], Json::array(), what + ".programs");
            continue;
        }
        expectEqual(input["status"], "converted", what + ".status");
        expectEqual(input["kind"], "bank", what + ".kind");
        expectEqual(input["reason"], nullptr, what + ".reason");
        const Json& actualPrograms = input["programs"];
        if (!actualPrograms.is_array() || actualPrograms.size() != wanted.programs.size()) {
            expect(false, what + ".programs: " + std::to_string(actualPrograms.size()));
            continue;
        }
        std::size_t inputWritten = 0, inputUnchanged = 0, inputIdentical = 0, inputFailed = 0;
        for (const std::string& status : checkPrograms(actualPrograms, wanted, false, again, manifest, ledger, what)) {
            inputWritten += status == "written";
            inputUnchanged += status == "unchanged";
            inputIdentical += status == "identical";
            inputFailed += status == "failed";
        }
        expectEqual(input["written"], inputWritten, what + ".written");
        expectEqual(input["unchanged"], inputUnchanged, what + ".unchanged");
        expectEqual(input["identical"], inputIdentical, what + ".identical");
        expectEqual(input["failed"], inputFailed, what + ".failed");
        written += inputWritten;
        unchanged += inputUnchanged;
        identical += inputIdentical;
        failed += inputFailed;
        programs += wanted.programs.size();
    }
    // The mix the run is made for: something of every kind happened.
    expect(failed == 1 && identical >= 128 && (again ? unchanged : written) > 0,
           "the run wrote " + std::to_string(written) + ", left " + std::to_string(unchanged) + ", skipped " +
               std::to_string(identical) + ", failed " + std::to_string(failed));

    const Json& totals = report["totals"];
    expectKeys(totals,
               {"inputs", "banks", "program_files", "refused", "duplicates", "left_out", "programs", "written",
                "unchanged", "identical", "failed", "listed"},
               "totals");
    expectEqual(totals["inputs"], inputs.size(), "totals.inputs");
    expectEqual(totals["banks"], inputs.size() - 2, "totals.banks");
    expectEqual(totals["program_files"], 0, "totals.program_files");
    expectEqual(totals["refused"], 1, "totals.refused");
    expectEqual(totals["duplicates"], 1, "totals.duplicates");
    expectEqual(totals["left_out"], 0, "totals.left_out");
    expectEqual(totals["programs"], programs, "totals.programs");
    expectEqual(totals["written"], written, "totals.written");
    expectEqual(totals["unchanged"], unchanged, "totals.unchanged");
    expectEqual(totals["identical"], identical, "totals.identical");
    expectEqual(totals["failed"], failed, "totals.failed");
    expectEqual(totals["listed"], 0, "totals.listed");
}

// demo.fxb and library, listed: one line per program, in the report's keys.
void checkListing(const fs::path& listingFile, const std::set<std::string>& manifest) {
    std::vector<fs::path> inputs = {"demo.fxb"};
    for (const fs::path& file : libraryFiles()) inputs.push_back(file);
    std::istringstream lines(readAll(listingFile));
    std::string line;
    std::size_t count = 0, identical = 0;
    PatchLedger ledger;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const ExpectedInput wanted = expectedInput(inputs[i]);
        Json programs = Json::array();
        for (std::size_t g = 0; g < wanted.programs.size(); ++g) {
            const std::string what = "line " + std::to_string(count + 1);
            if (!std::getline(lines, line)) return expect(false, what + " is missing");
            ++count;
            Json actual = Json::parse(line);
            expectPath(actual, "input", inputs[i], what);
            actual.erase("input");
            actual.erase("input_hex");
            programs.push_back(std::move(actual));
        }
        for (const std::string& status :
             checkPrograms(programs, wanted, true, false, manifest, ledger, inputs[i].string()))
            identical += status == "identical";
    }
    expect(!std::getline(lines, line), "more lines than programs: " + line);
    expect(identical >= 128, "the listing shows " + std::to_string(identical) + " identical patches");
}

// The command line's arguments, for the test that its mode runs.
std::vector<std::string> arguments;

TEST(ReportCheck, Report) {
    const std::set<std::string> manifest = manifestNames(arguments[6]);
    fs::current_path(arguments[1]);
    checkReport(arguments[2], arguments[3], std::stoi(arguments[4]), arguments[5] == "again", manifest);
}

TEST(ReportCheck, Listing) {
    const std::set<std::string> manifest = manifestNames(arguments[3]);
    fs::current_path(arguments[1]);
    checkListing(arguments[2], manifest);
}

}  // namespace
}  // namespace qvx

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::string>& arguments = qvx::arguments;
    arguments.assign(argv + 1, argv + argc);
    try {
        if (arguments.size() == 2 && arguments[0] == "prepare") return qvx::prepare(arguments[1]);
    } catch (const std::exception& e) {
        std::cerr << "FAIL: " << e.what() << '\n';
        return 1;
    }
    if (arguments.size() == 7 && arguments[0] == "report") {
        GTEST_FLAG_SET(filter, "ReportCheck.Report");
        return RUN_ALL_TESTS();
    }
    if (arguments.size() == 4 && arguments[0] == "listing") {
        GTEST_FLAG_SET(filter, "ReportCheck.Listing");
        return RUN_ALL_TESTS();
    }
    std::cerr
        << "usage: report_check prepare DIR | report DIR REPORT VERSION STATUS first|again MANIFEST | listing DIR "
           "LISTING MANIFEST\n";
    return 2;
}
