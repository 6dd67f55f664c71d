// Prints how fast the conversion is, against baselines measured in the same
// run: the number text against the C library's "%.6g" (which it must match
// but for the exponent width), and a whole bank's conversion against merely
// copying its patch texts' bytes, and a run with two jobs against one.
//
// qvx_bench [ROUNDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/conversion_run.h"
#include "conversion/number_text.h"
#include "conversion/repatch_writer.h"
#include "tools/demo_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double secondsFor(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile std::size_t sink;  // keeps the optimiser from dropping the work

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(), 0x51565842);

    std::vector<float> values;
    for (int i = 0; i < 200000; ++i) values.push_back(static_cast<float>(i) * 0.000731f - 3.0f);
    const double ours = secondsFor([&] {
        std::string out;
        for (int r = 0; r < rounds; ++r)
            for (float v : values) {
                out.clear();
                qvx::appendNumberText(out, v);
                sink = sink + out.size();
            }
    });
    const double printf6g = secondsFor([&] {
        char text[32];
        for (int r = 0; r < rounds; ++r)
            for (float v : values) sink = sink + static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.6g", v));
    });
    std::printf("number text: %.1f ns each, %.2fx the time of snprintf(\"%%.6g\")\n",
                ours / (rounds * values.size()) * 1e9, ours / printf6g);

    std::vector<std::string> texts(qvx::kBankProgramCount);
    const double convert = secondsFor([&] {
        for (int r = 0; r < rounds; ++r) {
            qvx::SourceFile bank;
            qvx::parseSourceFile(bytes.data(), bytes.size(), bank);
            qvx::PropertySet set;
            for (std::size_t g = 0; g < bank.programs.size(); ++g) {
                qvx::convertProgram(bank.programs[g].record, set);
                texts[g] = qvx::patchText(set, "com.tesmar.QuorvexRE");
            }
        }
    });
    std::vector<std::string> copies(texts.size());
    const double copy = secondsFor([&] {
        for (int r = 0; r < rounds; ++r)
            for (std::size_t g = 0; g < texts.size(); ++g) {
                copies[g] = texts[g];
                sink = sink + copies[g].size();
            }
    });
    std::printf("bank conversion in memory: %.2f ms per bank of 128 patches, %.1fx the time of copying the texts\n",
                convert / rounds * 1e3, convert / copy);

    // A whole run with files, one job against two, on eight copies of the bank.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "qvx-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::vector<std::filesystem::path> banks;
    for (int b = 0; b < 8; ++b) {
        banks.push_back(scratch / ("bank" + std::to_string(b) + ".fxb"));
        std::ofstream(banks.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto runWith = [&](unsigned jobs) {
        qvx::RunOptions options;
        options.exportFolder = scratch / ("out" + std::to_string(jobs));
        options.productId = "com.tesmar.QuorvexRE";
        options.jobs = jobs;
        return secondsFor([&] { sink = sink + qvx::runConversion(banks, options).writtenFiles(); });
    };
    const double oneJob = runWith(1);
    const double twoJobs = runWith(2);
    std::printf("run of 8 banks to files: %.0f ms with one job, two jobs take %.2fx that time\n", oneJob * 1e3,
                twoJobs / oneJob);
    std::filesystem::remove_all(scratch);
    return 0;
}
