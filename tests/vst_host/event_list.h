#pragma once

// MIDI events and event lists as a host lays them out, of any length, for
// tests that feed a plug-in events.

#include <cstdint>
#include <vector>

#include "vst/vst_abi.h"

namespace qvx::vst::vsthost {

inline VstMidiEvent midiEvent(std::int32_t deltaFrames, std::int32_t type = kVstMidiType) {
    VstMidiEvent event{};
    event.type = type;
    event.byteSize = sizeof(VstMidiEvent) - 8;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(0x90);
    return event;
}

class EventList {
public:
    explicit EventList(std::vector<VstMidiEvent> list) : events(std::move(list)) {
        storage.resize(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        auto* header = reinterpret_cast<VstEvents*>(storage.data());
        header->numEvents = static_cast<std::int32_t>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) header->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    VstEvents* get() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    std::vector<VstMidiEvent> events;
    std::vector<std::uint8_t> storage;
};

}  // namespace qvx::vst::vsthost
