// How fast the conversion is, measured against baselines taken in the same
// run, so that the figures mean the same on a fast or a slow machine:
//  - the number text against the C library's "%.6g";
//  - whole qvxconvert processes, started as a user starts them, on 1, 10,
//    40, 200 and 1000 generated banks against the floor, the least that any
//    program putting the same bytes under the same names must do: a small
//    writer that holds the texts in memory and calls open/write/close with
//    as many threads as the run has. Median and spread of several tries,
//    wall time and system time of each side. The cases: a
//    fresh folder; a rerun into a folder of older patches with other bytes
//    (the floor rewrites them with O_TRUNC); a rerun into a folder that
//    already holds every patch as it would be written (the floor reads the
//    files), warm and with the files dropped from the page cache; and the
//    conversion alone, bytes to texts in memory, which -j 1 adds to each
//    file;
//  - the speed-up with more jobs, fresh and rerun, beside the floor's own
//    with as many threads (how far the disk itself goes), which decides the
//    default number of jobs;
//  - peak memory of qvxconvert runs with the default jobs, flat and with
//    --per-bank, and what each patch beyond the first bank adds;
//  - whether the largest run wrote the same files with -j 1 and the default;
//  - a sound pack as a zip against its unpacked folder (-r), 200 banks, both
//    whole processes with the default jobs, alternated, the ratio try by
//    try; and the peak memory of a zip of 280,000 entries (8 banks and tiny
//    other files) with the default jobs and with -j 1.
//
// qvx_bench [--folder DIR] [--banks N,N,...] [--tries N] [--command QVXCONVERT] [--zip]
//
// --zip measures the zip against its folder alone.
// Runs of many banks write gigabytes: DIR (default: the system's temporary
// folder) should be on the disk that matters, and a count that does not fit
// into its free space is skipped with a message. --banks (default
// 1,10,200,1000) gives other counts, for a quicker look; --tries (default 3,
// and 1 above 200 banks) how often each figure is taken, keeping the best.

#include <fcntl.h>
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
#include "tests/support/zip_builder.h"
#include "tools/demo_bank.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProductId = "com.tesmar.QuorvexRE";
constexpr const char* kEarlierProductId = "com.example.Earlier";  // gives other bytes under the same names
constexpr std::uint32_t kPluginId = 0x51565842;
constexpr std::uintmax_t kBytesPerBank = 128 * qvx::kTypicalPatchSize;

struct ProcessorTime {
    double user = 0;
    double system = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

ProcessorTime processorTimeOf(const rusage& usage) { return {seconds(usage.ru_utime), seconds(usage.ru_stime)}; }

ProcessorTime ownProcessorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return processorTimeOf(usage);
}

// Wall time, and the system time of the whole process (every thread).
struct Timing {
    double wall = 0;
    double system = 0;
};

template <typename Work>
Timing timingOf(Work&& work) {
    const auto start = Clock::now();
    const ProcessorTime before = ownProcessorTime();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ownProcessorTime().system - before.system};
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

struct CommandRun {
    double seconds = 0;
    ProcessorTime processor;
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
            result.processor = processorTimeOf(usage);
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
fs::path scratchFolder;
const pid_t benchmarkProcess = getpid();

CommandRun runCommand(const std::vector<std::string>& arguments) { return launcher.run(arguments); }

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
    // As much again to spare for whatever else writes to this disk meanwhile:
    // a benchmark must not fill a disk that others use.
    const std::uintmax_t needed = 2 * kBytesPerBank * banks * trees + (std::uintmax_t{2} << 30);
    if (!error && space.available >= needed) return true;
    std::printf("  %zu banks skipped: needs %ju MB free in %s\n", banks, needed >> 20, folder.string().c_str());
    return false;
}

// Empties a folder; never timed, as removing many files takes long on disks
// that discard freed blocks.
void clearFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// What a timed run is expected to have done with every patch.
enum class Expect { Written, Unchanged };

