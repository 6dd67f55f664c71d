// qvxconvert: converts synthesizer banks and programs into patch files. The
// entry point of each system is in main_posix.cpp and main_win32.cpp.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/cli_report.h"
#include "cli/command_line.h"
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

}  // namespace

int runCommandLine(const std::vector<std::string>& commandLine, bool errorIsTerminal) {
    CLI::App app{"Converts Quorvex banks (*.fxb) and programs (*.fxp) into Rack Extension patch files (*.repatch).",
                 "qvxconvert"};
    app.allow_windows_style_options(false);  // "/path" is a file, not an option
    std::vector<std::string> arguments;
    std::string output;
    std::string productId = QVX_DEVICE_PRODUCT_ID;
    bool list = false, perBank = false, recursive = false, quiet = false;
    unsigned jobs = qvx::defaultJobs();

    app.add_option("FILE|FOLDER", arguments,
                   "Banks or programs to convert; a folder stands for its .fxb and .fxp files")
        ->required();
    app.add_option("-o,--output", output, "Export folder, created if missing (default: the current folder)")
        ->type_name("DIR");
    app.add_option("--product-id", productId, "Target device identifier written into every patch")
        ->type_name("ID")
        ->capture_default_str();
    app.add_flag("-l,--list", list, "Write nothing; list each program and the patch file it would get");
    app.add_flag("--per-bank", perBank, "Put each bank's patches into a subfolder named after the bank");
    app.add_flag("-r,--recursive", recursive, "Also convert the files in subfolders of a folder argument");
    app.add_option("-j,--jobs", jobs,
                   "Threads converting and writing (default: one per core, at most " +
                       std::to_string(qvx::kMostDefaultJobs) + "); the files are the same for every N")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    app.add_flag("-q,--quiet", quiet, "Print nothing but errors");
    app.set_version_flag("--version", std::string("qvxconvert ") + QVX_VERSION);

    std::vector<const char*> argv;
    for (const std::string& argument : commandLine) argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (!isValidProductId(productId)) throw CLI::ValidationError("--product-id", std::string(kProductIdRule));
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "qvxconvert: " << e.what() << "\nTry 'qvxconvert --help' for more information.\n";
        return kExitUsage;
    }

    int status = kExitComplete;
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
            std::cerr << "qvxconvert: " << argument << ": " << error << '\n';
            status = kExitIncomplete;
        }
        inputs.insert(inputs.end(), found.begin(), found.end());
    }

    const bool showProgress = !quiet && !list && errorIsTerminal;
    RunOptions options;
    options.exportFolder = pathFromUtf8(output);
    options.productId = productId;
    options.perBank = perBank;
    options.listOnly = list;
    options.jobs = jobs;
    options.keepWrittenPrograms = false;
    ProgressLine progress(std::cerr);
    if (showProgress)
        options.onInputDone = [&progress](const InputOutcome& input, std::size_t done, std::size_t total) {
            progress.update(input, done, total);
        };

    const RunReport report = runConversion(inputs, options);
    if (showProgress) progress.clear();

    printDiagnostics(std::cerr, report);
    if (list)
        printListing(std::cout, report, options.exportFolder);
    else if (!quiet)
        std::cout << summaryLine(report, options.exportFolder) << '\n';
    if (!report.complete()) status = kExitIncomplete;
    return status;
}

}  // namespace qvx::cli
