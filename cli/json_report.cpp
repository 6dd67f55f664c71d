#include "cli/json_report.h"

#include <algorithm>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/listing.h"
#include "cli/quoting.h"
#include "conversion/number_text.h"
#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

using Json = nlohmann::ordered_json;

// A path is written as text when its bytes are UTF-8. Otherwise the text has
// U+FFFD for what is not, and KEY_hex beside it holds the exact bytes (on
// Windows, its name as WTF-8), so that a script can still open the file.
void putPath(Json& object, const std::string& key, const std::filesystem::path& path) {
    const std::string bytes = pathBytes(path);
    if (isValidUtf8(bytes)) {
        object[key] = bytes;
        return;
    }
    object[key] = Json::parse(Json(bytes).dump(-1, ' ', false, Json::error_handler_t::replace));
    std::string hex;
    for (const char c : bytes) appendHexByte(hex, static_cast<unsigned char>(c));
    object[key + "_hex"] = hex;
}

Json textOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

void putPathOrNull(Json& object, const std::string& key, const std::filesystem::path& path) {
    if (path.empty())
        object[key] = nullptr;
    else
        putPath(object, key, path);
}

// The version as the listing shows it ("0.045"), as a JSON number, read as
// a JSON reader reads it (libc++ has no floating-point from_chars). A text
// that is no number (a stored NaN) gives 0.
Json versionNumber(float version) {
    const Json read = Json::parse(numberText(version), nullptr, false);
    return read.is_number() ? read.get<double>() : 0.0;
}

const char* programStatus(const ProgramOutcome& program) {
    switch (program.state) {
    case PatchState::Listed: return "listed";
    case PatchState::Written: return "written";
    case PatchState::Unchanged: return "unchanged";
    case PatchState::Failed: return "failed";
    case PatchState::Identical: return "identical";
    }
    return "failed";
}

// With a listing the paths of patches are relative to the export folder, as
// in the text listing; in the report of a run they include it.
Json programObject(const ProgramOutcome& program, const RunOptions& run) {
    const auto shown = [&](const std::filesystem::path& file) {
        return run.listOnly && !file.empty() ? inExportFolder(file, run.exportFolder) : file;
    };
    Json object;
    object["number"] = program.number;
    object["name"] = program.storedName;
    object["saved_version"] = versionNumber(program.savedVersion);
    putPath(object, "patch", shown(program.file));
    object["status"] = programStatus(program);
    object["reason"] = textOrNull(program.error);
    putPathOrNull(object, "same_as", shown(program.sameAs));
    return object;
}

std::string dumped(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

// The text of a value that starts `depth` blanks in: a line break in a dumped
// value is always one between its members (one in a text is written \n).
std::string indented(const std::string& text, std::size_t depth) {
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        result += c;
        if (c == '\n') result.append(depth, ' ');
    }
    return result;
}

Json skippedFolders(const std::vector<SkippedFolder>& folders) {
    Json list = Json::array();
    for (const SkippedFolder& folder : folders) {
        Json object;
        putPath(object, "path", folder.path);
        object["reason"] = folder.reason;
        list.push_back(std::move(object));
    }
    return list;
}

const char* kindName(SourceKind kind) { return kind == SourceKind::Bank ? "bank" : "program"; }

const char* inputStatusName(InputStatus status) {
    switch (status) {
    case InputStatus::Converted: return "converted";
    case InputStatus::Refused: return "refused";
    case InputStatus::Duplicate: return "duplicate";
    }
    return "refused";
}

std::size_t countPrograms(const InputOutcome& input, PatchState state) {
    return static_cast<std::size_t>(std::count_if(input.programs.begin(), input.programs.end(),
                                                  [&](const ProgramOutcome& p) { return p.state == state; }));
}

