// qvxconvert: converts synthesizer banks and programs into patch files. The
// entry point of each system is in main_posix.cpp and main_win32.cpp.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/cli_report.h"
#include "cli/command_line.h"
#include "cli/json_report.h"
#include "conversion/conversion_run.h"
#include "conversion/product_id.h"
#include "support/file_output.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace fs = std::filesystem;

namespace qvx::cli {
namespace {

constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;

// The end of --help, which the manual page is made from too.
constexpr const char* kHelpFooter = R"(Exit status:
  0                           Every patch was written
  1                           An input was refused, or a patch, the report or standard output could not be written
  2                           The command line was wrong
  129, 130, 143               Stopped by SIGHUP, SIGINT or SIGTERM, after removing its temporary files

Examples:
  qvxconvert -o patches bank.fxb
                              Converts every program of bank.fxb into the folder patches
  qvxconvert -r --per-bank -j 8 -o patches banks
                              Converts a library, each bank into a folder of its own
  qvxconvert -l banks
                              Lists the programs in the folder banks and the files they would get)";

// --product-id, as every caller of the core checks it.
std::string productIdProblem(const std::string& id) {
    return isValidProductId(id) ? "" : quotedText(id) + ": " + std::string(kProductIdRule);
}

// -j: a whole number from 1 to the most threads a run uses.
std::string jobsProblem(const std::string& text) {
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error == std::errc::invalid_argument || stop != end)
        return quotedText(text) + " is not a whole number";
    if (error == std::errc::result_out_of_range || value < 1 || value > kMostJobs)
        return text + " is out of range (1 to " + std::to_string(kMostJobs) + ")";
    return "";
}

}  // namespace

int runCommandLine(const std::vector<std::string>& commandLine, bool errorIsTerminal) {
    CLI::App app{"Converts Quorvex banks (*.fxb) and programs (*.fxp) into Rack Extension patch files (*.repatch).",
                 "qvxconvert"};
    app.allow_windows_style_options(false);  // "/path" is a file, not an option
    std::vector<std::string> arguments;
    std::string output;
    std::string productId = QVX_DEVICE_PRODUCT_ID;
    bool list = false, json = false, perBank = false, recursive = false, quiet = false, skipIdentical = false;
    unsigned jobs = defaultJobs();
    std::string reportPath;

    // Not marked required, so that an unknown option is named before a
    // missing input is.
    app.add_option("FILE|FOLDER", arguments,
                   "Banks or programs to convert; a folder stands for its .fxb and .fxp files")
        ->type_name("");
    app.add_option("-o,--output", output, "Export folder, created if missing (default: the current folder)")
        ->type_name("DIR");
    app.add_option(
           "--product-id", productId,
           "Target device identifier written into every patch, a reverse-domain name (default: " + productId + ")")
        ->type_name("ID")
        ->check(CLI::Validator(productIdProblem, "", "reverse-domain name"));
    app.add_flag("-l,--list", list, "Write nothing; list each program and the patch file it would get");
    app.add_flag("--json", json, "With --list: one JSON object per program and line");
    app.add_flag("--per-bank", perBank, "Put each bank's patches into a subfolder named after the bank");
    app.add_flag("-r,--recursive", recursive, "Also convert the files in subfolders of a folder argument");
    app.add_option("-j,--jobs", jobs,
                   "Threads converting and writing, 1 to " + std::to_string(kMostJobs) +
                       " (default: one per core, at most " + std::to_string(kMostDefaultJobs) +
                       "); the files are the same for every N")
        ->type_name("N")
        ->check(CLI::Validator(jobsProblem, "", "whole number"));
    app.add_flag("--skip-identical", skipIdentical,
                 "Write a patch whose text equals one written before in this run not again; it still claims its name");
    app.add_option("--report", reportPath, "Write a JSON report of the run into FILE, or onto standard output for -")
        ->type_name("FILE|-");
    app.add_flag("-q,--quiet", quiet, "Print nothing but errors");
    app.set_version_flag("--version", std::string("qvxconvert ") + QVX_VERSION);
    app.footer(kHelpFooter);
    app.allow_extras();

    std::vector<const char*> argv;
    for (const std::string& argument : commandLine) argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        std::vector<std::string> unknown = app.remaining();
        std::erase(unknown, "--");  // what follows it are inputs
        if (!unknown.empty()) {
            const std::string& first = unknown.front();
            throw CLI::ExtrasError(
                (first.size() > 1 && first[0] == '-' ? "unknown option " : "unexpected argument ") + quotedText(first),
                CLI::ExitCodes::ExtrasError);
        }
        if (arguments.empty()) throw CLI::RequiredError("FILE|FOLDER");
        if (json && !list) throw CLI::ValidationError("--json", "only with --list; a run's report is --report");
        if (reportPath == "-" && list)
            throw CLI::ValidationError("--report", "'-' cannot be used with --list, which prints on standard output");
        if (reportPath.empty() && app.count("--report") > 0)
            throw CLI::ValidationError("--report", "'' is not a file name");
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "qvxconvert: " << e.what() << "\nTry 'qvxconvert --help' for more information.\n";
        return kExitUsage;
    }

    int status = kExitComplete;
    ReportRequest request;
    std::vector<fs::path> inputs;
    for (const std::string& argument : arguments) {
        const fs::path path = pathFromUtf8(argument);
        std::error_code code;
        if (!fs::is_directory(path, code)) {
            inputs.push_back(path);
            continue;
        }
        std::string error;
        std::vector<fs::path> found = sourceFilesIn(path, recursive, error);
        if (found.empty() && error.empty()) error = "no .fxb or .fxp files in this folder";
        if (!error.empty()) {
            std::cerr << "qvxconvert: " << shownPath(argument) << ": " << error << '\n';
            status = kExitIncomplete;
        }
        request.folders.push_back({path, found.size(), error});
        inputs.insert(inputs.end(), found.begin(), found.end());
    }

    const bool showProgress = !quiet && !list && errorIsTerminal;
    RunOptions options;
    options.exportFolder = pathFromUtf8(output);
    options.productId = productId;
    options.perBank = perBank;
    options.listOnly = list;
    options.jobs = jobs;
    options.skipIdentical = skipIdentical;
    // A listing and a report name every program; otherwise a long run keeps
    // only the outcomes that went wrong.
    options.keepWrittenPrograms = list || !reportPath.empty();
    ProgressLine progress(std::cerr);
    if (showProgress)
        options.onInputDone = [&progress](const InputOutcome& input, std::size_t done, std::size_t total) {
            progress.update(input, done, total);
        };

    const RunReport report = runConversion(inputs, options);
    if (showProgress) progress.clear();

    printDiagnostics(std::cerr, report);
    if (list && json)
        printJsonListing(std::cout, report);
    else if (list)
        printListing(std::cout, report, options.exportFolder, skipIdentical);
    else if (!quiet && reportPath != "-")
        std::cout << summaryLine(report, options.exportFolder) << '\n';
    if (!report.complete()) status = kExitIncomplete;

    if (!reportPath.empty()) {
        request.version = QVX_VERSION;
        request.run = options;
        request.run.onInputDone = nullptr;
        request.recursive = recursive;
        request.quiet = quiet;
        const std::string document = reportDocument(report, request, status);
        if (reportPath == "-") {
            std::cout << document;
        } else if (const FileWriteResult written = writeFileAtomically(pathFromUtf8(reportPath), document);
                   !written.error.empty()) {
            std::cerr << "qvxconvert: " << shownPath(reportPath) << ": " << written.error << '\n';
            status = kExitIncomplete;
        }
    }
    return status;
}

}  // namespace qvx::cli
