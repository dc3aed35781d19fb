// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#include "plugin/EditGestures.h"
#include "plugin/HostEvents.h"
#include "plugin/ParameterModel.h"
#include "plugin/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ParameterFlags ParameterModel::flags(int32_t index) const {
    const bool spare = index == 2 || index == 8;
    const bool pad = index == 1;
    return {!spare && !pad, spare, false, !spare && !pad};
}

double ParameterModel::maxPlain(int32_t index) const {
    return kind(index) == ParameterKind::Menu ? std::max(entryCount(index) - 1, 0) : 1.0;
}

double ParameterModel::plainOf(int32_t index, float value) const {
    switch (kind(index)) {
    case ParameterKind::Switch:
        return value == 1.0f ? 1.0 : 0.0;
    case ParameterKind::Menu:
        for (int32_t k = entryCount(index) - 1; k > 0; --k)
            if (value >= RepeatInstance::menuEntryValue(k) - 0.001f)
                return k;
        return 0.0;
    case ParameterKind::Continuous:
        break;
    }
    return std::isfinite(value) ? std::clamp(double(value), 0.0, 1.0) : 0.0;
}

float ParameterModel::internalOfPlain(int32_t index, double plain) const {
    plain = std::isfinite(plain) ? std::clamp(plain, 0.0, maxPlain(index)) : 0.0;
    switch (kind(index)) {
    case ParameterKind::Switch:
        return plain >= 0.5 ? 1.0f : 0.0f;
    case ParameterKind::Menu:
        return RepeatInstance::menuEntryValue(int32_t(std::lround(plain)));
    case ParameterKind::Continuous:
        break;
    }
    return float(plain);
}

bool HostEvents::add(const HostEvent& event) {
    if (!inBlock_) {
        if (waitingCount_ == waiting_.size())
            return false;
        waiting_[waitingCount_++] = event;
        return true;
    }
    play(event);
    return true;
}

void HostEvents::begin(const float* const* inputs, float* const* outputs, int32_t frames,
                       double tempo) {
    inputs_[0] = inputs[0], inputs_[1] = inputs[1];
    outputs_[0] = outputs[0], outputs_[1] = outputs[1];
    frames_ = frames, done_ = 0, queued_ = 0, tempo_ = tempo;
    inBlock_ = true;
    for (std::size_t i = 0; i < waitingCount_; ++i)
        play(waiting_[i]);
    waitingCount_ = 0;
}

void HostEvents::play(const HostEvent& event) {
    const int32_t frame = std::clamp(event.frame, done_, std::max(frames_ - 1, done_));
    if (queued_ == kEventQueueSize / 2) {
        renderUntil(frame);
        queued_ = 0;
    }
    const int32_t offset = frame - done_;
    if (event.kind == HostEvent::Kind::Midi)
        instance_.queueMidi(offset, event.midi[0], event.midi[1], event.midi[2]);
    else
        instance_.queueParameter(offset, event.index, event.value);
    ++queued_;
}

void HostEvents::renderUntil(int32_t frame) {
    if (frame <= done_)
        return;
    const float* in[2] = {inputs_[0] + done_, inputs_[1] + done_};
    if (!inputs_[0] || !inputs_[1]) {
        std::fill_n(outputs_[0] + done_, frame - done_, 0.0f);
        std::fill_n(outputs_[1] + done_, frame - done_, 0.0f);
        in[0] = outputs_[0] + done_, in[1] = outputs_[1] + done_;
    }
    float* out[2] = {outputs_[0] + done_, outputs_[1] + done_};
    instance_.process(in, out, frame - done_, tempo_);
    done_ = frame;
}

void HostEvents::end() {
    renderUntil(frames_);
    inBlock_ = false;
}

std::vector<std::byte> StateCodec::save(const RepeatInstance& instance) {
    std::vector<std::byte> state(16 + std::size_t(kBankChunkSize));
    const uint32_t header[4] = {0x4254534Bu, 1u, uint32_t(kBankChunkSize),
                                uint32_t(instance.program())};
    std::memcpy(state.data(), header, sizeof header);
    instance.copyBank(state.data() + 16);
    return state;
}

bool StateCodec::load(RepeatInstance& instance, std::span<const std::byte> state) {
    uint32_t header[4];
    if (state.size() != 16 + std::size_t(kBankChunkSize))
        return false;
    std::memcpy(header, state.data(), sizeof header);
    if (header[0] != 0x4254534Bu || header[1] != 1u || header[3] >= uint32_t(kNumPrograms))
        return false;
    if (!instance.loadBank(state.data() + 16, kBankChunkSize))
        return false;
    instance.setProgram(int32_t(header[3]));
    return true;
}

void EditGestures::beginEdit(int32_t index) {
    if (index < 0 || index >= kNumParams)
        return;
    open_[index] = true;
    if (sink_)
        sink_->beginGesture(index);
}

void EditGestures::performEdit(int32_t index, float value) {
    if (index < 0 || index >= kNumParams)
        return;
    instance_.setParameter(index, value);
    if (!sink_)
        return;
    const bool alone = !open_[index];
    if (alone)
        sink_->beginGesture(index);
    sink_->changeValue(index, value);
    if (alone)
        sink_->endGesture(index);
}

void EditGestures::endEdit(int32_t index) {
    if (index < 0 || index >= kNumParams)
        return;
    open_[index] = false;
    if (sink_)
        sink_->endGesture(index);
}

void EditGestures::hostIdle() {
    if (sink_)
        sink_->hostIdle();
}
