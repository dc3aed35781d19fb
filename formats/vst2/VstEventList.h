// SPDX-License-Identifier: MIT
// The MIDI events of a host's VstEvents list, as plain messages.
#pragma once

#include "platform/vst2/VstAbi.h"

#include <cstdint>

// Calls midi(offset, status, data1, data2) for each MIDI event of the list, in list order; other
// event types and null entries are skipped. The host's list runs past the two entries the record
// declares.
template <class MidiSink> void forEachMidiEvent(const VstEvents& list, MidiSink midi) {
    VstEvent* const* events = list.events;
    for (int32_t e = 0; e < list.numEvents; ++e) {
        const VstEvent* event = events[e];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* message = reinterpret_cast<const VstMidiEvent*>(event);
        midi(message->deltaFrames, static_cast<uint8_t>(message->midiData[0]),
             static_cast<uint8_t>(message->midiData[1]),
             static_cast<uint8_t>(message->midiData[2]));
    }
}
