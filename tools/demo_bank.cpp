#include "tools/demo_bank.h"

#include <array>
#include <cstdint>
#include <string>

#include "conversion/version_migration.h"

namespace qvx::demo {
namespace {

// A well-mixed 64-bit hash of (program, parameter).
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform in [0, 1) with 24 bits, so exactly representable as a float.
float unit(std::uint32_t variant, std::size_t program, std::size_t parameter) {
    const std::uint64_t h = mix(((static_cast<std::uint64_t>(program) << 32) | parameter) ^
                                (static_cast<std::uint64_t>(variant) * 0xD1B54A32D192ED03ull));
    return static_cast<float>(h >> 40) * (1.0f / 16777216.0f);
}

// The stored value of choice n of count entries.
float choice(std::size_t n, float count) { return (static_cast<float>(n) + 0.5f) / (count - 0.01f); }

constexpr std::array<const char*, 16> kCharacters = {"Deep",   "Acid",   "Rubber", "Fat",    "Growl", "Pluck",
                                                     "Round",  "Dirty",  "Warm",   "Hollow", "Sync",  "Snappy",
                                                     "Wobble", "Analog", "Glass",  "Velvet"};
constexpr std::array<const char*, 8> kKinds = {"Sub", "Bass", "Lead", "Line", "Stab", "Seq", "Drone", "Pad"};

// Synthesizer versions the demo programs claim to be saved with.
constexpr std::array<float, 5> kVersions = {storedVersion(kCurrentProgramVersion), storedVersion(8), storedVersion(4),
                                            storedVersion(1), storedVersion(0)};

constexpr std::size_t kInitPrograms = 6;

std::string programName(std::size_t g) {
    if (g >= kBankProgramCount - kInitPrograms) return "Init";
    std::string name = kCharacters[g % 16];
    name += ' ';
    name += kKinds[(g / 16 + g) % 8];
    if (g / 16 % 2 == 1) {
        name += ' ';
        name += std::to_string(g / 32 + 1);
    }
    if (g == 9) name = "Bass/Lead: Hard";  // shows the file-name cleaning
    return name;
}

}  // namespace

std::vector<ProgramImage> demoPrograms(std::uint32_t variant) {
    std::vector<ProgramImage> programs(kBankProgramCount);
    for (std::size_t g = 0; g < programs.size(); ++g) {
        ProgramImage& program = programs[g];
        program.name = programName(g);
        for (std::size_t k = 0; k < kFileParamCount; ++k) program.params[k] = unit(variant, g, k);
        auto& p = program.params;
        if (g >= kBankProgramCount - kInitPrograms) {
            p.fill(0.0f);
            p[1] = 0.75f;  // volume
            p[15] = 1.0f;  // oscillator 1 on
        }
        p[source::version] = kVersions[g % kVersions.size()];
        p[source::layoutFlag] = g % 3 == 0 ? 1.0f : 0.0f;         // layout already converted for some
        p[source::fx1Type] = choice((g * 7) % 25, 25.0f);         // effect slot 1 type
        p[source::fx2Type] = choice((g * 11 + 3) % 25, 25.0f);    // effect slot 2 type
        if (g % 10 == 4) p[source::fx1Type] = choice(16, 25.0f);  // gater in slot 1
        if (g % 15 == 7) p[source::fx2Type] = choice(16, 25.0f);  // gater in slot 2
        p[source::fx1Off] = g % 9 == 0 ? 1.0f : 0.0f;             // effect 1 switched off now and then
        p[source::fx2Off] = 0.0f;
    }
    return programs;
}

}  // namespace qvx::demo