Json inputObject(const RunReport& report, const InputOutcome& input, const RunOptions& run) {
    Json object;
    putPath(object, "path", input.path);
    object["kind"] = input.status == InputStatus::Converted ? Json(kindName(input.kind)) : Json(nullptr);
    object["status"] = inputStatusName(input.status);
    object["reason"] = textOrNull(input.reason);
    if (input.status == InputStatus::Duplicate) {
        putPath(object, "duplicate_of", report.inputs[input.duplicateOf].path);
        object["duplicate_of_index"] = input.duplicateOf;
    } else {
        object["duplicate_of"] = nullptr;
        object["duplicate_of_index"] = nullptr;
    }
    object["folder_error"] = textOrNull(input.folderError);
    object["warnings"] = input.warnings;
    object["written"] = input.written;
    object["unchanged"] = input.unchanged;
    object["identical"] = input.identical;
    object["failed"] = countPrograms(input, PatchState::Failed);
    Json programs = Json::array();
    for (const ProgramOutcome& program : input.programs) programs.push_back(programObject(program, run));
    object["programs"] = std::move(programs);
    return object;
}

}  // namespace

std::string reportDocument(const RunReport& report, const ReportRequest& request, int exitStatus) {
    const RunOptions& run = request.run;
    // The document is put together member by member, and the inputs one by
    // one, so that the tree of one input is held at a time, not the run's.
    std::string out = "{";
    bool first = true;
    const auto member = [&](std::string_view key, const std::string& value) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += Json(key).dump();
        out += ": ";
        out += value;
    };
    const auto put = [&](std::string_view key, const Json& value) { member(key, indented(dumped(value), 2)); };

    put("report_format", kReportFormat);
    put("program", "qvxconvert");
    put("version", request.version);

    Json options;
    putPath(options, "output", run.exportFolder.empty() ? std::filesystem::path(".") : run.exportFolder);
    options["list"] = run.listOnly;
    options["per_bank"] = run.perBank;
    options["recursive"] = request.recursive;
    options["skip_identical"] = run.skipIdentical;
    options["jobs"] = run.jobs;
    options["product_id"] = run.productId;
    options["quiet"] = request.quiet;
    put("options", options);

    // A folder or archive argument: its path, how many inputs it gave, and
    // why it gave none.
    const auto argument = [](const auto& given) {
        Json object;
        putPath(object, "path", given.path);
        object["files"] = given.files;
        object["reason"] = textOrNull(given.problem);
        return object;
    };
    Json folders = Json::array();
    for (const FolderArgument& folder : request.folders) {
        Json object = argument(folder);
        object["unreadable"] = skippedFolders(folder.unreadable);
        object["left_out"] = skippedFolders(folder.leftOut);
        folders.push_back(std::move(object));
    }
    put("folders", folders);

    Json archives = Json::array();
    for (const ArchiveArgument& archive : request.archives) {
        Json object = argument(archive);
        Json leftOut = Json::array();
        for (const LeftOutEntry& entry : archive.leftOut())
            leftOut.push_back({{"name", entry.name}, {"reason", std::string(entry.reason)}});
        object["left_out"] = std::move(leftOut);
        archives.push_back(std::move(object));
    }
    put("archives", archives);

    std::string inputs = "[";
    std::size_t programs = 0, listed = 0;
    for (std::size_t i = 0; i < report.inputs.size(); ++i) {
        const InputOutcome& input = report.inputs[i];
        inputs += i == 0 ? "\n    " : ",\n    ";
        inputs += indented(dumped(inputObject(report, input, run)), 4);
        programs += input.programs.size();
        listed += countPrograms(input, PatchState::Listed);
    }
    inputs += report.inputs.empty() ? "]" : "\n  ]";
    member("inputs", inputs);
    put("folder_error", textOrNull(report.folderError));

    const RunCounts counts = report.counts();
    Json totals;
    totals["inputs"] = report.inputs.size();
    totals["banks"] = counts.banks;
    totals["program_files"] = counts.programFiles;
    totals["refused"] = counts.refused;
    totals["duplicates"] = counts.duplicates;
    totals["left_out"] = counts.leftOut;
    totals["programs"] = programs;
    totals["written"] = counts.written;
    totals["unchanged"] = counts.unchanged;
    totals["identical"] = counts.identical;
    totals["failed"] = counts.failed;
    totals["listed"] = listed;
    put("totals", totals);
    put("exit_status", exitStatus);
    out += "\n}\n";
    return out;
}

void printJsonListing(std::ostream& out, const RunReport& report, const RunOptions& run) {
    for (const InputOutcome& input : report.inputs) {
        for (const ProgramOutcome& program : input.programs) {
            Json line;
            putPath(line, "input", input.path);
            line.update(programObject(program, run));
            out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        }
    }
}

}  // namespace qvx::cli
