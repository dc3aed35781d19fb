// SPDX-License-Identifier: MIT
// kestra_hostile_host: drives the built plug-in with a seeded random sequence of the calls real
// hosts get wrong: out-of-range indices, null pointers, chunks of the wrong size or of random
// bytes, blocks of any size up to 16384 (primes, and more than announced), sample rates from 0 to
// 768 kHz, tempos of 0, below 0, NaN and 1e9, parameter values outside 0..1, infinite, NaN and
// subnormal, audio with NaN and infinity bursts, MIDI lists of any shape.
//
//   kestra_hostile_host [--calls N] [--seed S]
//
// It prints its seed first, so a failing run is replayed exactly. Checks: for the first 90 % of
// the calls the input is finite and so must every output sample be; the last 10 % add NaN and
// infinity bursts; then the instance must recover (finite output once the bursts have left the
// capture rings), and its state must still travel byte for byte: the bank chunk taken before the
// run goes back in unchanged, and the final chunks survive a fresh instance. Exit status 0 on
// success, 1 on a failed check; a crash is a crash (run it under the sanitizers).
#include "tests/conformance/HostileOptions.h"
#include "tests/conformance/PluginRig.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The parts written one after another, as a failure report reads.
template <class... Parts> std::string joined(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

using rig::Random;
using rig::StereoBuffers;

constexpr int32_t kAnnouncedBlock = 512;
constexpr int32_t kMaxBlock = 16384;
constexpr std::size_t kScratchBytes = (std::size_t{1} << 20) + 4096;

const int32_t kChunkSizes[] = {0, 1, 3075, 3076, 3077, 393727, 393728, 393729, 1 << 20};
const int32_t kPrimeBlocks[] = {1, 2, 3, 7, 31, 127, 257, 509, 1021, 4093, 8191, 16381};
const float kSampleRates[] = {0.0f,     1.0f,     8000.0f,   22050.0f,  44100.0f,  48000.0f,
                              88200.0f, 96000.0f, 192000.0f, 384000.0f, 768000.0f, -44100.0f};
const double kTempos[] = {0.0,  -120.0, std::numeric_limits<double>::quiet_NaN(),
                          1e9,  1e-9,   std::numeric_limits<double>::infinity(),
                          20.0, 120.0,  300.0,
                          999.0};
const float kParameterValues[] = {-1.0f,
                                  2.0f,
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::denorm_min(),
                                  -std::numeric_limits<float>::denorm_min(),
                                  0.0f,
                                  1.0f,
                                  1.0f / 128.0f,
                                  2.0f / 128.0f,
                                  1e30f};

class HostileRun {
public:
    HostileRun(const PluginLibrary& library, uint64_t seed)
        : library(library), random(seed), scratch(kScratchBytes) {}

    // Answers the number of calls made, or -1 after a failed check (already reported).
    long run(long calls) {
        host = rig::startedHost(library, 44100.0f, kAnnouncedBlock);
        if (!host)
            return fail("the plug-in refused to open");
        const std::vector<uint8_t> before = host->getChunk(false);
        const long finitePhase = calls - calls / 10;
        for (long call = 0; call < calls; ++call) {
            bursts = call >= finitePhase;
            if (!step())
                return fail(joined("call ", call, ": ", failure));
        }
        host->dispatch(effEditClose);
        if (!recovers())
            return fail("after the run: " + failure);
        if (!stateTravels(before))
            return fail("after the run: " + failure);
        host->close();
        return calls;
    }

private:
    static constexpr float kMenuValueStep = 1.0f / 128.0f;

    long fail(const std::string& what) {
        std::fprintf(stderr, "hostile host: %s\n", what.c_str());
        return -1;
    }

    bool step() {
        switch (random.below(16)) {
        case 0:
        case 1:
        case 2:
            return dispatchAnything();
        case 3:
            return setChunk();
        case 4:
            getChunk();
            return true;
        case 5:
        case 6:
        case 7:
        case 8:
            return process();
        case 9:
        case 10:
            sendEvents();
            return true;
        case 11:
        case 12:
            setParameter();
            return true;
        case 13:
            changeTime();
            return true;
        case 14:
            changeHostAnswers();
            return true;
        default:
            return editor();
        }
    }

    int32_t anyIndex() {
        const int32_t choices[] = {
            -1, 0, 1, 9, 10, 127, 128, 249, 250, 1 << 30, std::numeric_limits<int32_t>::min()};
        return random.below(3) == 0 ? static_cast<int32_t>(random.below(256)) - 16
                                    : choices[random.below(std::size(choices))];
    }

    // Scratch memory a host may point at: random bytes with a terminator every so often, so a
    // text read from it ends, and always at its end.
    void* scratchPointer() {
        for (int i = 0; i < 64; ++i)
            scratch[random.below(4096)] = static_cast<uint8_t>(random.next());
        scratch[random.below(64)] = 0;
        scratch.back() = 0;
        return scratch.data();
    }

    // Any dispatcher opcode, with an index, value and pointer a confused host might pass. The
    // opcodes whose pointer must be a well-formed record are left to their own steps; closing
    // ends the instance, so it is never sent here.
    bool dispatchAnything() {
        int32_t opcode = static_cast<int32_t>(random.below(80)) - 4;
        if (opcode == effClose || opcode == effProcessEvents || opcode == effSetChunk)
            opcode = effGetVendorVersion;
        const intptr_t values[] = {0,
                                   1,
                                   -1,
                                   64,
                                   4096,
                                   std::numeric_limits<int32_t>::max(),
                                   static_cast<intptr_t>(random.next())};
        const intptr_t value = values[random.below(std::size(values))];
        void* ptr = random.below(3) == 0 ? nullptr : scratchPointer();
        const float opt = kSampleRates[random.below(std::size(kSampleRates))];
        host->dispatch(opcode, anyIndex(), value, ptr, opt);
        if (opcode == effSetSampleRate)
            lastSampleRate = opt;
        return true;
    }

    bool setChunk() {
        const int32_t size = kChunkSizes[random.below(std::size(kChunkSizes))];
        const bool program = random.below(2) == 0;
        const bool wellFormed = size == (program ? rig::kProgramChunkBytes : rig::kBankChunkBytes);
        std::vector<uint8_t> chunk(static_cast<std::size_t>(size));
        for (auto& byte : chunk)
            byte = static_cast<uint8_t>(random.next());
        const intptr_t answer =
            host->dispatch(effSetChunk, program ? 1 : 0, size, size == 0 ? nullptr : chunk.data());
        if (answer != (wellFormed ? 1 : 0)) {
            failure = joined("setChunk of ", size, " bytes answered ", answer);
            return false;
        }
        return true;
    }

    void getChunk() {
        void* data = nullptr;
        host->dispatch(effGetChunk, static_cast<int32_t>(random.below(3)), 0,
                       random.below(8) == 0 ? nullptr : &data);
    }

    int32_t anyBlockSize() {
        switch (random.below(4)) {
        case 0:
            return kPrimeBlocks[random.below(std::size(kPrimeBlocks))];
        case 1:
            return static_cast<int32_t>(host->blockSizeAnswer) + 1;
        case 2:
            return 1 + static_cast<int32_t>(random.below(kMaxBlock));
        default:
            return 1 + static_cast<int32_t>(random.below(kAnnouncedBlock));
        }
    }

    bool process() {
        const int32_t frames = std::clamp(anyBlockSize(), 1, kMaxBlock);
        block.resize(frames);
        block.fillNoise(random);
        if (bursts && random.below(3) == 0) {
            const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
            const int32_t start = static_cast<int32_t>(random.below(static_cast<uint32_t>(frames)));
            const int32_t length =
                std::min(frames - start, 1 + static_cast<int32_t>(random.below(64)));
            for (int c = 0; c < 2; ++c)
                for (int32_t i = start; i < start + length; ++i)
                    block.in[c][static_cast<std::size_t>(i)] = bad[random.below(3)];
        }
        const bool replacing = random.below(8) != 0;
        if (replacing)
            host->processReplacing(block.inputs, block.outputs, frames);
        else
            host->process(block.inputs, block.outputs, frames);
        if (bursts)
            return true;
        for (const auto& channel : block.out) {
            const auto bad = std::find_if(channel.begin(), channel.end(),
                                          [](float s) { return !std::isfinite(s); });
            if (bad != channel.end()) {
                failure = joined("non-finite output from finite input at sample ",
                                 bad - channel.begin(), " of a block of ", frames, describe());
                return false;
            }
        }
        return true;
    }

    // What a failure report needs to be understood: the host's answers and the parameters.
    std::string describe() {
        std::string text = joined("; host block size ", host->blockSizeAnswer, ", sample rate ",
                                  lastSampleRate, ", tempo ", host->timeInfo.tempo,
                                  host->answerTime ? "" : " (no time info)", ", parameters");
        for (int32_t i = 0; i < rig::kParameters; ++i)
            text += joined(" ", host->getParameter(i));
        return text;
    }

    void sendEvents() {
        const auto count = random.below(4) == 0 ? random.below(200) : random.below(8);
        events.resize(count);
        // A VstEvents list as a host lays it out: the header, then one pointer per event.
        std::vector<void*> list(2 + count);
        reinterpret_cast<VstEvents*>(list.data())->numEvents = static_cast<int32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            VstMidiEvent& event = events[i];
            event = PluginHost::midiEvent(
                static_cast<int32_t>(random.below(20000)) - 8, static_cast<uint8_t>(random.next()),
                static_cast<uint8_t>(random.next()), static_cast<uint8_t>(random.next()));
            const auto shape = random.below(16);
            if (shape == 0)
                event.type = static_cast<int32_t>(random.below(8));
            if (shape == 1)
                event.byteSize = static_cast<int32_t>(random.next());
            if (shape == 2)
                event.deltaFrames = static_cast<int32_t>(random.next());
            list[2 + i] = shape == 3 ? nullptr : &event;
        }
        host->dispatch(effProcessEvents, 0, 0, list.data());
    }

    void setParameter() {
        const float value = random.below(2) == 0
                                ? kParameterValues[random.below(std::size(kParameterValues))]
                                : random.unit();
        const int32_t index =
            random.below(4) == 0 ? anyIndex() : static_cast<int32_t>(random.below(10));
        host->setParameter(index, value);
        host->getParameter(anyIndex());
    }

    void changeTime() {
        host->answerTime = random.below(8) != 0;
        host->setTempo(kTempos[random.below(std::size(kTempos))]);
        if (random.below(4) == 0)
            host->timeInfo.flags = static_cast<int32_t>(random.next());
    }

    void changeHostAnswers() {
        const intptr_t blocks[] = {0, -1, 1, 64, kAnnouncedBlock, 4096, kMaxBlock, 1 << 30};
        host->blockSizeAnswer = blocks[random.below(std::size(blocks))];
        const float rate = kSampleRates[random.below(std::size(kSampleRates))];
        host->sampleRateAnswer = static_cast<intptr_t>(rate);
        if (random.below(2) == 0) {
            host->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
            lastSampleRate = rate;
        }
        if (random.below(2) == 0)
            host->dispatch(effSetBlockSize, 0, blocks[random.below(std::size(blocks))]);
        if (random.below(4) == 0)
            host->dispatch(effMainsChanged, 0, random.below(2));
    }

    bool editor() {
        const int32_t opcodes[] = {effEditOpen, effEditClose, effEditIdle, effEditGetRect};
        const int32_t opcode = opcodes[random.below(std::size(opcodes))];
        ERect* rect = nullptr;
        void* ptr = opcode == effEditGetRect ? static_cast<void*>(&rect) : nullptr;
        host->dispatch(opcode, 0, 0, random.below(8) == 0 ? nullptr : ptr);
        return true;
    }

    // Back to sane settings, the rings refilled with finite noise and the repeats played once
    // more: nothing left of the bursts may reach the output.
    bool recovers() {
        host->answerTime = true;
        host->setTempo(120.0);
        host->blockSizeAnswer = kAnnouncedBlock;
        host->sampleRateAnswer = 44100;
        host->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host->dispatch(effSetBlockSize, 0, kAnnouncedBlock);
        for (int32_t i = 0; i < rig::kParameters; ++i)
            host->setParameter(i, 0.0f);
        rig::sendMidi(*host, 0, 0xB0, 123, 0);
        block.resize(kAnnouncedBlock);
        auto play = [&](int32_t samples) {
            for (int32_t played = 0; played < samples; played += kAnnouncedBlock) {
                block.fillNoise(random);
                host->processReplacing(block.inputs, block.outputs, kAnnouncedBlock);
                if (!rig::allFinite(block.out[0]) || !rig::allFinite(block.out[1]))
                    return false;
            }
            return true;
        };
        // The queue may still hold events far ahead; they have passed after this much audio.
        play(2 * rig::kCaptureSamples);
        rig::sendMidi(*host, 0, 0xB0, 123, 0);
        play(2 * rig::kCaptureSamples);
        bool finite = true;
        rig::sendMidi(*host, 10, 0x90, 50, 100);
        finite &= play(44100);
        rig::sendMidi(*host, 10, 0x80, 50, 0);
        host->setParameter(7, kMenuValueStep);
        host->setParameter(9, 1.0f);
        host->setParameter(5, 1.0f);
        finite &= play(44100);
        host->setParameter(5, 0.0f);
        finite &= play(4096);
        if (!finite)
            failure = "non-finite output after the bursts had left the capture rings";
        return finite;
    }

    bool stateTravels(const std::vector<uint8_t>& before) {
        for (const bool program : {false, true}) {
            const std::vector<uint8_t> chunk = host->getChunk(program);
            auto fresh = rig::startedHost(library);
            if (!fresh || !fresh->setChunk(chunk, program) || fresh->getChunk(program) != chunk) {
                failure = program ? "the program chunk does not survive a fresh instance"
                                  : "the bank chunk does not survive a fresh instance";
                return false;
            }
            fresh->close();
        }
        if (!host->setChunk(before, false) || host->getChunk(false) != before) {
            failure = "the bank chunk taken before the run does not come back unchanged";
            return false;
        }
        return true;
    }

    const PluginLibrary& library;
    Random random;
    std::unique_ptr<PluginHost> host;
    std::vector<uint8_t> scratch;
    std::vector<VstMidiEvent> events;
    StereoBuffers block;
    bool bursts = false;
    float lastSampleRate = 44100.0f;
    std::string failure;
};

} // namespace

int main(int argc, char** argv) {
    HostileOptions options;
    if (!readHostileOptions(argc, argv, "hostile host", options))
        return 2;
    const long calls = options.calls;
    const uint64_t seed = options.seed;
    rig::SkinnedModule module;
    if (!module.get()) {
        std::fprintf(stderr, "hostile host: %s\n", module.error().c_str());
        return 1;
    }
    HostileRun run(*module.get(), seed);
    const long survived = run.run(calls);
    if (survived < 0)
        return 1;
    std::printf("hostile host: survived %ld calls\n", survived);
    return 0;
}
