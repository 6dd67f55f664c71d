#pragma once

// A host that misuses a call gets the interface's safe answer (0, nothing
// done). So that such a host can still be found out, debug builds also say
// so on stderr, once for each kind of misuse: a host that calls wrongly tends
// to do it on every idle or audio block.

#include <cstdint>

namespace qvx::vst {

enum class HostMisuse : std::uint8_t {
    MissingBuffer,         // a call that answers into a buffer came without one
    ParameterOutOfRange,   // a parameter index outside 0 .. numParams - 1
    ProgramOutOfRange,     // a program number outside 0 .. numPrograms - 1
    UnusableEventList,     // no event list, or a negative count of events
    UnusableAudioBuffers,  // no frames, or a missing channel
    UnusableChunk,         // a chunk call from a host to an effect without chunks, or a chunk size out of range
    EditorNotOpen,         // an editor call to a closed (or missing) editor
    Count
};

// Where the reports go; in debug builds stderr, in release builds nowhere.
using HostMisuseSink = void (*)(const char* text);

// Reports one misuse on the first time of its kind; later ones stay quiet.
void hostMisbehaving(HostMisuse kind);

// For tests: replaces the sink and forgets which kinds were reported;
// returns the sink that was there.
HostMisuseSink setHostMisuseSink(HostMisuseSink sink);

}  // namespace qvx::vst