qvx::RunReport convert(const std::vector<fs::path>& banks, const fs::path& out, unsigned jobs,
                       const char* productId = kProductId) {
    qvx::RunOptions options;
    options.exportFolder = out;
    options.productId = productId;
    options.jobs = jobs;
    options.keepWrittenPrograms = false;
    return qvx::runConversion(banks, options);
}

void expectEveryPatch(const qvx::RunReport& report, std::size_t banks, Expect expect, const fs::path& out) {
    const std::size_t patches = banks * qvx::kBankProgramCount;
    const std::size_t done = expect == Expect::Written ? report.writtenFiles() : report.unchangedFiles();
    if (report.complete() && done == patches) return;
    std::fprintf(stderr, "qvx_bench: the run into %s did not %s every patch (%zu of %zu)\n", out.string().c_str(),
                 expect == Expect::Written ? "write" : "leave unchanged", done, patches);
    std::exit(1);
}

fs::path commandPath;  // qvxconvert, beside the benchmark

std::size_t patchFilesIn(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".repatch";
    return count;
}

fs::file_time_type newestChange(const fs::path& folder) {
    fs::file_time_type newest{};
    for (const auto& entry : fs::directory_iterator(folder)) newest = std::max(newest, entry.last_write_time());
    return newest;
}

// One qvxconvert process over the banks, as a user starts it; checked
// afterwards, untimed, to have written (or left) every patch.
Timing timedRun(const std::vector<fs::path>& banks, const fs::path& out, unsigned jobs, Expect expect) {
    std::vector<std::string> arguments = {commandPath.string(), "-q", "--product-id", kProductId, "-j",
                                          std::to_string(jobs), "-o", out.string()};
    for (const fs::path& bank : banks) arguments.push_back(bank.string());
    const fs::file_time_type before = expect == Expect::Unchanged ? newestChange(out) : fs::file_time_type{};
    sync();  // the writing of earlier runs is not charged to this one
    const CommandRun run = runCommand(arguments);
    const std::size_t patches = banks.size() * qvx::kBankProgramCount;
    const std::size_t found = patchFilesIn(out);
    const bool kept = expect == Expect::Written || newestChange(out) == before;
    if (run.status != 0 || found != patches || !kept) {
        std::fprintf(stderr, "qvx_bench: qvxconvert into %s exited with %d, %zu of %zu patches there%s\n",
                     out.string().c_str(), run.status, found, patches, kept ? "" : ", some rewritten");
        std::exit(1);
    }
    return {run.seconds, run.processor.system};
}

// A folder of the same patch names holding other bytes: a library converted
// before with another product identifier.
void fillWithOlderPatches(const std::vector<fs::path>& banks, const fs::path& out, unsigned jobs) {
    expectEveryPatch(convert(banks, out, jobs, kEarlierProductId), banks.size(), Expect::Written, out);
}

// The floor's files: every patch name of a run (relative to the export
// folder), and the texts of the first banks. Holding the texts of a
// thousand banks would take 8 GB: beyond the first kFloorBanksHeld banks the
// floor puts those texts again under the other names, patches of the same
// kind and size.
constexpr std::size_t kFloorBanksHeld = 16;

struct FloorFiles {
    std::vector<fs::path> names;
    std::vector<std::string> texts;
    std::size_t largestText = 0;
    const std::string& textOf(std::size_t patch) const { return texts[patch % texts.size()]; }
};

FloorFiles floorFilesOf(const std::vector<fs::path>& banks) {
    qvx::RunOptions naming;
    naming.listOnly = true;
    const qvx::RunReport report = qvx::runConversion(banks, naming);
    FloorFiles files;
    for (const qvx::InputOutcome& input : report.inputs)
        for (const qvx::ProgramOutcome& program : input.programs) files.names.push_back(program.file);
    qvx::PropertySet set;
    for (std::size_t b = 0; b < std::min(banks.size(), kFloorBanksHeld); ++b) {
        qvx::SourceFile source;
        if (!qvx::readSourceFile(banks[b], source).ok()) continue;
        qvx::migrateSourceFile(source);
        for (const qvx::SourceProgram& program : source.programs) {
            qvx::convertProgram(program.record, set);
            files.texts.push_back(qvx::patchText(set, kProductId));
            files.largestText = std::max(files.largestText, files.texts.back().size());
        }
    }
    return files;
}

