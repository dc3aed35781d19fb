// SPDX-License-Identifier: MIT
// A seeded hostile VST 3 host: random calls in random order with random, out-of-range and
// malformed arguments (wrong sizes, garbage states, parameter ids and values outside every
// range, events anywhere in or beyond the block), on a few instances at once. Every output
// sample must stay finite and every state the plug-in gives must be one it takes back. Prints
// the seed it was given; run it again with that seed and call count to replay a run.
#include "tests/conformance/HostileOptions.h"
#include "tests/vst3/Vst3Rig.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using namespace vst3rig;
using rig::Random;

constexpr int kInstances = 3;
constexpr int32_t kMaxBlock = 2048;

class HostileRun {
public:
    HostileRun(const Vst3Module& module, uint64_t seed) : module(module), random(seed) {}

    // Answers how many calls were made, or -1 after the first broken promise.
    long run(long calls) {
        for (long call = 0; call < calls; ++call) {
            if (!step(call))
                return -1;
        }
        return calls;
    }

private:
    struct Slot {
        std::unique_ptr<Vst3Plugin> plugin;
        int32_t maxBlock = 0; // 0: not set up
        bool active = false;
        std::vector<uint8_t> savedState;
    };

    double wildValue() {
        switch (random.below(8)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity() * (random.below(2) ? 1 : -1);
        case 2:
            return -1.0 - random.unit();
        case 3:
            return 1.0 + random.unit() * 1e6;
        default:
            return random.unit();
        }
    }

    ParamID wildId() {
        if (random.below(10) == 0)
            return static_cast<ParamID>(random.next());
        return random.below(14);
    }

    int32_t wildOffset(int32_t frames) {
        switch (random.below(6)) {
        case 0:
            return -static_cast<int32_t>(random.below(1000));
        case 1:
            return frames + static_cast<int32_t>(random.below(5000));
        default:
            return frames > 0 ? static_cast<int32_t>(random.below(uint32_t(frames))) : 0;
        }
    }

    bool fail(long call, const std::string& what) {
        std::fprintf(stderr, "hostile host: call %ld: %s\n", call, what.c_str());
        return false;
    }

    bool process(Slot& slot, long call) {
        const int32_t limit = slot.maxBlock > 0 ? slot.maxBlock : 512;
        const int32_t frames = static_cast<int32_t>(random.below(uint32_t(limit) + 1));
        rig::StereoBuffers buffers(frames);
        buffers.fillNoise(random);
        EventList events;
        // Now and then more events and points than the core's queue holds.
        const bool crowded = random.below(16) == 0;
        for (uint32_t n = random.below(crowded ? 600 : 20); n > 0; --n) {
            Event event =
                random.below(2)
                    ? EventList::noteOn(wildOffset(frames), int16_t(int(random.below(300)) - 80),
                                        float(wildValue()), int16_t(random.below(20)))
                    : EventList::noteOff(wildOffset(frames), int16_t(int(random.below(300)) - 80));
            event.busIndex = random.below(8) == 0 ? 1 : 0;
            if (random.below(10) == 0)
                event.type = uint16_t(random.below(9));
            events.addEvent(event);
        }
        ParamChanges changes, reported;
        for (uint32_t n = random.below(crowded ? 600 : 12); n > 0; --n)
            changes.add(wildId(), wildOffset(frames), wildValue());
        tresult answer = kResultOk;
        if (random.below(20) == 0) {
            // A block without buffers, or with a channel missing.
            ProcessData data{};
            data.symbolicSampleSize = kSample32;
            data.numSamples = frames;
            data.numInputs = 1;
            data.numOutputs = 1;
            AudioBusBuffers bus{};
            bus.numChannels = int32_t(random.below(3));
            float* channels[2] = {buffers.inputs[0], nullptr};
            bus.channelBuffers32 = random.below(2) ? channels : nullptr;
            data.inputs = &bus;
            data.outputs = &bus;
            data.inputParameterChanges = &changes;
            data.outputParameterChanges = random.below(2) ? &reported : nullptr;
            data.inputEvents = &events;
            answer = slot.plugin->processor()->process(data);
        } else {
            const double tempo = random.below(10) == 0 ? wildValue() * 1000 : 120.0;
            answer = processBlock(*slot.plugin, buffers, &events, &changes, tempo,
                                  random.below(2) ? &reported : nullptr);
        }
        // What the plug-in reports is one point per parameter it has, each a normalised value.
        for (int32_t q = 0; q < reported.getParameterCount(); ++q) {
            IParamValueQueue* queue = reported.getParameterData(q);
            int32_t offset = 0;
            ParamValue value = 0.0;
            if (queue->getParameterId() > kProgramParameter || queue->getPointCount() != 1 ||
                queue->getPoint(0, offset, value) != kResultOk || !(value >= 0.0 && value <= 1.0))
                return fail(call, "reported a change of parameter " +
                                      std::to_string(queue->getParameterId()) + " out of range");
        }
        if (answer != kResultOk)
            return fail(call, "process answered " + std::to_string(answer));
        for (int c = 0; c < 2; ++c)
            if (!rig::allFinite(buffers.out[std::size_t(c)]))
                return fail(call, "a sample is not finite");
        return true;
    }

