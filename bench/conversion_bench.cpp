// How fast the conversion is, measured against baselines taken in the same
// run, so that the figures mean the same on a fast or a slow machine:
//  - the number text against the C library's "%.6g";
//  - runs of 1, 10 and 200 generated banks against the floor: the very same
//    bytes written into as many files with plain buffered writes;
//  - the speed-up with more jobs, up to the number of cores, beside the
//    floor's own with as many threads (how far the disk itself goes);
//  - peak memory of qvxconvert runs of 1, 10 and 200 banks, with one job
//    and with one per core;
//  - a large library: 1000 banks in one `qvxconvert -j` run, its speed-up
//    over -j 1, its peak memory, and whether both runs wrote the same files.
//
// qvx_bench [--folder DIR] [--large BANKS] [--skip-large]
//
// Runs of many banks write gigabytes: DIR (default: the system's temporary
// folder) should be on the disk that matters, and a run that does not fit
// into its free space is skipped with a message.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/conversion_run.h"
#include "conversion/number_text.h"
#include "conversion/program_conversion.h"
#include "conversion/repatch_writer.h"
#include "conversion/version_migration.h"
#include "tools/demo_bank.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProductId = "com.tesmar.QuorvexRE";
constexpr std::uint32_t kPluginId = 0x51565842;
constexpr std::uintmax_t kBytesPerBank = 128 * qvx::kTypicalPatchSize;

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time, and the processor time (user and system) of the whole process.
struct Timing {
    double wall = 1e30;
    double processor = 1e30;
    Timing& operator+=(const Timing& other) {
        wall += other.wall;
        processor += other.processor;
        return *this;
    }
    void keepBetter(const Timing& other) {
        wall = std::min(wall, other.wall);
        processor = std::min(processor, other.processor);
    }
};

template <typename Work>
Timing timingOf(Work&& work) {
    const auto start = Clock::now();
    const double startProcessor = processorSeconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), processorSeconds() - startProcessor};
}

template <typename Work>
double secondsFor(Work&& work) {
    return timingOf(work).wall;
}

volatile std::size_t sink;  // keeps the optimiser from dropping the work

void benchNumberText() {
    std::vector<float> values;
    for (int i = 0; i < 200000; ++i) values.push_back(static_cast<float>(i) * 0.000731f - 3.0f);
    constexpr int kRounds = 10;
    const double ours = secondsFor([&] {
        std::string out;
        for (int r = 0; r < kRounds; ++r)
            for (float v : values) {
                out.clear();
                qvx::appendNumberText(out, v);
                sink = sink + out.size();
            }
    });
    const double printf6g = secondsFor([&] {
        char text[32];
        for (int r = 0; r < kRounds; ++r)
            for (float v : values) sink = sink + static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.6g", v));
    });
    std::printf("number text: %.2fx the time of snprintf(\"%%.6g\")\n\n", ours / printf6g);
}

