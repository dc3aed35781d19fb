// SPDX-License-Identifier: MIT
// Atoms: the typed records an LV2 event port carries. A sequence is a header followed by events,
// each a time stamp and an atom, padded to 8 bytes; an object is a header followed by properties
// (key, context, atom), padded alike. The readers below never step past the size a header states,
// nor past the capacity the host gave the port.
#pragma once

#include "platform/lv2/Lv2Urid.h"

#include <cstddef>
#include <cstdint>

namespace lv2 {

struct Atom {
    uint32_t size; // bytes of the body, after this header
    Urid type;
};

struct AtomInt {
    Atom atom;
    int32_t body;
};
struct AtomLong {
    Atom atom;
    int64_t body;
};
struct AtomFloat {
    Atom atom;
    float body;
};
struct AtomDouble {
    Atom atom;
    double body;
};

// An event of a sequence: its time (frames, for the sequences Kestra reads) and its atom.
struct AtomEvent {
    union {
        int64_t frames;
        double beats;
    } time;
    Atom body;
};

struct AtomSequenceBody {
    Urid unit; // 0 or atom:frameTime: the events' times are frames
    uint32_t pad;
};
struct AtomSequence {
    Atom atom;
    AtomSequenceBody body;
};

struct AtomObjectBody {
    Urid id;
    Urid otype;
};
struct AtomObject {
    Atom atom;
    AtomObjectBody body;
};

struct AtomPropertyBody {
    Urid key;
    Urid context;
    Atom value;
};

constexpr uint32_t atomPadded(uint32_t size) {
    return (size + 7u) & ~7u;
}

// Walks the events of a sequence whose header and body lie within capacity bytes. An event that
// would overrun the stated size ends the walk.
class SequenceReader {
public:
    SequenceReader(const AtomSequence* sequence, std::size_t capacity) {
        if (!sequence || capacity < sizeof(Atom))
            return;
        const std::size_t stated = sizeof(Atom) + std::size_t(sequence->atom.size);
        end_ = (stated < capacity ? stated : capacity);
        base_ = reinterpret_cast<const uint8_t*>(sequence);
        offset_ = sizeof(AtomSequence);
    }
    // The next whole event, or null.
    const AtomEvent* next() {
        if (!base_ || offset_ + sizeof(AtomEvent) > end_)
            return nullptr;
        const auto* event = reinterpret_cast<const AtomEvent*>(base_ + offset_);
        const std::size_t length = sizeof(AtomEvent) + std::size_t(event->body.size);
        if (length > end_ - offset_)
            return nullptr;
        offset_ += sizeof(AtomEvent) + atomPadded(event->body.size);
        return event;
    }

private:
    const uint8_t* base_ = nullptr;
    std::size_t end_ = 0;
    std::size_t offset_ = 0;
};

// Walks the properties of an object atom, within the size its header states.
class ObjectReader {
public:
    explicit ObjectReader(const AtomObject& object)
        : base_(reinterpret_cast<const uint8_t*>(&object)),
          end_(sizeof(Atom) + std::size_t(object.atom.size)) {}
    const AtomPropertyBody* next() {
        if (offset_ + sizeof(AtomPropertyBody) > end_)
            return nullptr;
        const auto* property = reinterpret_cast<const AtomPropertyBody*>(base_ + offset_);
        const std::size_t length = sizeof(AtomPropertyBody) + std::size_t(property->value.size);
        if (length > end_ - offset_)
            return nullptr;
        offset_ += sizeof(AtomPropertyBody) + atomPadded(property->value.size);
        return property;
    }

private:
    const uint8_t* base_;
    std::size_t end_;
    std::size_t offset_ = sizeof(AtomObject);
};

namespace uri {
constexpr char kAtomSequence[] = "http://lv2plug.in/ns/ext/atom#Sequence";
constexpr char kAtomObject[] = "http://lv2plug.in/ns/ext/atom#Object";
constexpr char kAtomBlank[] = "http://lv2plug.in/ns/ext/atom#Blank";
constexpr char kAtomChunk[] = "http://lv2plug.in/ns/ext/atom#Chunk";
constexpr char kAtomFloat[] = "http://lv2plug.in/ns/ext/atom#Float";
constexpr char kAtomDouble[] = "http://lv2plug.in/ns/ext/atom#Double";
constexpr char kAtomInt[] = "http://lv2plug.in/ns/ext/atom#Int";
constexpr char kAtomLong[] = "http://lv2plug.in/ns/ext/atom#Long";
constexpr char kAtomFrameTime[] = "http://lv2plug.in/ns/ext/atom#frameTime";
constexpr char kMidiEvent[] = "http://lv2plug.in/ns/ext/midi#MidiEvent";
constexpr char kTimePosition[] = "http://lv2plug.in/ns/ext/time#Position";
constexpr char kTimeBeatsPerMinute[] = "http://lv2plug.in/ns/ext/time#beatsPerMinute";
} // namespace uri

static_assert(sizeof(Atom) == 8);
static_assert(sizeof(AtomInt) == 12 && sizeof(AtomFloat) == 12);
static_assert(offsetof(AtomLong, body) == 8 && offsetof(AtomDouble, body) == 8);
static_assert(sizeof(AtomEvent) == 16 && offsetof(AtomEvent, body) == 8);
static_assert(sizeof(AtomSequence) == 16 && offsetof(AtomSequence, body.unit) == 8);
static_assert(sizeof(AtomObject) == 16 && offsetof(AtomObject, body.otype) == 12);
static_assert(sizeof(AtomPropertyBody) == 16 && offsetof(AtomPropertyBody, value) == 8);

} // namespace lv2
