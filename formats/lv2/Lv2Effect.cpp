// SPDX-License-Identifier: MIT
#include "formats/lv2/Lv2Effect.h"

#include "formats/lv2/Lv2ControlValues.h"
#include "platform/lv2/Lv2Options.h"
#include "plugin/Descriptor.h"
#include "plugin/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace {

// The largest block the host announced, or 0.
int64_t announcedBlock(const lv2::Feature* const* features, const lv2::UridMap& map) {
    const lv2::Feature* feature = lv2::findFeature(features, lv2::uri::kOptions);
    if (!feature || !feature->data)
        return 0;
    const lv2::Urid key = map.map(map.handle, lv2::uri::kMaxBlockLength);
    const lv2::Urid atomInt = map.map(map.handle, lv2::uri::kAtomInt);
    const lv2::Urid atomLong = map.map(map.handle, lv2::uri::kAtomLong);
    for (auto* option = static_cast<const lv2::Option*>(feature->data);
         option->key != 0 || option->value; ++option) {
        if (option->key != key || !option->value)
            continue;
        if (option->type == atomInt && option->size == sizeof(int32_t))
            return *static_cast<const int32_t*>(option->value);
        if (option->type == atomLong && option->size == sizeof(int64_t))
            return *static_cast<const int64_t*>(option->value);
    }
    return 0;
}

bool isChannelMessage(uint8_t status) {
    return status >= 0x80 && status < 0xF0;
}

} // namespace

Lv2Effect* Lv2Effect::create(double sampleRate, const lv2::Feature* const* features) {
    const lv2::Feature* feature = lv2::findFeature(features, lv2::uri::kUridMap);
    const auto* map = feature ? static_cast<const lv2::UridMap*>(feature->data) : nullptr;
    if (!map || !map->map)
        return nullptr;
    int64_t maxBlock = announcedBlock(features, *map);
    if (maxBlock <= 0 || maxBlock > INT32_MAX)
        maxBlock = kUnannouncedBlock;
    auto* effect = new (std::nothrow) Lv2Effect(*map, sampleRate, static_cast<int32_t>(maxBlock));
    if (effect && !effect->instance_.isUsable()) {
        delete effect;
        return nullptr;
    }
    return effect;
}

Lv2Effect::Lv2Effect(const lv2::UridMap& map, double sampleRate, int32_t maxBlock)
    : maxBlock_(maxBlock) {
    auto urid = [&map](const char* uri) { return map.map(map.handle, uri); };
    const std::string stateKey = std::string(kPluginDescriptor.lv2Uri) + lv2ports::kStateKeySuffix;
    urids_ = {urid(lv2::uri::kMidiEvent),
              urid(lv2::uri::kAtomObject),
              urid(lv2::uri::kAtomBlank),
              urid(lv2::uri::kTimePosition),
              urid(lv2::uri::kTimeBeatsPerMinute),
              urid(lv2::uri::kAtomFloat),
              urid(lv2::uri::kAtomDouble),
              urid(lv2::uri::kAtomInt),
              urid(lv2::uri::kAtomLong),
              urid(lv2::uri::kAtomChunk),
              urid(stateKey.c_str())};
    instance_.configure(sampleRate, maxBlock_);
}

void Lv2Effect::connect(uint32_t port, void* data) {
    switch (port) {
    case lv2ports::kInLeft:
    case lv2ports::kInRight:
        audioIn_[port - lv2ports::kInLeft] = static_cast<const float*>(data);
        return;
    case lv2ports::kOutLeft:
    case lv2ports::kOutRight:
        audioOut_[port - lv2ports::kOutLeft] = static_cast<float*>(data);
        return;
    case lv2ports::kEvents:
        sequence_ = static_cast<const lv2::AtomSequence*>(data);
        return;
    default:
        if (lv2ports::isControl(port))
            controls_[lv2ports::parameterOf(port)] = static_cast<const float*>(data);
        return;
    }
}

// The capture rings are made ready for the rate; then the engine's own reset, as controller 123
// gives it, at the first sample: repeats stop and held notes are forgotten; the control ports are
// handed on again.
void Lv2Effect::activate() {
    instance_.activate(instance_.core().sampleRate(), instance_.core().blockSize());
    instance_.events().add(HostEvent::allNotesOff(0));
    applyAllControls_.store(true, std::memory_order_relaxed);
}

void Lv2Effect::addControlChanges() {
    const bool all = applyAllControls_.exchange(false, std::memory_order_relaxed);
    for (int32_t index = 0; index < kNumParams; ++index) {
        const float* port = controls_[index];
        if (!port || (!all && std::memcmp(port, &applied_[index], sizeof(float)) == 0))
            continue;
        applied_[index] = *port;
        instance_.events().add(HostEvent::parameter(
            0, index, lv2values::internalOfPort(instance_.parameters(), index, applied_[index])));
    }
}

