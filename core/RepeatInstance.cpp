// SPDX-License-Identifier: MIT
#include "core/RepeatInstance.h"

#include "core/LayoutReader.h"
#include "core/MenuEntries.h"
#include "platform/os/TraceHook.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

bool isProgram(int32_t index) {
    return index >= 0 && index < kNumPrograms;
}

void copyText(char* destination, std::size_t size, const char* text) {
    if (destination && size > 0)
        std::snprintf(destination, size, "%s", text);
}

// A host tempo change smaller than this is jitter of the host's own arithmetic.
constexpr double kTempoThreshold = 0.001;

} // namespace

// What the event queue renders into: the engine, and the instance for parameter changes.
struct RepeatInstance::BlockTarget {
    explicit BlockTarget(RepeatInstance& owner) : instance(owner) {}

    RepeatInstance& instance;
    // One for the whole block, engaged by the first render in a repeat.
    DenormalGuard floatMode{DenormalGuard::OnDemand{}};

    void render(int32_t count, const float* inputLeft, const float* inputRight, float* left,
                float* right) {
        instance.engine_.render(count, inputLeft, inputRight, left, right, floatMode);
    }
    void noteOn(int32_t note) { instance.engine_.noteOn(note); }
    void noteOff() { instance.engine_.noteOff(); }
    void reset() { instance.engine_.reset(); }
    void setParameter(int32_t index, float value) { instance.setParameter(index, value); }
};

RepeatInstance::RepeatInstance() {
    controls_.feedEngine(&engine_.inputs());
    if (programs_.isUsable()) {
        // The initial values are applied while every slot is still plain; being all 0, they
        // map to 0 whatever kind the layout gives a slot afterwards.
        setProgram(0);
    }
    skins_.LoadSkins();
    loadLayout(controls_, skins_.baseDirectory);
}

RepeatInstance::~RepeatInstance() = default;

void RepeatInstance::setParameter(int32_t index, float value) {
    if (!RepeatInstance::isParameter(index))
        return;
    applyParameter(index, value);
}

void RepeatInstance::applyParameter(int32_t index, float value) {
    controls_.setParameter(index, value);
    programs_.setValue(program(), index, value);
}

float RepeatInstance::parameter(int32_t index) const {
    if (!RepeatInstance::isParameter(index))
        return 0.0f;
    return programs_.value(program(), index);
}

void RepeatInstance::parameterName(int32_t index, char* text, std::size_t size) const {
    if (RepeatInstance::isParameter(index))
        copyText(text, std::min(size, std::size_t(kSlotNameSize)), controls_.slots[index].name);
}

void RepeatInstance::parameterLabel(int32_t, char* text, std::size_t size) const {
    copyText(text, size, "Value");
}

ParameterKind RepeatInstance::parameterKind(int32_t index) const {
    if (!RepeatInstance::isParameter(index))
        return ParameterKind::Continuous;
    if (controls_.slots[index].kind == kKindMenu)
        return ParameterKind::Menu;
    // The engine takes these two as on at exactly 1 and off at exactly 0.
    if (index == kSlotRepeat || index == kSlotReverse)
        return ParameterKind::Switch;
    return ParameterKind::Continuous;
}

int32_t RepeatInstance::menuEntryCount(int32_t index) const {
    if (parameterKind(index) != ParameterKind::Menu)
        return 0;
    int32_t count = 0;
    forEachMenuEntry(controls_.slots[index].description, [&count](const char*) { ++count; });
    return count;
}

bool RepeatInstance::menuEntryName(int32_t index, int32_t entry, char* text,
                                   std::size_t size) const {
    if (entry < 0 || entry >= menuEntryCount(index))
        return false;
    int32_t k = 0;
    forEachMenuEntry(controls_.slots[index].description, [&](const char* name) {
        if (k++ == entry)
            copyText(text, size, name);
    });
    return true;
}

void RepeatInstance::setProgram(int32_t program) {
    if (!isProgram(program))
        return;
    // Program changes and loads come from the host's main or user-interface thread while its
    // audio thread may be rendering; the engine's state belongs to the audio thread, so the
    // reset waits for the start of the next block (before that block's events).
    engineResetPending_.store(true, std::memory_order_release);
    currentProgram_.store(program, std::memory_order_relaxed);
    for (int32_t i = 0; i < kNumParams; ++i)
        applyParameter(i, programs_.value(program, i));
}

