// SPDX-License-Identifier: MIT
// kestra_clap_hostile_host: drives Kestra.clap with a seeded random sequence of the calls CLAP
// hosts get wrong: activation with odd rates and sizes, processing out of order and with more
// frames than announced, event lists of any shape (unknown spaces and types, sizes too small,
// times past the block, keys, channels and ports out of range, NaN velocities), parameter values
// outside their range, infinite and NaN, unknown parameter ids, state streams cut, lengthened,
// bit-flipped or failing, text buffers of any capacity, editor calls in any order.
//
//   kestra_clap_hostile_host [--calls N] [--seed S]
//
// It prints its seed first, so a failing run is replayed exactly. Checks after every call: each
// output sample is finite, each parameter value lies in its announced range, each text is
// terminated inside its buffer; at the end the state taken at the start still loads and saves
// back byte for byte. Exit status 0 on success, 1 on a failed check.
#include "host/ClapHost.h"
#include "tests/conformance/HostileOptions.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kPluginId = "com.qnfs.kestra";
constexpr uint32_t kMaxFrames = 8192;

class Random {
public:
    explicit Random(uint64_t seed) : state(seed ? seed : 0x2545F4914F6CDD1Dull) {}
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    template <class T, std::size_t N> T pick(const T (&values)[N]) { return values[below(N)]; }

private:
    uint64_t state;
};

const double kRates[] = {1.0,
                         8000.0,
                         22050.0,
                         44100.0,
                         48000.0,
                         96000.0,
                         192000.0,
                         768000.0,
                         0.0,
                         -48000.0,
                         std::numeric_limits<double>::quiet_NaN(),
                         1e12};
const double kValues[] = {-1.0,
                          0.0,
                          0.5,
                          1.0,
                          1.9,
                          2.0,
                          3.0,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::denorm_min(),
                          1.0 / 128.0};
const double kTempos[] = {0.0,  -120.0, 1e9,   1e-9,
                          20.0, 120.0,  300.0, std::numeric_limits<double>::quiet_NaN()};
const char* const kTexts[] = {"",      "On",  "off", "Pitched",  "High-pass", "0.5",
                              "1e400", "nan", "-3",  "  0.25  ", "Beats!",    "2"};

class HostileRun {
public:
    HostileRun(const ClapModule& module, uint64_t seed) : module(module), random(seed) {}

    long run(long calls) {
        std::string error;
        instance = ClapInstance::create(module, host, kPluginId, &error);
        if (!instance)
            return fail("no instance: " + error);
        std::vector<uint8_t> before;
        if (!instance->saveState(&before))
            return fail("no state to start with");
        saved = before;
        for (long call = 0; call < calls; ++call) {
            if (!step())
                return fail("call " + std::to_string(call) + ": " + failure);
        }
        if (instance->processing())
            instance->stopProcessing();
        if (instance->active())
            instance->deactivate();
        if (open)
            instance->gui->destroy(instance->plugin());
        std::vector<uint8_t> after;
        if (!instance->loadState(before) || !instance->saveState(&after) || after != before)
            return fail("the first state does not travel back unchanged");
        return calls;
    }

private:
    long fail(const std::string& why) {
        std::fprintf(stderr, "hostile host: %s\n", why.c_str());
        return -1;
    }

    bool step() {
        const clap::Plugin* p = instance->plugin();
        switch (random.below(12)) {
        case 0:
            if (instance->processing())
                instance->stopProcessing();
            if (instance->active())
                instance->deactivate();
            maxFrames = random.below(kMaxFrames) + (random.below(8) == 0 ? 0 : 1);
            instance->activate(random.pick(kRates), random.below(4), maxFrames);
            break;
        case 1:
            if (instance->processing())
                instance->stopProcessing();
            else
                instance->startProcessing();
            break;
        case 2:
        case 3:
        case 4:
            return processBlock();
        case 5:
            if (!instance->processing()) {
                fillEvents();
                instance->flush(events);
                instance->output().clear();
            }
            break;
        case 6:
            return queryParameters();
        case 7:
            return stateRound();
        case 8:
            editorCall();
            break;
        case 9:
            instance->reset();
            break;
        case 10: {
            clap::AudioPortInfo audio{};
            clap::NotePortInfo notes{};
            const uint32_t index = random.below(3);
            const bool input = random.below(2) == 0;
            instance->audioPorts->get(p, index, input, &audio);
            instance->notePorts->get(p, index, input, &notes);
            if (index == 0 && audio.name[sizeof audio.name - 1] != 0)
                return check(false, "port name not terminated");
            break;
        }
        default:
            host.fireTimers(p);
            break;
        }
        return check(true, "");
    }

    bool check(bool ok, const char* why) {
        if (!ok)
            failure = why;
        return ok;
    }

