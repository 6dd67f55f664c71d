// qvxconvert: converts synthesizer banks and programs into patch files. The
// entry point of each system is in main_posix.cpp and main_win32.cpp.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/archive_arguments.h"
#include "cli/command_line.h"
#include "cli/json_report.h"
#include "cli/listing.h"
#include "cli/progress_line.h"
#include "cli/quoting.h"
#include "cli/report_file.h"
#include "cli/run_messages.h"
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
  1                           An input was refused (a zip archive that cannot be read or holds no bank, or that
                              changed during the run, too), an entry of a zip was left out because its name would
                              leave the archive, a subfolder could not be read, or a patch, the report or standard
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
                              Lists the programs in the folder banks and the files they would get
  qvxconvert -o patches pack.zip
                              Converts the banks and programs inside the sound pack pack.zip, without unpacking
                              it)";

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

// What the command line asks for, as the options give it.
struct CommandOptions {
    std::vector<std::string> arguments;  // files and folders, as given
    std::string output;
    std::string productId = QVX_DEVICE_PRODUCT_ID;
    bool list = false, json = false, perBank = false, recursive = false, quiet = false, skipIdentical = false;
    unsigned jobs = defaultJobs();
    std::string reportPath;  // "-" for standard output
};

// "--output=" is an empty value, as "--output ''" is, where the parser would
// take the next argument for the value instead.
std::vector<std::string> withEmptyValuesSpelledOut(const std::vector<std::string>& commandLine) {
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
    return spelledOut;
}

