// SPDX-License-Identifier: MIT
// kestra_lv2_hostile_host: drives Kestra.lv2 through lilv with a seeded random sequence of the
// calls LV2 hosts get wrong: instances with and without an announced largest block, runs longer
// than announced and of no frames, activation and deactivation in any order, control ports at
// any value (NaN, infinities, huge, negative, between steps), event sequences of any shape (MIDI
// of any length and status, transport objects with any tempo and number type, unknown atoms,
// frames out of order and past the run), and state properties cut, lengthened, bit-flipped or of
// another type.
//
//   kestra_lv2_hostile_host [--calls N] [--seed S]
//
// It prints its seed first, so a failing run is replayed exactly. Checks after every run: each
// output sample is finite; after every refused restore the state is the one before; at the end
// the state taken at the start still restores and saves back byte for byte. Exit status 0 on
// success, 1 on a failed check.
#include "host/Lv2Host.h"
#include "plugin/Descriptor.h"
#include "tests/conformance/HostileOptions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr const char* kUri = kPluginDescriptor.lv2Uri;
constexpr char kStateKey[] = "https://qnfs.com/plugins/kestra#state";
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
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    uint64_t state;
};

class HostileLv2Host {
public:
    HostileLv2Host(const Lv2World& world, uint64_t seed) : world(world), random(seed) {}

    bool run(long calls) {
        if (!renew())
            return fail("no instance");
        const std::vector<std::byte> initial = chunk();
        for (long call = 0; call < calls; ++call) {
            if (!step())
                return fail("call " + std::to_string(call));
        }
        if (!renew())
            return fail("no instance at the end");
        if (restore(initial) != lv2::StateStatus::Success || chunk() != initial)
            return fail("the first state does not restore byte for byte");
        return true;
    }

private:
    bool fail(const std::string& what) {
        std::printf("FAIL: %s (%s)\n", what.c_str(), failure.c_str());
        return false;
    }

    bool renew() {
        const int32_t maxBlock = random.chance(30) ? 0 : int32_t(1 + random.below(kMaxFrames));
        instance = Lv2Instance::create(world, kUri, 8000.0 + random.below(184001), maxBlock);
        if (!instance)
            return false;
        if (random.chance(90))
            instance->activate();
        return true;
    }

    std::vector<std::byte> chunk() {
        std::vector<Lv2Instance::Property> properties;
        if (instance->save(&properties) != lv2::StateStatus::Success || properties.size() != 1)
            return {};
        return properties[0].value;
    }
    lv2::StateStatus restore(const std::vector<std::byte>& bytes, const char* type = nullptr) {
        Lv2UridMap& urids = instance->urids();
        return instance->restore(
            {{urids.map(kStateKey), urids.map(type ? type : lv2::uri::kAtomChunk), 0, bytes}});
    }

    float controlValue() {
        switch (random.below(8)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return random.chance(50) ? std::numeric_limits<float>::infinity()
                                     : -std::numeric_limits<float>::infinity();
        case 2:
            return float(int32_t(random.next())) * 1000.0f;
        case 3:
            return -float(random.below(5));
        case 4:
            return float(random.below(4)) + float(random.below(1000)) / 1000.0f;
        default:
            return float(random.below(1001)) / 1000.0f;
        }
    }