    void fillEvents() {
        events.clear();
        const uint32_t count = random.below(4) == 0 ? random.below(400) : random.below(6);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t time = random.below(kMaxFrames + 100);
            switch (random.below(5)) {
            case 0:
                events.note(time, uint16_t(random.below(4)), int16_t(int(random.below(300)) - 100),
                            random.pick(kValues), int16_t(int(random.below(40)) - 10),
                            int32_t(random.below(5)) - 1);
                break;
            case 1:
                events.midi(time, uint8_t(random.below(256)), uint8_t(random.below(256)),
                            uint8_t(random.below(256)));
                break;
            case 2:
            case 3:
                events.param(time, random.below(14), random.pick(kValues),
                             random.below(2) ? nullptr : &events);
                break;
            default: {
                ClapEvent event{};
                event.header = {random.below(200), time, uint16_t(random.below(3)),
                                uint16_t(random.below(16)), random.below(4)};
                events.add(event);
                break;
            }
            }
        }
    }

    bool processBlock() {
        fillEvents();
        uint32_t frames = random.below(maxFrames + 1);
        if (random.below(10) == 0)
            frames = random.below(kMaxFrames * 2);
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = float(int(random.below(2001)) - 1000) / 1000.0f;
            right[i] = -left[i];
        }
        outLeft.assign(frames, 7.0f);
        outRight.assign(frames, 7.0f);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        const bool inPlace = random.below(3) == 0;
        clap::TransportEvent transport = ClapInstance::transportAt(random.pick(kTempos));
        if (random.below(3) == 0)
            transport.flags = uint32_t(random.next());
        const int32_t status = instance->process(inputs, inPlace ? inputs : outputs, frames, events,
                                                 random.below(4) ? &transport : nullptr);
        instance->output().clear();
        if (status == clap::kProcessError)
            return check(!instance->active(), "an active instance failed a block");
        const std::vector<float>& l = inPlace ? left : outLeft;
        const std::vector<float>& r = inPlace ? right : outRight;
        for (uint32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                return check(false, "an output sample is not finite");
        }
        return check(true, "");
    }

    bool queryParameters() {
        const clap::Plugin* p = instance->plugin();
        const clap::PluginParams& params = *instance->params;
        for (uint32_t id = 0; id < 12; ++id) {
            clap::ParamInfo info{};
            const bool known = params.info(p, id, &info);
            double v = -5.0;
            if (params.value(p, id, &v) != known)
                return check(false, "info and value disagree on an id");
            if (known && !(v >= info.minValue && v <= info.maxValue))
                return check(false, "a value outside its announced range");
            if (known && info.name[sizeof info.name - 1] != 0)
                return check(false, "a parameter name not terminated");
            char text[64];
            std::memset(text, 'x', sizeof text);
            const uint32_t capacity = random.below(sizeof text + 1);
            if (params.valueToText(p, id, random.pick(kValues), text, capacity) &&
                std::memchr(text, 0, capacity) == nullptr)
                return check(false, "a text not terminated inside its buffer");
            double parsed = 0.0;
            if (params.textToValue(p, id, random.pick(kTexts), &parsed) && known &&
                !(parsed >= info.minValue && parsed <= info.maxValue))
                return check(false, "a parsed value outside the range");
        }
        return check(true, "");
    }

    bool stateRound() {
        std::vector<uint8_t> bytes;
        if (!instance->saveState(&bytes, 1 + random.below(70000)))
            return check(false, "state not saved");
        saved = bytes;
        switch (random.below(4)) {
        case 0:
            bytes.resize(random.below(uint32_t(bytes.size()) + 10));
            break;
        case 1:
            for (int k = 0; k < 20; ++k)
                bytes[random.below(uint32_t(bytes.size()))] = uint8_t(random.next());
            break;
        case 2:
            bytes.insert(bytes.end(), random.below(9) + 1, 0);
            break;
        default:
            break;
        }
        const bool loaded =
            instance->loadState(bytes, 1 + random.below(100000),
                                random.below(4) == 0 ? random.below(400000) : SIZE_MAX);
        std::vector<uint8_t> now;
        instance->saveState(&now);
        if (!loaded && now != saved)
            return check(false, "a refused state changed the instance");
        return check(true, "");
    }

    void editorCall() {
        const clap::Plugin* p = instance->plugin();
        const clap::PluginGui& gui = *instance->gui;
        clap::Window window{};
#ifdef _WIN32
        window.api = random.below(4) ? "win32" : "x11";
#else
        window.api = random.below(4) ? "x11" : "win32";
#endif
        window.pointer = reinterpret_cast<void*>(uintptr_t(random.below(3)));
        switch (random.below(6)) {
        case 0:
            gui.create(p, window.api, random.below(4) == 0);
            break;
        case 1:
            open = gui.setParent(p, &window) || open;
            break;
        case 2:
            gui.show(p);
            break;
        case 3:
            gui.hide(p);
            break;
        case 4: {
            uint32_t w = 0, h = 0;
            gui.size(p, &w, &h);
            gui.setSize(p, w, h);
            break;
        }
        default:
            gui.destroy(p);
            open = false;
            break;
        }
    }

    const ClapModule& module;
    Random random;
    ClapHost host;
    std::unique_ptr<ClapInstance> instance;
    ClapEventList events;
    std::vector<float> left, right, outLeft, outRight;
    std::vector<uint8_t> saved;
    uint32_t maxFrames = 512;
    bool open = false;
    std::string failure;
};

} // namespace

int main(int argc, char** argv) {
    HostileOptions options;
    if (!readHostileOptions(argc, argv, "clap hostile host", options))
        return 2;
    const long calls = options.calls;
    const uint64_t seed = options.seed;
    std::string error;
    auto module = ClapModule::load(KESTRA_CLAP_PATH, &error);
    if (!module) {
        std::fprintf(stderr, "clap hostile host: %s\n", error.c_str());
        return 1;
    }
    HostileRun run(*module, seed);
    const long survived = run.run(calls);
    if (survived < 0)
        return 1;
    std::printf("clap hostile host: survived %ld calls\n", survived);
    return 0;
}