// Parses the command line into options. Gives the exit status when the
// command ends here (--help, --version, a usage error, each said), nothing
// when it goes on.
std::optional<int> parseOptions(const std::vector<std::string>& commandLine, CommandOptions& options) {
    CLI::App app{"Converts Quorvex banks (*.fxb) and programs (*.fxp) into Rack Extension patch files (*.repatch).",
                 "qvxconvert"};
    app.allow_windows_style_options(false);  // "/path" is a file, not an option

    // Not marked required, so that an unknown option is named before a
    // missing input is.
    app.add_option("FILE|FOLDER|ZIP", options.arguments,
                   "Banks or programs to convert; a folder stands for its .fxb and .fxp files, a zip archive "
                   "(a file named *.zip) for those inside it at every depth")
        ->type_name("");
    app.add_option("-o,--output", options.output, "Export folder, created if missing (default: the current folder)")
        ->type_name("DIR");
    app.add_option("--product-id", options.productId,
                   "Target device identifier written into every patch, a reverse-domain name (default: " +
                       options.productId + ")")
        ->type_name("ID")
        ->check(CLI::Validator(productIdProblem, "", "reverse-domain name"));
    app.add_flag("-l,--list", options.list,
                 "Write nothing; list each program and the patch file it would get, one to a row (names with "
                 "a tab or a line break quoted)");
    app.add_flag("--json", options.json, "With --list: one JSON object per program and line");
    app.add_flag("--per-bank", options.perBank, "Put each bank's patches into a subfolder named after the bank");
    app.add_flag("-r,--recursive", options.recursive,
                 "Also convert the files in subfolders of a folder argument; links to folders are not followed");
    app.add_option("-j,--jobs", options.jobs,
                   "Threads converting and writing, 1 to " + std::to_string(kMostJobs) +
                       " (default: one per core, at most " + std::to_string(kMostDefaultJobs) +
                       "); the files are the same for every N")
        ->type_name("N")
        ->check(CLI::Validator(jobsProblem, "", "whole number"));
    app.add_flag("--skip-identical", options.skipIdentical,
                 "Write a patch whose text equals one written before in this run not again; it still claims its name");
    app.add_option("--report", options.reportPath,
                   "Write a JSON report of the run into FILE, or onto standard output for -")
        ->type_name("FILE|-");
    app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors");
    app.set_version_flag("--version", std::string("qvxconvert ") + QVX_VERSION);
    // Each option with a value is given once: the count is checked below, so
    // that the message is ours.
    for (const char* once : kOptionsGivenOnce)
        app.get_option(once)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(kHelpFooter);
    app.allow_extras();

    const std::vector<std::string> spelledOut = withEmptyValuesSpelledOut(commandLine);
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
        if (options.arguments.empty()) throw CLI::RequiredError("FILE|FOLDER|ZIP");
        if (options.output.empty() && app.count("--output") > 0)
            throw CLI::ValidationError("--output", "'' is not a folder name");
        if (options.json && !options.list)
            throw CLI::ValidationError("--json", "only with --list; a run's report is --report");
        if (options.reportPath == "-" && options.list)
            throw CLI::ValidationError("--report", "'-' cannot be used with --list, which prints on standard output");
        if (options.reportPath.empty() && app.count("--report") > 0)
            throw CLI::ValidationError("--report", "'' is not a file name");
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "qvxconvert: " << e.what() << "\nTry 'qvxconvert --help' for more information.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

// The inputs that the arguments stand for: a file for itself, a folder for
// its banks and programs, a zip archive for those inside it (the entries it
// names as left out said on stderr, those that are problems kept in leftOut,
// an archive that gives nothing an input refused). complete turns false when
// a folder could not be read whole.
std::vector<RunInput> expandArguments(const CommandOptions& options, ReportRequest& request,
                                      std::vector<RunProblem>& leftOut, bool& complete) {
    std::vector<RunInput> inputs;
    ListedArchives entryArchives;
    for (const std::string& argument : options.arguments) {
        const fs::path path = pathFromUtf8(argument);
        if (takeArchiveArgument(path, options.jobs, inputs, request, std::cerr, leftOut)) continue;
        if (takeArchiveEntryArgument(path, options.jobs, inputs, entryArchives)) continue;
        std::error_code code;
        if (!fs::is_directory(path, code)) {
            inputs.push_back(path);
            continue;
        }
        FolderScan scan = scanFolder(path, options.recursive);
        if (scan.files.empty() && scan.error.empty() && scan.unreadable.empty())
            scan.error = "no .fxb or .fxp files in this folder";
        if (!scan.error.empty()) {
            std::cerr << "qvxconvert: " << shownPath(path) << ": " << scan.error << '\n';
            complete = false;
        }
        for (const SkippedFolder& folder : scan.unreadable) {
            std::cerr << "qvxconvert: " << shownPath(folder.path) << ": " << folder.reason << '\n';
            complete = false;
        }
        for (const SkippedFolder& link : scan.linkedFolders)
            std::cerr << "qvxconvert: " << shownPath(link.path) << ": " << link.reason << '\n';
        inputs.insert(inputs.end(), scan.files.begin(), scan.files.end());
        // A Mac's metadata is named in the report only, as the other files
        // of a folder are not named at all.
        std::vector<SkippedFolder> leftOut = std::move(scan.linkedFolders);
        leftOut.insert(leftOut.end(), scan.macMetadata.begin(), scan.macMetadata.end());
        request.folders.push_back(
            {path, scan.files.size(), scan.error, std::move(scan.unreadable), std::move(leftOut)});
    }
    return inputs;
}

// What the report must not replace.
ReportNeighbours neighboursOf(const CommandOptions& options, const std::vector<RunInput>& inputs) {
    ReportNeighbours run{{}, pathFromUtf8(options.output), options.perBank};
    for (const RunInput& input : inputs) run.readFiles.push_back(input.file());
    return run;
}

RunOptions runOptionsFor(const CommandOptions& options) {
    RunOptions run;
    run.exportFolder = pathFromUtf8(options.output);
    run.productId = options.productId;
    run.perBank = options.perBank;
    run.listOnly = options.list;
    run.jobs = options.jobs;
    run.skipIdentical = options.skipIdentical;
    // A listing and a report name every program; otherwise a long run keeps
    // only the outcomes that went wrong.
    run.keepWrittenPrograms = options.list || !options.reportPath.empty();
    return run;
}

// What the command prints and writes once the run is over: diagnostics, the
// report, then the listing or the summary. Gives the exit status.
int reportRun(const CommandOptions& options, const RunOptions& run, const RunReport& report, ReportRequest request,
              bool inputsComplete) {
    int status = inputsComplete && report.complete() ? kExitComplete : kExitIncomplete;
    printDiagnostics(std::cerr, report);

    std::string document;
    if (!options.reportPath.empty()) {
        request.version = QVX_VERSION;
        request.run = run;
        request.run.onInputDone = nullptr;
        request.recursive = options.recursive;
        request.quiet = options.quiet;
        document = reportDocument(report, request, status);
    }
    // A report file before standard output: a reader of standard output that
    // goes away early (| head) ends the command by SIGPIPE, and the report
    // is whole by then.
    if (!options.reportPath.empty() && options.reportPath != "-")
        if (const StepResult written = writeReportFile(pathFromUtf8(options.reportPath), document); !written.ok()) {
            std::cerr << "qvxconvert: " << shownPath(pathFromUtf8(options.reportPath)) << ": " << written.reason()
                      << '\n';
            status = kExitIncomplete;
        }
    if (options.list && options.json)
        printJsonListing(std::cout, report, run);
    else if (options.list)
        printListing(std::cout, report, run.exportFolder, options.skipIdentical);
    else if (!options.quiet && options.reportPath != "-")
        std::cout << summaryLine(report, run.exportFolder) << '\n';
    if (options.reportPath == "-") std::cout << document;
    return status;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& commandLine, bool errorIsTerminal) {
    CommandOptions options;
    if (const std::optional<int> exitStatus = parseOptions(commandLine, options)) return *exitStatus;

    ReportRequest request;
    bool inputsComplete = true;
    std::vector<RunProblem> leftOut;
    const std::vector<RunInput> inputs = expandArguments(options, request, leftOut, inputsComplete);
    // The report never takes the place of what it reports on.
    if (!options.reportPath.empty() && options.reportPath != "-")
        if (const StepResult allowed = checkReportFile(pathFromUtf8(options.reportPath), neighboursOf(options, inputs));
            !allowed.ok()) {
            std::cerr << "qvxconvert: --report: " << allowed.reason()
                      << "\nTry 'qvxconvert --help' for more information.\n";
            return kExitUsage;
        }

    RunOptions run = runOptionsFor(options);
    const bool showProgress = !options.quiet && !options.list && errorIsTerminal;
    ProgressLine progress(std::cerr);
    if (showProgress)
        run.onInputDone = [&progress](const InputOutcome& input, std::size_t done, std::size_t total) {
            progress.update(input, done, total);
        };
    RunReport report = runConversion(inputs, run);
    report.leftOut = std::move(leftOut);
    if (showProgress) progress.clear();
    return reportRun(options, run, report, std::move(request), inputsComplete);
}

}  // namespace qvx::cli