    bool step(long call) {
        Slot& slot = slots[random.below(kInstances)];
        if (!slot.plugin) {
            std::string error;
            slot = {};
            slot.plugin = Vst3Plugin::create(module, &error);
            if (!slot.plugin)
                return fail(call, "no instance: " + error);
            return true;
        }
        IEditController* controller = slot.plugin->controller();
        switch (random.below(16)) {
        case 0:
            if (random.below(8) == 0)
                slot = {};
            return true;
        case 1: {
            const double rates[] = {8000, 44100, 96000, 192000, 0, -1, 1e12, wildValue()};
            ProcessSetup setup{int32_t(random.below(3)), int32_t(random.below(3)),
                               int32_t(random.below(kMaxBlock + 1)) - 2, rates[random.below(8)]};
            if (slot.plugin->processor()->setupProcessing(setup) == kResultOk)
                slot.maxBlock = setup.maxSamplesPerBlock;
            return true;
        }
        case 2:
            slot.plugin->component()->setActive(TBool(random.below(2)));
            slot.plugin->processor()->setProcessing(TBool(random.below(2)));
            return true;
        case 3:
        case 4:
        case 5:
            return process(slot, call);
        case 6:
            controller->setParamNormalized(wildId(), wildValue());
            return true;
        case 7: {
            String128 text{};
            controller->getParamStringByValue(wildId(), wildValue(), text);
            ParameterInfo info{};
            controller->getParameterInfo(int32_t(random.below(20)) - 3, info);
            controller->normalizedParamToPlain(wildId(), wildValue());
            controller->plainParamToNormalized(wildId(), wildValue() * 300);
            char16 typed[] = u"1e400";
            ParamValue parsed = 0;
            controller->getParamValueByString(wildId(), typed, parsed);
            return true;
        }
        case 8: {
            std::vector<uint8_t> state = slot.plugin->componentState();
            if (!readState(state))
                return fail(call, "a state of " + std::to_string(state.size()) +
                                      " bytes that is not in Kestra's layout");
            slot.savedState = state;
            return true;
        }
        case 9: {
            // A garbage state: the saved one cut, lengthened or with bytes changed.
            std::vector<uint8_t> state = slot.savedState;
            if (state.empty() || random.below(4) == 0)
                state.assign(random.below(64), uint8_t(random.below(256)));
            else if (random.below(2))
                state.resize(random.below(uint32_t(state.size()) * 2));
            else
                state[random.below(
                    uint32_t(std::min(state.size(), kStateHeader + kEntryHeader)))] ^=
                    uint8_t(1 + random.below(255));
            const std::vector<uint8_t> before = slot.plugin->componentState();
            if (slot.plugin->setComponentState(state) == kResultOk) {
                // What it took, it saves in its own layout and takes back unchanged.
                const std::vector<uint8_t> now = slot.plugin->componentState();
                if (!readState(now) || slot.plugin->setComponentState(now) != kResultOk ||
                    slot.plugin->componentState() != now)
                    return fail(call, "took a state of " + std::to_string(state.size()) +
                                          " bytes it does not save and take back");
            } else if (slot.plugin->componentState() != before) {
                return fail(call, "a refused state changed the instance");
            }
            return true;
        }
        case 10:
            if (!slot.savedState.empty() &&
                slot.plugin->setComponentState(slot.savedState) != kResultOk)
                return fail(call, "refused its own state");
            return true;
        case 11: {
            IUnitInfo* units = slot.plugin->query<IUnitInfo>();
            String128 name{};
            units->getProgramName(int32_t(random.below(4)) - 1, int32_t(random.below(300)) - 50,
                                  name);
            units->release();
            return true;
        }
        case 12: {
            IMidiMapping* mapping = slot.plugin->query<IMidiMapping>();
            ParamID id = 0;
            mapping->getMidiControllerAssignment(int32_t(random.below(3)) - 1,
                                                 int16_t(int(random.below(40)) - 8),
                                                 int16_t(int(random.below(400)) - 100), id);
            mapping->release();
            return true;
        }
        case 13: {
            BusInfo bus{};
            slot.plugin->component()->getBusInfo(int32_t(random.below(4)) - 1,
                                                 int32_t(random.below(4)) - 1,
                                                 int32_t(random.below(4)) - 1, bus);
            SpeakerArrangement arrangement = random.next();
            slot.plugin->processor()->setBusArrangements(&arrangement, int32_t(random.below(3)),
                                                         &arrangement, int32_t(random.below(3)));
            return true;
        }
        case 14: {
            IPlugView* view = controller->createView(random.below(4) ? "editor" : "other");
            if (view) {
                PlugFrame frame;
                view->setFrame(&frame);
                if (view->attached(reinterpret_cast<void*>(uintptr_t{0x77}),
                                   random.below(4) ? "X11EmbedWindowID" : "HWND") == kResultOk) {
                    frame.fireTimers();
                    controller->setParamNormalized(wildId(), wildValue());
                    frame.fireTimers();
                    view->removed();
                }
                view->release();
            }
            return true;
        }
        default: {
            TUID iid;
            for (char& byte : iid)
                byte = static_cast<char>(random.below(256));
            void* object = nullptr;
            if (slot.plugin->component()->queryInterface(iid, &object) == kResultOk)
                return fail(call, "answered for a random interface id");
            return true;
        }
        }
    }

    const Vst3Module& module;
    Random random;
    Slot slots[kInstances];
};

} // namespace

int main(int argc, char** argv) {
    HostileOptions options;
    if (!readHostileOptions(argc, argv, "VST 3 hostile host", options))
        return 2;
    const long calls = options.calls;
    const uint64_t seed = options.seed;
    Modules modules;
    if (!modules.module()) {
        std::fprintf(stderr, "VST 3 hostile host: %s\n", modules.error().c_str());
        return 1;
    }
    HostileRun run(*modules.module(), seed);
    const long survived = run.run(calls);
    if (survived < 0)
        return 1;
    std::printf("VST 3 hostile host: survived %ld calls\n", survived);
    return 0;
}
