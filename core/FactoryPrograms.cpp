// SPDX-License-Identifier: MIT
#include "core/FactoryPrograms.h"

#include <algorithm>

namespace {

// Parameter values: menus take entry / 128, the position selects a division row (k/6) in the
// beat modes or a repeat rate of 20 * 2^(4 position) Hz in the pitched mode, the filter gets
// 1 minus the cutoff value (0 opens it fully).
constexpr float kBeats = 0.0f / 128.0f;
constexpr float kFine = 1.0f / 128.0f;
constexpr float kPitched = 2.0f / 128.0f;
constexpr float kNoFilter = 0.0f;
constexpr float kLowPass = 1.0f / 128.0f;
constexpr float kHighPass = 2.0f / 128.0f;

constexpr float row(int k) {
    return static_cast<float>(k) / 6.0f;
}

struct FactoryProgram {
    const char* name;
    float mode;
    float position;
    float cutoff;
    bool reverse;
    float filter;
    float resonance;
};

constexpr FactoryProgram kFactoryPrograms[kNumFactoryPrograms] = {
    {"Quarter Beat Stutter", kBeats, row(0), 0.0f, false, kNoFilter, 0.0f},
    {"Half Beat Stutter", kBeats, row(1), 0.0f, false, kNoFilter, 0.0f},
    {"One Beat Repeat", kBeats, row(2), 0.0f, false, kNoFilter, 0.0f},
    {"Two Beat Loop", kBeats, row(4), 0.0f, false, kNoFilter, 0.0f},
    {"Four Beat Loop", kBeats, row(6), 0.0f, false, kNoFilter, 0.0f},
    {"1/16 Roll (Fine)", kFine, row(0), 0.0f, false, kNoFilter, 0.0f},
    {"1/8 Roll (Fine)", kFine, row(1), 0.0f, false, kNoFilter, 0.0f},
    {"Reversed Half Beat", kBeats, row(1), 0.0f, true, kNoFilter, 0.0f},
    {"Reversed One Beat", kBeats, row(2), 0.0f, true, kNoFilter, 0.0f},
    {"Low-pass Beat", kBeats, row(2), 0.55f, false, kLowPass, 0.7f},
    {"High-pass Half Beat", kBeats, row(1), 0.45f, false, kHighPass, 0.3f},
    {"Low-pass 1/16 Roll", kFine, row(0), 0.6f, false, kLowPass, 0.5f},
    {"Pitched Buzz 40 Hz", kPitched, 0.25f, 0.0f, false, kNoFilter, 0.0f},
    {"Pitched Buzz 80 Hz", kPitched, 0.5f, 0.0f, false, kNoFilter, 0.0f},
    {"Pitched Buzz 160 Hz", kPitched, 0.75f, 0.0f, false, kNoFilter, 0.0f},
};

} // namespace

void writeFactoryNameAndValues(ProgramRecord& record, int32_t program) {
    const bool isFactory = program >= 1 && program <= kNumFactoryPrograms;
    const FactoryProgram fresh{kFreshProgramName, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f};
    const FactoryProgram& shown = isFactory ? kFactoryPrograms[program - 1] : fresh;
    setProgramName(record, shown.name);
    std::fill_n(record.values, kNumParams, 0.0f);
    record.values[kSlotRepeatMode] = shown.mode;
    record.values[kSlotPosition] = shown.position;
    record.values[kSlotCutoff] = shown.cutoff;
    record.values[kSlotReverse] = shown.reverse ? 1.0f : 0.0f;
    record.values[kSlotFilterType] = shown.filter;
    record.values[kSlotResonance] = shown.resonance;
}