bool Lv2Effect::readNumber(const lv2::Atom& atom, double* value) const {
    const auto* body = reinterpret_cast<const uint8_t*>(&atom) + sizeof(lv2::Atom);
    if (atom.type == urids_.atomFloat && atom.size >= sizeof(float)) {
        float number;
        std::memcpy(&number, body, sizeof number);
        *value = number;
    } else if (atom.type == urids_.atomDouble && atom.size >= sizeof(double)) {
        std::memcpy(value, body, sizeof(double));
    } else if (atom.type == urids_.atomInt && atom.size >= sizeof(int32_t)) {
        int32_t number;
        std::memcpy(&number, body, sizeof number);
        *value = number;
    } else if (atom.type == urids_.atomLong && atom.size >= sizeof(int64_t)) {
        int64_t number;
        std::memcpy(&number, body, sizeof number);
        *value = double(number);
    } else {
        return false;
    }
    return true;
}

bool Lv2Effect::readTempo(const lv2::Atom& atom, double* tempo) const {
    if ((atom.type != urids_.object && atom.type != urids_.blank) ||
        atom.size < sizeof(lv2::AtomObjectBody))
        return false;
    const auto& object = reinterpret_cast<const lv2::AtomObject&>(atom);
    if (object.body.otype != urids_.position)
        return false;
    lv2::ObjectReader properties(object);
    while (const lv2::AtomPropertyBody* property = properties.next()) {
        double value = 0.0;
        // A tempo that is not positive and finite is no tempo: the last one stays.
        if (property->key == urids_.beatsPerMinute && readNumber(property->value, &value)) {
            *tempo = value;
            return std::isfinite(value) && value > 0.0;
        }
    }
    return false;
}

void Lv2Effect::addEvent(const lv2::AtomEvent& event, int32_t frame) {
    if (event.body.type != urids_.midiEvent || event.body.size == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&event.body + 1);
    if (!isChannelMessage(bytes[0]))
        return;
    const uint8_t data1 = event.body.size > 1 ? bytes[1] : 0;
    const uint8_t data2 = event.body.size > 2 ? bytes[2] : 0;
    instance_.events().add(HostEvent::midiMessage(frame, bytes[0], data1, data2));
}

// A run is rendered in pieces: none longer than the largest block, and a new piece wherever the
// transport changes the tempo, so each sample plays at the tempo in force there. Events come in
// time order; one stamped before the last or past the run is taken at the nearest frame inside.
void Lv2Effect::run(uint32_t frames) {
    if (!audioOut_[0] || !audioOut_[1] || frames > uint32_t(INT32_MAX))
        return;
    addControlChanges();
    lv2::SequenceReader reader(sequence_, sequence_ ? sizeof(lv2::Atom) + sequence_->atom.size : 0);
    int64_t last = 0;
    auto frameOf = [&](const lv2::AtomEvent& event) {
        const int64_t latest = frames > 0 ? int64_t(frames) - 1 : 0;
        return uint32_t(std::clamp(event.time.frames, last, std::max(latest, last)));
    };
    const lv2::AtomEvent* pending = reader.next();
    uint32_t done = 0;
    do {
        // Where this piece ends, and the tempo at its start.
        uint32_t end = std::min<uint32_t>(frames, done + uint32_t(maxBlock_));
        lv2::SequenceReader scan = reader;
        for (const lv2::AtomEvent* event = pending; event; event = scan.next()) {
            const uint32_t frame = frameOf(*event);
            double tempo = 0.0;
            if (frame >= end && frames > 0)
                break;
            if (!readTempo(event->body, &tempo) || tempo == tempo_)
                continue;
            if (frame > done) {
                end = frame;
                break;
            }
            tempo_ = tempo;
        }
        const float* in[2] = {audioIn_[0] ? audioIn_[0] + done : nullptr,
                              audioIn_[1] ? audioIn_[1] + done : nullptr};
        float* out[2] = {audioOut_[0] + done, audioOut_[1] + done};
        instance_.beginBlock(in, out, int32_t(end - done), tempo_);
        while (pending && (frameOf(*pending) < end || frames == 0)) {
            last = frameOf(*pending);
            addEvent(*pending, int32_t(uint32_t(last) - done));
            pending = reader.next();
        }
        instance_.endBlock();
        done = end;
    } while (done < frames);
}

lv2::StateStatus Lv2Effect::save(lv2::StateStore store, lv2::StateHandle handle) const {
    const std::vector<std::byte> state = StateCodec::save(instance_.core());
    if (state.empty())
        return lv2::StateStatus::NoSpace;
    return store(handle, urids_.stateKey, state.data(), state.size(), urids_.chunk,
                 lv2::kStateIsPod | lv2::kStateIsPortable);
}

lv2::StateStatus Lv2Effect::restore(lv2::StateRetrieve retrieve, lv2::StateHandle handle) {
    std::size_t size = 0;
    lv2::Urid type = 0;
    uint32_t flags = 0;
    const void* value = retrieve(handle, urids_.stateKey, &size, &type, &flags);
    if (!value)
        return lv2::StateStatus::NoProperty;
    if (type != urids_.chunk)
        return lv2::StateStatus::BadType;
    if (!StateCodec::load(instance_.core(), {static_cast<const std::byte*>(value), size}))
        return lv2::StateStatus::Unknown;
    applyAllControls_.store(true, std::memory_order_relaxed);
    return lv2::StateStatus::Success;
}