enum class FloorWork {
    Write,  // creates the files, or rewrites older ones with O_TRUNC
    Read,   // reads the files
};

Timing floorRun(const FloorFiles& files, const fs::path& out, unsigned threads, FloorWork work) {
    std::vector<std::string> paths;
    paths.reserve(files.names.size());
    for (const fs::path& name : files.names) paths.push_back((out / name).string());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    sync();
    const Timing timing = timingOf([&] {
        auto share = [&] {
            std::vector<char> buffer(files.largestText + 1);
            for (std::size_t i = next++; i < paths.size(); i = next++) {
                const bool reading = work == FloorWork::Read;
                const int fd = reading ? open(paths[i].c_str(), O_RDONLY | O_CLOEXEC)
                                       : open(paths[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (fd < 0) {
                    failed = true;
                    continue;
                }
                if (reading) {
                    while (read(fd, buffer.data(), buffer.size()) > 0) {}
                } else {
                    const std::string& text = files.textOf(i);
                    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) failed = true;
                }
                close(fd);
            }
        };
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(share);
        share();
        for (std::thread& helper : helpers) helper.join();
    });
    if (failed) {
        std::fprintf(stderr, "qvx_bench: the floor could not %s every file in %s\n",
                     work == FloorWork::Read ? "read" : "write", out.string().c_str());
        std::exit(1);
    }
    return timing;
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

// Several tries of a run and of its floor, alternating, so that neither side
// pays alone for a busy moment of the disk; the ratio is taken try by try.
struct Spread {
    std::vector<double> values;
    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double lowest() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double highest() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

struct Tries {
    Spread runWall, runSystem, floorWall, floorSystem, ratio;
    void add(const Timing& run, const Timing& floor) {
        runWall.values.push_back(run.wall);
        runSystem.values.push_back(run.system);
        floorWall.values.push_back(floor.wall);
        floorSystem.values.push_back(floor.system);
        ratio.values.push_back(run.wall / floor.wall);
    }
};

// "1.12x [1.05-1.20]": the median ratio and the lowest and highest.
std::string ratioText(const Spread& ratio) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2fx [%.2f-%.2f]", ratio.median(), ratio.lowest(), ratio.highest());
    return text;
}

struct Setting {
    const fs::path& scratch;
    unsigned defaultJobs;
    unsigned cores;
    int tries;  // 0: 5, and 3 above 200 banks
    int triesFor(std::size_t banks) const { return tries > 0 ? tries : banks > 200 ? 3 : 5; }
};

enum class Case { Fresh, Rerun, Unchanged, UnchangedCold };

const char* caseName(Case c) {
    switch (c) {
    case Case::Fresh: return "fresh";
    case Case::Rerun: return "rerun";
    case Case::Unchanged: return "unchanged";
    case Case::UnchangedCold: return "cold";
    }
    return "";
}

// Drops the files of a folder from the page cache (clean after the sync), as
// if they had been written long before.
void evictFromCache(const fs::path& folder) {
    sync();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// One case with `jobs` threads on both sides. Fresh: into empty folders.
// Rerun: into folders of older patches with other bytes, which the floor
// rewrites with O_TRUNC. Unchanged: into a folder that holds every patch as
// it is written, which the floor reads; cold: the same with its files
// dropped from the page cache before each side.
Tries measureCase(Case c, const std::vector<fs::path>& banks, const FloorFiles& files, const Setting& setting,
                  unsigned jobs, int tries) {
    const fs::path floorOut = setting.scratch / "floor";
    const fs::path runOut = setting.scratch / "run";
    Tries measured;
    const bool cold = c == Case::UnchangedCold;
    if (c == Case::Unchanged || cold) {
        clearFolder(runOut);
        expectEveryPatch(convert(banks, runOut, setting.defaultJobs), banks.size(), Expect::Written, runOut);
    }
    for (int attempt = 0; attempt < tries; ++attempt) {
        Timing floor, run;
        switch (c) {
        case Case::Fresh:
            clearFolder(floorOut);
            floor = floorRun(files, floorOut, jobs, FloorWork::Write);
            fs::remove_all(floorOut);  // one tree on the disk at a time
            clearFolder(runOut);
            run = timedRun(banks, runOut, jobs, Expect::Written);
            break;
        case Case::Rerun:
            fs::remove_all(runOut);
            fillWithOlderPatches(banks, floorOut, setting.defaultJobs);
            floor = floorRun(files, floorOut, jobs, FloorWork::Write);
            fs::remove_all(floorOut);
            fillWithOlderPatches(banks, runOut, setting.defaultJobs);
            run = timedRun(banks, runOut, jobs, Expect::Written);
            break;
        case Case::Unchanged:
        case Case::UnchangedCold:
            if (cold) evictFromCache(runOut);
            floor = floorRun(files, runOut, jobs, FloorWork::Read);
            if (cold) evictFromCache(runOut);
            run = timedRun(banks, runOut, jobs, Expect::Unchanged);
            break;
        }
        measured.add(run, floor);
    }
    return measured;
}

// Seconds a patch takes from a bank's bytes to its text, on one thread: what
// -j 1 adds to each file it writes.
double conversionAlone(const std::vector<fs::path>& banks) {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (std::size_t b = 0; b < std::min<std::size_t>(banks.size(), 10); ++b) {
        std::ifstream in(banks[b], std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    double best = 1e30;
    qvx::PropertySet set;
    qvx::PatchTextBuffer text;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::size_t patches = 0;
        const double seconds = secondsFor([&] {
            for (const std::vector<std::uint8_t>& bank : bytes) {
                qvx::SourceFile source;
                if (!qvx::parseSourceFile(bank.data(), bank.size(), source).ok()) continue;
                qvx::migrateSourceFile(source);
                for (const qvx::SourceProgram& program : source.programs) {
                    qvx::convertProgram(program.record, set);
                    sink = sink + text.build(set, kProductId).size();
                }
                patches += source.programs.size();
            }
        });
        best = std::min(best, seconds / static_cast<double>(patches));
    }
    return best;
}

void benchAgainstFloor(const std::vector<fs::path>& allBanks, const std::vector<std::size_t>& counts,
                       const Setting& setting) {
    const double alone = conversionAlone(allBanks);
    std::printf("conversion alone (bytes to patch texts in memory, one thread): %.0f patches/s, %.1f us a patch\n\n",
                1 / alone, alone * 1e6);
    std::printf(
        "whole qvxconvert processes against the floor (a small writer holding the same bytes in memory,\n"
        "open/write/close with as many threads; rerun: rewriting older patches of other bytes with O_TRUNC;\n"
        "unchanged: reading the files; cold: unchanged, the files dropped from the page cache first),\n"
        "default -j %u; the ratio of wall times, median [lowest-highest] of the tries; the run's median wall\n"
        "and system time beside the floor's:\n",
        setting.defaultJobs);
    const std::string parallelHead = "default / floor " + std::to_string(setting.defaultJobs);
    std::printf("  %-10s %5s %5s %-21s %-21s %-27s %-27s\n", "case", "banks", "tries", "-j 1 / floor 1",
                parallelHead.c_str(), "-j 1 s wall, sys", "default s wall, sys");
    const std::size_t largest = counts.back();
    for (std::size_t count : counts) {
        if (!roomFor(setting.scratch, count, 1)) continue;
        const std::vector<fs::path> banks(allBanks.begin(), allBanks.begin() + static_cast<std::ptrdiff_t>(count));
        const FloorFiles files = floorFilesOf(banks);
        const int tries = setting.triesFor(count);
        for (Case c : {Case::Fresh, Case::Rerun, Case::Unchanged, Case::UnchangedCold}) {
            const Tries serial = measureCase(c, banks, files, setting, 1, tries);
            const Tries parallel = measureCase(c, banks, files, setting, setting.defaultJobs, tries);
            auto seconds = [](const Tries& t) {
                char text[64];
                std::snprintf(text, sizeof text, "%.3f %.3f (%.3f %.3f)", t.runWall.median(), t.runSystem.median(),
                              t.floorWall.median(), t.floorSystem.median());
                return std::string(text);
            };
            std::printf("  %-10s %5zu %5d %-21s %-21s %-27s %s\n", caseName(c), count, tries,
                        ratioText(serial.ratio).c_str(), ratioText(parallel.ratio).c_str(), seconds(serial).c_str(),
                        seconds(parallel).c_str());
            std::fflush(stdout);
        }
        if (count == largest) {
            const fs::path runOut = setting.scratch / "run";
            clearFolder(runOut);
            convert(banks, runOut, 1);
            const std::uint64_t serialTree = treeDigest(runOut);
            clearFolder(runOut);
            convert(banks, runOut, setting.defaultJobs);
            std::printf("  %zu banks: the trees written with -j 1 and -j %u are %s\n", count, setting.defaultJobs,
                        treeDigest(runOut) == serialTree ? "identical" : "DIFFERENT");
        }
        fs::remove_all(setting.scratch / "run");
        fs::remove_all(setting.scratch / "floor");
    }
}

std::vector<unsigned> jobCounts(unsigned cores) {
    std::vector<unsigned> counts;
    for (unsigned j = 1; j < cores; j *= 2) counts.push_back(j);
    counts.push_back(cores);
    return counts;
}

// What more jobs give, fresh and rerun, beside what as many threads give the
// floor: the default is the count after which neither gains.
void benchJobs(const std::vector<fs::path>& allBanks, std::size_t count, const Setting& setting) {
    if (!roomFor(setting.scratch, count, 1)) return;
    const std::vector<fs::path> banks(allBanks.begin(), allBanks.begin() + static_cast<std::ptrdiff_t>(count));
    const FloorFiles files = floorFilesOf(banks);
    const std::vector<unsigned> jobs = jobCounts(setting.cores);
    std::printf(
        "\nwith N jobs, %zu banks, %u cores: speed-up over N = 1 (run, floor) and run / floor with N threads:\n", count,
        setting.cores);
    std::printf("  %-10s", "");
    for (unsigned j : jobs) std::printf(" %20s", ("N = " + std::to_string(j)).c_str());
    std::printf("\n");
    for (Case c : {Case::Fresh, Case::Rerun}) {
        std::printf("  %-10s", caseName(c));
        Tries one;
        for (unsigned j : jobs) {
            const Tries tries = measureCase(c, banks, files, setting, j, 3);
            if (j == 1) one = tries;
            std::printf("  %4.2fx %4.2fx %5.2fx", one.runWall.median() / tries.runWall.median(),
                        one.floorWall.median() / tries.floorWall.median(), tries.ratio.median());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    fs::remove_all(setting.scratch / "run");
    fs::remove_all(setting.scratch / "floor");
}

// Memory grows with the banks in flight, which the jobs bound, and with the
// names that a flat export folder must keep unique; with --per-bank, not with
// the number of banks at all.
void benchMemory(const std::vector<fs::path>& allBanks, const std::vector<std::size_t>& counts, const fs::path& command,
                 const Setting& setting) {
    std::printf(
        "\npeak memory of a qvxconvert run with the default jobs (and its growth a patch from the count before):\n");
    if (!fs::exists(command)) {
        std::printf("  skipped: %s not found\n", command.string().c_str());
        return;
    }
    const fs::path runOut = setting.scratch / "run";
    auto peak = [&](std::size_t count, bool perBank) {
        std::vector<std::string> arguments = {command.string(), "-q", "-o", runOut.string()};
        if (perBank) arguments.push_back("--per-bank");
        for (std::size_t b = 0; b < count; ++b) arguments.push_back(allBanks[b].string());
        clearFolder(runOut);
        const CommandRun run = runCommand(arguments);
        if (run.status != 0) {
            std::fprintf(stderr, "qvx_bench: qvxconvert exited with %d\n", run.status);
            std::exit(1);
        }
        return run.peakMegabytes;
    };
    // The growth from the count before: once the inputs in flight have
    // reached their bound, what each further patch costs.
    double flatBefore = 0, perBankBefore = 0;
    std::size_t countBefore = 0;
    for (std::size_t count : counts) {
        if (!roomFor(setting.scratch, count, 1)) continue;
        const double flat = peak(count, false);
        const double perBank = peak(count, true);
        const double morePatches = static_cast<double>((count - countBefore) * qvx::kBankProgramCount);
        auto growth = [&](double megabytes, double before) {
            char text[40] = "";
            if (countBefore > 0)
                std::snprintf(text, sizeof text, "(%+.0f bytes)", (megabytes - before) * 1048576.0 / morePatches);
            return std::string(text);
        };
        std::printf("  %6zu banks  flat %7.1f MB %-16s per bank %7.1f MB %s\n", count, flat,
                    growth(flat, flatBefore).c_str(), perBank, growth(perBank, perBankBefore).c_str());
        std::fflush(stdout);
        flatBefore = flat, perBankBefore = perBank, countBefore = count;
    }
    fs::remove_all(runOut);
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A pack as a zip (deflated, as packs are sold) against the same banks as a
// folder given with -r: what reading the zip costs over reading the files.
void benchZip(const std::vector<fs::path>& allBanks, const fs::path& command, const Setting& setting) {
    const std::size_t count = std::min<std::size_t>(allBanks.size(), 200);
    std::printf("\na pack of %zu banks as a zip against its unpacked folder (-r), default jobs (%u):\n", count,
                setting.defaultJobs);
    if (!roomFor(setting.scratch, count, 1)) return;  // one run's patches at a time
    const fs::path folder = setting.scratch / "zip-pack" / "pack";
    fs::create_directories(folder / "Basses");
    qvx::test_support::ZipBuilder pack;
    for (std::size_t b = 0; b < count; ++b) {
        const std::string name = "Basses/" + allBanks[b].filename().string();
        fs::copy_file(allBanks[b], folder / name, fs::copy_options::overwrite_existing);
        pack.add(name, readFile(allBanks[b]));
    }
    const fs::path zip = setting.scratch / "zip-pack" / "pack.zip";
    writeFile(zip, pack.bytes());
    pack = qvx::test_support::ZipBuilder();  // frees the pack's bytes before the runs

    const fs::path out = setting.scratch / "run";
    auto timed = [&](const std::vector<std::string>& inputs) {
        std::vector<std::string> arguments = {command.string(), "-q", "-o", out.string()};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        clearFolder(out);
        const CommandRun run = runCommand(arguments);
        if (run.status != 0 || patchFilesIn(out) != count * qvx::kBankProgramCount) {
            std::fprintf(stderr, "qvx_bench: the zip run did not write every patch (status %d)\n", run.status);
            std::exit(1);
        }
        return run.seconds;
    };
    Spread zipWall, folderWall, ratio;
    const int tries = setting.triesFor(count);
    for (int t = 0; t < tries; ++t) {
        const double fromFolder = timed({"-r", folder.string()});
        const double fromZip = timed({zip.string()});
        folderWall.values.push_back(fromFolder);
        zipWall.values.push_back(fromZip);
        ratio.values.push_back(fromZip / fromFolder);
    }
    std::printf("  zip / folder %s, %d tries; zip %.3f s [%.3f-%.3f], folder %.3f s [%.3f-%.3f]\n",
                ratioText(ratio).c_str(), tries, zipWall.median(), zipWall.lowest(), zipWall.highest(),
                folderWall.median(), folderWall.lowest(), folderWall.highest());

    // A directory far larger than the banks: its memory is the listing's,
    // which must not depend on the jobs.
    constexpr std::size_t kEntries = 280000, kBanksInside = 8;
    qvx::test_support::ZipBuilder large(true);
    for (std::size_t b = 0; b < kBanksInside; ++b)
        large.add("Banks/" + allBanks[b % allBanks.size()].filename().string(),
                  readFile(allBanks[b % allBanks.size()]));
    const std::vector<std::uint8_t> tiny = {'n', 'o', 't', 'e'};
    for (std::size_t e = kBanksInside; e < kEntries; ++e)
        large.add({"Docs/" + std::to_string(e / 1000) + "/note " + std::to_string(e) + ".txt", tiny, false});
    const fs::path largeZip = setting.scratch / "zip-pack" / "large.zip";
    writeFile(largeZip, large.bytes());
    large = qvx::test_support::ZipBuilder();
    auto peak = [&](unsigned jobs) {
        clearFolder(out);
        const CommandRun run =
            runCommand({command.string(), "-q", "-j", std::to_string(jobs), "-o", out.string(), largeZip.string()});
        if (run.status != 0) {
            std::fprintf(stderr, "qvx_bench: the large zip's run exited with %d\n", run.status);
            std::exit(1);
        }
        return run.peakMegabytes;
    };
    const double atDefault = peak(setting.defaultJobs);
    const double alone = peak(1);
    std::printf("  a zip of %zu entries (%zu banks): peak memory %.1f MB with -j %u, %.1f MB with -j 1\n", kEntries,
                kBanksInside, atDefault, setting.defaultJobs, alone);
    fs::remove_all(out);
    fs::remove_all(setting.scratch / "zip-pack");
}

}  // namespace

int main(int argc, char** argv) {
    launcher.start();
    fs::path scratch = fs::temp_directory_path();
    std::vector<std::size_t> counts = {1, 10, 40, 200, 1000};
    int tries = 0;
    bool zipAlone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--zip") {
            zipAlone = true;
        } else if (argument == "--folder" && i + 1 < argc) {
            scratch = argv[++i];
        } else if (argument == "--banks" && i + 1 < argc) {
            counts.clear();
            for (const char* at = argv[++i]; *at;) {
                char* end = nullptr;
                const unsigned long count = std::strtoul(at, &end, 10);
                if (end == at || count == 0) break;
                counts.push_back(count);
                at = *end == ',' ? end + 1 : end;
            }
        } else if (argument == "--command" && i + 1 < argc) {
            commandPath = fs::absolute(argv[++i]);
        } else if (argument == "--tries" && i + 1 < argc) {
            tries = std::atoi(argv[++i]);
        } else {
            counts.clear();
        }
        if (counts.empty()) {
            std::fprintf(
                stderr,
                "usage: qvx_bench [--folder DIR] [--banks N,N,...] [--tries N] [--command QVXCONVERT] [--zip]\n");
            return 2;
        }
    }
    std::sort(counts.begin(), counts.end());
    scratch /= "qvx-bench-" + std::to_string(getpid());
    scratchFolder = scratch;
    std::atexit([] {  // also when a run fails and the benchmark stops
        std::error_code ignored;
        if (getpid() == benchmarkProcess) fs::remove_all(scratchFolder, ignored);
    });
    fs::create_directories(scratch);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const Setting setting{scratch, qvx::defaultJobs(), cores, tries};

    if (commandPath.empty()) commandPath = fs::absolute(argv[0]).parent_path() / "qvxconvert";
    if (!fs::exists(commandPath)) {
        std::fprintf(stderr, "qvx_bench: %s not found\n", commandPath.string().c_str());
        return 1;
    }
    if (zipAlone) {
        benchZip(makeBanks(scratch / "banks", 200), commandPath, setting);
        fs::remove_all(scratch);
        launcher.stop();
        return 0;
    }
    benchNumberText();
    const std::vector<fs::path> banks = makeBanks(scratch / "banks", counts.back());
    convert({banks[0]}, scratch / "warm-up", 1);  // the code and the disk cache
    fs::remove_all(scratch / "warm-up");
    benchAgainstFloor(banks, counts, setting);
    std::size_t jobsCount = counts.front();
    for (std::size_t count : counts)
        if (count <= 200) jobsCount = count;
    benchJobs(banks, jobsCount, setting);
    benchMemory(banks, counts, commandPath, setting);
    benchZip(banks, commandPath, setting);
    fs::remove_all(scratch);
    launcher.stop();
    return 0;
}