// Banks of a library: the same program names in every bank, other values.
std::vector<fs::path> makeBanks(const fs::path& folder, std::size_t count) {
    fs::create_directories(folder);
    std::vector<fs::path> banks;
    for (std::size_t b = 0; b < count; ++b) {
        banks.push_back(folder / ("bank " + std::to_string(b + 1) + ".fxb"));
        if (fs::exists(banks.back())) continue;
        const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(static_cast<std::uint32_t>(b + 1)), kPluginId);
        std::ofstream(banks.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return banks;
}

bool roomFor(const fs::path& folder, std::size_t banks, std::size_t trees) {
    std::error_code error;
    const auto space = fs::space(folder, error);
    const std::uintmax_t needed = kBytesPerBank * banks * trees + (256u << 20);
    if (!error && space.available >= needed) return true;
    std::printf("  skipped: needs %ju MB free in %s\n", needed >> 20, folder.string().c_str());
    return false;
}

Timing convertingRun(const std::vector<fs::path>& banks, const fs::path& out, unsigned jobs) {
    fs::remove_all(out);
    qvx::RunOptions options;
    options.exportFolder = out;
    options.productId = kProductId;
    options.jobs = jobs;
    options.keepWrittenPrograms = false;
    qvx::RunReport report;
    sync();  // the writing of earlier runs is not charged to this one
    const Timing timing = timingOf([&] { report = qvx::runConversion(banks, options); });
    if (!report.complete() || report.writtenFiles() != banks.size() * qvx::kBankProgramCount) {
        std::fprintf(stderr, "qvx_bench: the run into %s did not write every patch\n", out.string().c_str());
        std::exit(1);
    }
    fs::remove_all(out);
    return timing;
}

// The floor: the patch texts of a set of banks, made beforehand, written with
// fopen and fwrite under the names the run gives them.
struct FloorFiles {
    std::vector<fs::path> names;  // relative to the export folder
    std::vector<std::string> texts;
};

FloorFiles floorFilesOf(const std::vector<fs::path>& banks) {
    qvx::RunOptions naming;
    naming.listOnly = true;
    const qvx::RunReport report = qvx::runConversion(banks, naming);
    FloorFiles files;
    qvx::PropertySet set;
    for (std::size_t b = 0; b < banks.size(); ++b) {
        qvx::SourceFile source;
        qvx::readSourceFile(banks[b], source);
        qvx::migrateSourceFile(source);
        for (std::size_t g = 0; g < source.programs.size(); ++g) {
            qvx::convertProgram(source.programs[g].record, set);
            files.texts.push_back(qvx::patchText(set, kProductId));
            files.names.push_back(report.inputs[b].programs[g].file);
        }
    }
    return files;
}

Timing floorRun(const FloorFiles& files, const fs::path& out, unsigned threads) {
    fs::remove_all(out);
    fs::create_directories(out);
    sync();
    std::atomic<std::size_t> next{0};
    const Timing timing = timingOf([&] {
        auto writeFiles = [&] {
            for (std::size_t i = next++; i < files.texts.size(); i = next++) {
                std::FILE* file = std::fopen((out / files.names[i]).c_str(), "wb");
                if (!file) continue;
                std::fwrite(files.texts[i].data(), 1, files.texts[i].size(), file);
                std::fclose(file);
            }
        };
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(writeFiles);
        writeFiles();
        for (std::thread& helper : helpers) helper.join();
    });
    fs::remove_all(out);
    return timing;
}

struct CommandRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Commands are started by a launcher process forked before the benchmark has
// grown: a child's peak memory includes what it was forked from, so forking
// from the benchmark itself would add its own.
class Launcher {
public:
    void start() {
        int toLauncher[2], fromLauncher[2];
        if (pipe(toLauncher) != 0 || pipe(fromLauncher) != 0) std::exit(1);
        pid_ = fork();
        if (pid_ == 0) {
            close(toLauncher[1]);
            close(fromLauncher[0]);
            serve(toLauncher[0], fromLauncher[1]);
            std::_Exit(0);
        }
        close(toLauncher[0]);
        close(fromLauncher[1]);
        requests_ = toLauncher[1];
        results_ = fromLauncher[0];
    }

    CommandRun run(const std::vector<std::string>& arguments) {
        std::string request;
        for (const std::string& argument : arguments) request.append(argument).push_back('\0');
        const std::uint64_t size = request.size();
        CommandRun result;
        if (!sendAll(requests_, &size, sizeof size) || !sendAll(requests_, request.data(), request.size()) ||
            !receiveAll(results_, &result, sizeof result))
            std::exit(1);
        return result;
    }

    void stop() {
        close(requests_);
        waitpid(pid_, nullptr, 0);
    }

private:
    static bool sendAll(int fd, const void* data, std::size_t size) {
        return write(fd, data, size) == static_cast<ssize_t>(size);
    }
    static bool receiveAll(int fd, void* data, std::size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t got = read(fd, bytes, size);
            if (got <= 0) return false;
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    static void serve(int requests, int results) {
        for (;;) {
            std::uint64_t size = 0;
            if (!receiveAll(requests, &size, sizeof size)) return;
            std::vector<char> request(size);
            if (!receiveAll(requests, request.data(), size)) return;
            std::vector<char*> argv;
            for (std::size_t at = 0; at < size; at += std::strlen(request.data() + at) + 1)
                argv.push_back(request.data() + at);
            argv.push_back(nullptr);
            const auto start = Clock::now();
            const pid_t child = fork();
            if (child == 0) {
                execv(argv[0], argv.data());
                std::_Exit(127);
            }
            int status = 0;
            rusage usage{};
            wait4(child, &status, 0, &usage);
            CommandRun result;
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
#ifdef __APPLE__
            result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / (1 << 20);  // bytes
#else
            result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes
#endif
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            sendAll(results, &result, sizeof result);
        }
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int results_ = -1;
};

Launcher launcher;

CommandRun runCommand(const std::vector<std::string>& arguments) { return launcher.run(arguments); }

std::vector<unsigned> jobCounts(unsigned cores) {
    std::vector<unsigned> counts;
    for (unsigned j = 1; j < cores; j *= 2) counts.push_back(j);
    counts.push_back(cores);
    return counts;
}

void benchRuns(const fs::path& scratch, const fs::path& command, unsigned cores) {
    const std::vector<fs::path> allBanks = makeBanks(scratch / "banks", 200);
    const fs::path floorOut = scratch / "floor";
    const fs::path runOut = scratch / "run";
    convertingRun({allBanks[0]}, runOut, 1);  // warms the disk cache and the code

    std::printf("single-threaded against the floor (the same bytes, plain buffered writes):\n");
    std::printf("  %6s %12s %16s %12s %16s\n", "banks", "patches/s", "floor patches/s", "time ratio",
                "processor ratio");
    const std::vector<unsigned> counts = jobCounts(cores);
    std::vector<std::string> speedUps;
    for (std::size_t count : {1u, 10u, 200u}) {
        if (!roomFor(scratch, count, 1)) continue;
        const std::vector<fs::path> banks(allBanks.begin(), allBanks.begin() + static_cast<std::ptrdiff_t>(count));
        const FloorFiles files = floorFilesOf(banks);
        const double patches = static_cast<double>(count * qvx::kBankProgramCount);
        // The best of three tries each, alternating, so that neither side
        // pays alone for a busy moment of the disk.
        Timing floor, run;
        for (int attempt = 0; attempt < 3; ++attempt) {
            floor.keepBetter(floorRun(files, floorOut, 1));
            run.keepBetter(convertingRun(banks, runOut, 1));
        }
        std::printf("  %6zu %12.0f %16.0f %11.2fx %15.2fx\n", count, patches / run.wall, patches / floor.wall,
                    run.wall / floor.wall, run.processor / floor.processor);

        // With more threads: the run, and the floor written by as many threads,
        // which shows how far the disk itself goes.
        char line[160];
        std::snprintf(line, sizeof line, "  %4zu banks %-5s", count, "run");
        std::string runLine = line;
        std::snprintf(line, sizeof line, "  %4zu banks %-5s", count, "floor");
        std::string floorLine = line;
        for (unsigned j : counts) {
            std::snprintf(line, sizeof line, " %6.2fx", j == 1 ? 1.0 : run.wall / convertingRun(banks, runOut, j).wall);
            runLine += line;
            std::snprintf(line, sizeof line, " %6.2fx", j == 1 ? 1.0 : floor.wall / floorRun(files, floorOut, j).wall);
            floorLine += line;
        }
        speedUps.push_back(runLine);
        speedUps.push_back(floorLine);
    }

    std::printf("\nspeed-up with jobs (time with -j 1 / time with -j N), %u cores:\n", cores);
    std::printf("  %-16s", "");
    for (unsigned j : counts) std::printf(" %7s", ("-j " + std::to_string(j)).c_str());
    std::printf("\n");
    for (const std::string& line : speedUps) std::printf("%s\n", line.c_str());

    // Memory grows with the banks in flight, which the jobs bound, and with
    // the names a flat export folder must keep unique; not with the rest.
    std::printf("\npeak memory of a qvxconvert run:\n");
    if (!fs::exists(command)) {
        std::printf("  skipped: %s not found\n", command.string().c_str());
        return;
    }
    for (unsigned jobs : {1u, cores}) {
        double oneBank = 0;
        std::printf("  -j %-3u", jobs);
        for (std::size_t count : {1u, 10u, 200u}) {
            if (!roomFor(scratch, count, 1)) continue;
            std::vector<std::string> arguments = {command.string(),     "-q", "-j",
                                                  std::to_string(jobs), "-o", runOut.string()};
            for (std::size_t b = 0; b < count; ++b) arguments.push_back(allBanks[b].string());
            fs::remove_all(runOut);
            const CommandRun run = runCommand(arguments);
            fs::remove_all(runOut);
            if (count == 1) oneBank = run.peakMegabytes;
            std::printf("  %zu banks %.1f MB", count, run.peakMegabytes);
            if (count > 1 && oneBank > 0) std::printf(" (%.2fx)", run.peakMegabytes / oneBank);
        }
        std::printf("\n");
    }
}

// An order-independent digest of a folder tree: names and contents.
std::uint64_t treeDigest(const fs::path& folder) {
    std::uint64_t digest = 0;
    std::vector<char> buffer;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::uint64_t h = 0xCBF29CE484222325ull;
        auto add = [&](const char* data, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
        };
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        add(name.data(), name.size());
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), {});
        add(buffer.data(), buffer.size());
        digest += h * 0x9E3779B97F4A7C15ull + (h >> 17);
    }
    return digest;
}