bool RepeatInstance::programName(int32_t program, char* text, std::size_t size) const {
    if (!isProgram(program)) {
        copyText(text, size, "");
        return false;
    }
    char name[kProgramNameSize];
    programs_.copyName(program, name);
    copyText(text, size, name);
    return true;
}

void RepeatInstance::setProgramName(const char* text) {
    if (text)
        programs_.setName(program(), text);
}

bool RepeatInstance::copyProgram(int32_t destination) {
    if (!isProgram(destination))
        return false;
    // The current program's values may be changing on the audio thread: the record goes
    // through bytes, each value read and stored whole.
    if (destination != program()) {
        std::byte record[kProgramChunkSize];
        programs_.copyRecords(program(), 1, record);
        programs_.loadRecords(destination, 1, record);
    }
    return true;
}

std::span<const std::byte> RepeatInstance::bankBytes() {
    return programs_.bytes();
}

std::span<const std::byte> RepeatInstance::programBytes() {
    return programs_.recordBytes(program());
}

bool RepeatInstance::loadBank(const void* data, std::size_t size) {
    if (!data || size != std::size_t(kBankChunkSize))
        return false;
    // The content is taken as it comes; only the size decides. The bytes may be the bank's
    // own (a host handing back what bankBytes gave it): then there is nothing to copy.
    programs_.loadRecords(0, kNumPrograms, static_cast<const std::byte*>(data));
    setProgram(program());
    return true;
}

void RepeatInstance::copyBank(void* destination) const {
    programs_.copyRecords(0, kNumPrograms, static_cast<std::byte*>(destination));
}

bool RepeatInstance::loadProgram(const void* data, std::size_t size) {
    if (!data || size != std::size_t(kProgramChunkSize))
        return false;
    programs_.loadRecords(program(), 1, static_cast<const std::byte*>(data));
    setProgram(program());
    return true;
}

void RepeatInstance::setSampleRate(double rate) {
    // Truncated toward zero; a rate that no 32-bit integer holds leaves the last one in force.
    if (std::isfinite(rate) && rate > -2147483648.0 && rate < 2147483648.0)
        engine_.inputs().setSampleRate(static_cast<int32_t>(rate));
}

void RepeatInstance::setBlockSize(int32_t frames) {
    if (frames != 0)
        engine_.setBuffers(frames);
}

bool RepeatInstance::activate(double rate, int32_t maxBlockFrames) {
    setSampleRate(rate);
    setBlockSize(maxBlockFrames);
    if (engine_.prepare(sampleRate()))
        return true;
    TraceHook("activate: no memory for the capture rings, playing dry",
              static_cast<long>(CaptureLoop::captureLength(sampleRate())));
    return false;
}

bool RepeatInstance::queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    return events_.queueMidi(offset, status, data1, data2);
}

bool RepeatInstance::queueParameter(int32_t offset, int32_t index, float value) {
    if (!RepeatInstance::isParameter(index))
        return false;
    return events_.queueParameter(offset, index, value);
}

void RepeatInstance::takeTempo(double tempo) {
    const double current = engine_.inputs().tempo();
    if (!(std::fabs(tempo - current) > kTempoThreshold))
        return;
    // A tempo that is not a positive finite float (a host without a valid tempo reports 0)
    // keeps the previous one: the engine divides by it.
    const float value = static_cast<float>(tempo);
    if (std::isfinite(value) && value > 0.0f)
        engine_.inputs().setTempo(value);
}

void RepeatInstance::process(const float* const* inputs, float* const* outputs, int32_t frames,
                             double tempo) {
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    // Read before it is exchanged: the exchange is a locked write, paid only after a program
    // change.
    if (engineResetPending_.load(std::memory_order_relaxed) &&
        engineResetPending_.exchange(false, std::memory_order_acquire))
        engine_.reset();
    takeTempo(tempo);
    // The engine reads the inputs and writes the outputs, which may be the same buffers.
    BlockTarget target(*this);
    events_.renderBlock(target, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}
