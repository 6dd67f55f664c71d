#include "vst/host_misuse.h"

#include <array>
#include <atomic>
#include <cstdio>

namespace qvx::vst {
namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(HostMisuse::Count);

constexpr std::array<const char*, kKinds> kDescriptions = {
    "host misbehaving: a call that answers into a buffer came without one",
    "host misbehaving: a parameter index outside the parameter count",
    "host misbehaving: a program number outside the program count",
    "host misbehaving: no event list, or a negative count of events",
    "host misbehaving: audio without frames or with a missing channel",
    "host misbehaving: a chunk call the effect does not take, or a chunk size out of range",
    "host misbehaving: an editor call while the editor is not open",
};

#ifdef NDEBUG
constexpr HostMisuseSink kDefaultSink = nullptr;
#else
void writeToStderr(const char* text) { std::fprintf(stderr, "%s\n", text); }
constexpr HostMisuseSink kDefaultSink = &writeToStderr;
#endif

// Hosts call from several threads; each kind is reported by whichever comes first.
std::atomic<HostMisuseSink> currentSink{kDefaultSink};
std::array<std::atomic<bool>, kKinds> reported{};

}  // namespace

void hostMisbehaving(HostMisuse kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (index >= kKinds || reported[index].exchange(true)) return;
    if (HostMisuseSink sink = currentSink.load()) sink(kDescriptions[index]);
}

HostMisuseSink setHostMisuseSink(HostMisuseSink sink) {
    for (auto& kind : reported) kind.store(false);
    return currentSink.exchange(sink);
}

}  // namespace qvx::vst