    void addEvents(uint32_t frames) {
        Lv2UridMap& urids = instance->urids();
        const uint32_t count = random.below(random.chance(10) ? 600 : 12);
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t frame = random.chance(10) ? int64_t(random.next() % 20000) - 5000
                                                    : int64_t(random.below(frames + 1));
            switch (random.below(4)) {
            case 0: {
                const uint8_t statuses[] = {0x90, 0x80, 0xB0, 0xE0, 0xF0, 0xFF, 0x00, 0x9F};
                uint8_t bytes[8];
                for (uint8_t& byte : bytes)
                    byte = uint8_t(random.next());
                bytes[0] = statuses[random.below(8)];
                if (random.chance(50))
                    bytes[2] = uint8_t(random.below(2) * 100); // note-offs as velocity 0
                instance->event(frame, urids.map(lv2::uri::kMidiEvent), bytes,
                                random.below(sizeof bytes + 1));
                break;
            }
            case 1: {
                const float tempos[] = {120.0f,
                                        0.0f,
                                        -1.0f,
                                        1e-30f,
                                        1e30f,
                                        33.3f,
                                        std::numeric_limits<float>::quiet_NaN()};
                instance->tempo(frame, tempos[random.below(7)]);
                break;
            }
            case 2: {
                // A transport object cut short or with a property of any type and size.
                std::vector<uint8_t> body(random.below(48));
                for (uint8_t& byte : body)
                    byte = uint8_t(random.next());
                if (body.size() >= 16) {
                    const lv2::Urid position = urids.map(lv2::uri::kTimePosition);
                    const lv2::Urid bpm = urids.map(lv2::uri::kTimeBeatsPerMinute);
                    std::memcpy(body.data() + 4, &position, 4);
                    std::memcpy(body.data() + 8, &bpm, 4);
                }
                instance->event(frame, urids.map(lv2::uri::kAtomObject), body.data(),
                                uint32_t(body.size()));
                break;
            }
            default: {
                const uint8_t junk[4] = {1, 2, 3, 4};
                instance->event(frame, lv2::Urid(1 + random.below(40)), junk, random.below(5));
                break;
            }
            }
        }
    }

    bool runBlock() {
        const uint32_t frames = random.chance(5) ? 0 : 1 + random.below(kMaxFrames);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(frames);
            out[c].assign(frames, 0.0f);
            for (float& sample : in[c])
                sample = float(int32_t(random.next() >> 40) - (1 << 23)) / float(1 << 23);
        }
        for (int32_t index = 0; index < 10; ++index)
            if (random.chance(20))
                instance->control(index) = controlValue();
        addEvents(frames);
        const float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        instance->run(inputs, outputs, frames);
        for (const auto& channel : out)
            for (float sample : channel)
                if (!std::isfinite(sample)) {
                    failure = "an output sample is not finite";
                    return false;
                }
        return true;
    }

    bool hostileRestore() {
        const std::vector<std::byte> before = chunk();
        std::vector<std::byte> bytes = before;
        switch (random.below(4)) {
        case 0:
            bytes.resize(random.below(uint32_t(bytes.size()) + 1));
            break;
        case 1:
            bytes.resize(bytes.size() + 1 + random.below(64), std::byte{0x5A});
            break;
        case 2:
            if (!bytes.empty())
                bytes[random.below(uint32_t(bytes.size()))] ^= std::byte(1u << random.below(8));
            break;
        default:
            break;
        }
        const bool otherType = random.chance(10);
        const lv2::StateStatus status =
            restore(bytes, otherType ? "http://lv2plug.in/ns/ext/atom#String" : nullptr);
        if (status != lv2::StateStatus::Success && chunk() != before) {
            failure = "a refused restore changed the state";
            return false;
        }
        if (status == lv2::StateStatus::Success && otherType) {
            failure = "a property of another type was taken";
            return false;
        }
        return true;
    }

    bool step() {
        switch (random.below(20)) {
        case 0:
            return renew();
        case 1:
            instance->deactivate();
            if (random.chance(80))
                instance->activate();
            return true;
        case 2:
            return hostileRestore();
        case 3:
            if (!chunk().empty())
                return true;
            failure = "no state saved";
            return false;
        default:
            return runBlock();
        }
    }

    const Lv2World& world;
    Random random;
    std::unique_ptr<Lv2Instance> instance;
    std::vector<float> in[2], out[2];
    std::string failure;
};

} // namespace

int main(int argc, char** argv) {
    HostileOptions options;
    if (!readHostileOptions(argc, argv, "kestra_lv2_hostile_host", options))
        return 2;
    const Lv2World world(KESTRA_LV2_BUNDLE);
    HostileLv2Host host(world, options.seed);
    const bool passed = host.run(options.calls);
    std::printf("%s\n", passed ? "passed" : "failed");
    return passed ? 0 : 1;
}
