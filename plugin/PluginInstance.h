// SPDX-License-Identifier: MIT
// PluginInstance: one Kestra instance as every format sees it. It owns the instance core, the
// parameter model and the event path; a format holds one and translates its host's calls into
// these. It links no toolkit: the editor is a PluginEditor beside it (plugin/PluginEditor.h).
//
// Host notices: a change the host must hear of (parameter values a program change replaced, the
// tail starting or ending) is never told from inside the host call that caused it, which may hold
// the host's locks. It is marked here, from any thread, and the format tells its host when it
// next runs on its own clock: the editor's timer, or the next audio block for what a format can
// say from there.
//
// Threads: construction, destruction and state on the host's main or user-interface thread;
// events() and the block calls on its audio thread; parameters from any thread.
#pragma once

#include "core/RepeatInstance.h"
#include "plugin/HostEvents.h"
#include "plugin/ParameterModel.h"

#include <atomic>
#include <cstdint>

enum HostNotice : uint32_t {
    kNoticeValuesChanged = 1u << 0, // every parameter may hold a new value (a program change)
    kNoticeTailChanged = 1u << 1,   // tail() answers differently
};

class PluginInstance {
public:
    // The tail while a repeat sounds: it goes on with no input, for as long as it is held.
    static constexpr uint32_t kInfiniteTail = UINT32_MAX;

    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // False when the program bank could not be allocated; such an instance must not be served.
    bool isUsable() const { return core_.isUsable(); }

    RepeatInstance& core() { return core_; }
    const RepeatInstance& core() const { return core_; }
    const ParameterModel& parameters() const { return parameters_; }
    HostEvents& events() { return events_; }

    // The rate and the largest block the host announces, without preparing audio yet (a host
    // that scans plug-ins keeps instances light). Main thread, inactive.
    void configure(double sampleRate, int32_t maxFrames);
    // The host activates the instance for audio at this rate with blocks of at most maxFrames:
    // the capture rings are sized for the rate and made resident (RepeatInstance::activate).
    // False when their memory is missing: the instance then plays dry. Main thread, inactive.
    bool activate(double sampleRate, int32_t maxFrames) {
        return core_.activate(sampleRate, maxFrames);
    }

    // The program change a host asks for through a parameter or a preset: the values change at
    // once and the host hears of them at its next notice.
    void selectProgram(int32_t program);

    // Audio: one block with its events in between (see HostEvents). end marks the tail notice
    // when a repeat started or ended in the block.
    void beginBlock(const float* const* inputs, float* const* outputs, int32_t frames,
                    double tempo) {
        events_.begin(inputs, outputs, frames, tempo);
    }
    void endBlock();
    // Samples the output goes on after the input ends: 0, or kInfiniteTail while a repeat sounds.
    uint32_t tail() const { return events_.isRepeating() ? kInfiniteTail : 0; }

    void notify(HostNotice notice) { notices_.fetch_or(notice, std::memory_order_acq_rel); }
    // The notices marked since the last call, which clears them.
    uint32_t takeNotices() { return notices_.exchange(0, std::memory_order_acq_rel); }

private:
    RepeatInstance core_;
    ParameterModel parameters_{core_};
    HostEvents events_{core_};
    std::atomic<uint32_t> notices_{0};
};
