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
#include "cli/report_file.h"
#include "conversion/conversion_run.h"
#include "conversion/product_id.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace fs = std::filesystem;

namespace qvx::cli {
namespace {

constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr const char* kOptionsGivenOnce[] = {"--output", "--product-id", "--jobs", "--report"};

// The end of --help, which the manual page is made from too.
constexpr const char* kHelpFooter = R"(Exit status:
  0                           Every patch was written
  1                           An input was refused, a subfolder could not be read, or a patch, the report or standard
                              output could not be written
  2                           The command line was wrong
  129, 130, 143               Stopped by SIGHUP, SIGINT or SIGTERM, after removing its temporary files
  141                         On POSIX systems: ended by SIGPIPE, as commands are, when the reader of standard output
                              went away early (| head); the patches and a report FILE are complete by then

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
    app.add_flag("-l,--list", list,
                 "Write nothing; list each program and the patch file it would get, one to a row (names with "
                 "a tab or a line break quoted)");
    app.add_flag("--json", json, "With --list: one JSON object per program and line");
    app.add_flag("--per-bank", perBank, "Put each bank's patches into a subfolder named after the bank");
    app.add_flag("-r,--recursive", recursive,
                 "Also convert the files in subfolders of a folder argument; links to folders are not followed");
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
    // Each option with a value is given once: the count is checked below, so
    // that the message is ours.
    for (const char* once : kOptionsGivenOnce)
        app.get_option(once)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(kHelpFooter);
    app.allow_extras();

    // "--output=" is an empty value, as "--output ''" is, where the parser
    // would take the next argument for the value instead.
    std::vector<std::string> spelledOut;
    for (const std::string& argument : commandLine) {
        const bool emptyValue = argument.size() > 3 && argument.starts_with("--") && argument.back() == '=';
        if (emptyValue && std::find(spelledOut.begin(), spelledOut.end(), "--") == spelledOut.end()) {
            spelledOut.push_back(argument.substr(0, argument.size() - 1));
            spelledOut.emplace_back();
        } else {
            spelledOut.push_back(argument);
        }
    }
    std::vector<const char*> argv;
    for (const std::string& argument : spelledOut) argv.push_back(argument.c_str());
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
        for (const char* once : kOptionsGivenOnce)
            if (app.count(once) > 1)
                throw CLI::ArgumentMismatch(std::string(once) + " given twice", CLI::ExitCodes::ArgumentMismatch);
        if (arguments.empty()) throw CLI::RequiredError("FILE|FOLDER");
        if (output.empty() && app.count("--output") > 0)
            throw CLI::ValidationError("--output", "'' is not a folder name");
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
        FolderScan scan = scanFolder(path, recursive);
        if (scan.files.empty() && scan.error.empty() && scan.unreadable.empty())
            scan.error = "no .fxb or .fxp files in this folder";
        if (!scan.error.empty()) {
            std::cerr << "qvxconvert: " << shownPath(argument) << ": " << scan.error << '\n';
            status = kExitIncomplete;
        }
        for (const SkippedFolder& folder : scan.unreadable) {
            std::cerr << "qvxconvert: " << shownPath(folder.path) << ": " << folder.reason << '\n';
            status = kExitIncomplete;
        }
        for (const SkippedFolder& link : scan.linkedFolders)
            std::cerr << "qvxconvert: " << shownPath(link.path) << ": " << link.reason << '\n';
        inputs.insert(inputs.end(), scan.files.begin(), scan.files.end());
        request.folders.push_back(
            {path, scan.files.size(), scan.error, std::move(scan.unreadable), std::move(scan.linkedFolders)});
    }
    // The report never takes the place of what it reports on.
    if (!reportPath.empty() && reportPath != "-")
        if (const std::string problem = reportFileProblem(pathFromUtf8(reportPath), inputs); !problem.empty()) {
            std::cerr << "qvxconvert: --report: " << problem << "\nTry 'qvxconvert --help' for more information.\n";
            return kExitUsage;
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
    if (!report.complete()) status = kExitIncomplete;

    std::string document;
    if (!reportPath.empty()) {
        request.version = QVX_VERSION;
        request.run = options;
        request.run.onInputDone = nullptr;
        request.recursive = recursive;
        request.quiet = quiet;
        document = reportDocument(report, request, status);
    }
    // A report file before standard output: a reader of standard output that
    // goes away early (| head) ends the command by SIGPIPE, and the report
    // is whole by then.
    if (!reportPath.empty() && reportPath != "-")
        if (const std::string error = writeReportFile(pathFromUtf8(reportPath), document); !error.empty()) {
            std::cerr << "qvxconvert: " << shownPath(reportPath) << ": " << error << '\n';
            status = kExitIncomplete;
        }
    if (list && json)
        printJsonListing(std::cout, report, options);
    else if (list)
        printListing(std::cout, report, options.exportFolder, skipIdentical);
    else if (!quiet && reportPath != "-")
        std::cout << summaryLine(report, options.exportFolder) << '\n';
    if (reportPath == "-") std::cout << document;
    return status;
}

}  // namespace qvx::cli
