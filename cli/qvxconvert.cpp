// qvxconvert: converts synthesizer banks and programs into patch files.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/cli_report.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "conversion/conversion_run.h"
#include "conversion/product_id.h"

#ifdef _WIN32
#include <io.h>
#define QVX_ISATTY(fd) _isatty(fd)
#define QVX_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define QVX_ISATTY(fd) isatty(fd)
#define QVX_FILENO(f) fileno(f)
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;

bool isSourceFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".fxb" || extension == ".fxp";
}

// The bank and program files of a folder, sorted by name.
std::vector<fs::path> sourceFilesIn(const fs::path& folder, bool recursive, std::string& error) {
    std::vector<fs::path> found;
    std::error_code code;
    auto collect = [&](auto iterator) {
        for (auto end = decltype(iterator){}; !code && iterator != end; iterator.increment(code)) {
            // Anything named like a bank but a folder is taken, so that a
            // pipe, a broken link or a link loop is named and refused.
            std::error_code typeError;
            if (!iterator->is_directory(typeError) && isSourceFile(iterator->path())) found.push_back(iterator->path());
        }
    };
    if (recursive)
        collect(fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, code));
    else
        collect(fs::directory_iterator(folder, code));
    if (code) error = "cannot read folder: " + code.message();
    std::sort(found.begin(), found.end());
    return found;
}

int convert(int argc, char** argv) {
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

    try {
        app.parse(argc, argv);
        if (!qvx::isValidProductId(productId))
            throw CLI::ValidationError("--product-id", std::string(qvx::kProductIdRule));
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
        const fs::path path(argument);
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

    const bool showProgress = !quiet && !list && QVX_ISATTY(QVX_FILENO(stderr));
    qvx::RunOptions options;
    options.exportFolder = output;
    options.productId = productId;
    options.perBank = perBank;
    options.listOnly = list;
    options.jobs = jobs;
    options.keepWrittenPrograms = false;
    qvx::cli::ProgressLine progress(stderr);
    if (showProgress)
        options.onInputDone = [&progress](const qvx::InputOutcome& input, std::size_t done, std::size_t total) {
            progress.update(input, done, total);
        };

    const qvx::RunReport report = qvx::runConversion(inputs, options);
    if (showProgress) progress.clear();

    qvx::cli::printDiagnostics(std::cerr, report);
    if (list)
        qvx::cli::printListing(std::cout, report, options.exportFolder);
    else if (!quiet)
        std::cout << qvx::cli::summaryLine(report, options.exportFolder) << '\n';
    if (!report.complete()) status = kExitIncomplete;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    qvx::cli::removeTemporaryFilesWhenStopped();
    qvx::cli::StandardOutput output;
    return output.finish(convert(argc, argv));
}