void benchLargeLibrary(const fs::path& scratch, const fs::path& command, std::size_t count, unsigned cores) {
    std::printf("\nlarge library: %zu banks (%zu patches) in one qvxconvert run:\n", count,
                count * qvx::kBankProgramCount);
    if (!fs::exists(command)) {
        std::printf("  skipped: %s not found\n", command.string().c_str());
        return;
    }
    if (!roomFor(scratch, count, 2)) return;
    const fs::path banks = scratch / "library";
    makeBanks(banks, count);
    auto run = [&](unsigned jobs, const fs::path& out) {
        fs::remove_all(out);
        return runCommand({command.string(), "-q", "-j", std::to_string(jobs), "-o", out.string(), banks.string()});
    };
    const CommandRun parallel = run(cores, scratch / "library-parallel");
    const std::uint64_t parallelTree = treeDigest(scratch / "library-parallel");
    fs::remove_all(scratch / "library-parallel");
    const CommandRun serial = run(1, scratch / "library-serial");
    const std::uint64_t serialTree = treeDigest(scratch / "library-serial");
    fs::remove_all(scratch / "library-serial");
    const double patches = static_cast<double>(count * qvx::kBankProgramCount);
    std::printf("  -j %-3u %10.0f patches/s, peak %.1f MB, exit status %d\n", cores, patches / parallel.seconds,
                parallel.peakMegabytes, parallel.status);
    std::printf("  -j 1   %10.0f patches/s, peak %.1f MB, exit status %d\n", patches / serial.seconds,
                serial.peakMegabytes, serial.status);
    std::printf("  speed-up %.2fx; the two trees are %s\n", serial.seconds / parallel.seconds,
                parallelTree == serialTree ? "identical" : "DIFFERENT");
}

}  // namespace

int main(int argc, char** argv) {
    launcher.start();
    fs::path scratch = fs::temp_directory_path();
    std::size_t largeBanks = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--folder" && i + 1 < argc)
            scratch = argv[++i];
        else if (argument == "--large" && i + 1 < argc)
            largeBanks = std::strtoul(argv[++i], nullptr, 10);
        else if (argument == "--skip-large")
            largeBanks = 0;
        else {
            std::fprintf(stderr, "usage: qvx_bench [--folder DIR] [--large BANKS] [--skip-large]\n");
            return 2;
        }
    }
    scratch /= "qvx-bench-" + std::to_string(getpid());
    fs::create_directories(scratch);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    benchNumberText();
    const fs::path command = fs::absolute(argv[0]).parent_path() / "qvxconvert";
    benchRuns(scratch, command, cores);
    if (largeBanks > 0) benchLargeLibrary(scratch, command, largeBanks, cores);
    fs::remove_all(scratch);
    launcher.stop();
    return 0;
}
