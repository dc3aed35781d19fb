// SPDX-License-Identifier: MIT
// Kestra.clap sounds exactly like the VST 2 Kestra of the same build: the same scene (notes,
// switch gestures, menu and knob changes, the host's tempo) played through both binaries gives
// the same output, bit for bit.
#include "host/PluginHost.h"
#include "tests/clap/ClapRig.h"

#include <cstring>

namespace {

using namespace clapRig;

constexpr uint32_t kFrames = 512;
constexpr double kTempo = 126.0;

// One step of the scene: a parameter change at the start of a block (VST 2: the value the
// host sets before the block; CLAP: the host value at sample 0), or a MIDI note in the block.
struct Change {
    int block;
    clap::Id id;
    float vstValue;
    double clapValue;
};
struct Note {
    int block;
    uint32_t offset;
    uint8_t status;
    uint8_t key;
};

const Change kChanges[] = {
    {30, kMode, 1.0f / 128, 1},   {60, kPosition, 0.4f, 0.4f},  {60, kCutoff, 0.3f, 0.3f},
    {60, kFilter, 1.0f / 128, 1}, {60, 9, 0.7f, 0.7f},          {61, kRepeat, 1.0f, 1},
    {75, kReverse, 1.0f, 1},      {80, kFilter, 2.0f / 128, 2}, {90, kRepeat, 0.0f, 0},
    {90, kReverse, 0.0f, 0},      {100, kMode, 2.0f / 128, 2},  {130, kMode, 0.0f, 0},
    {135, kRepeat, 1.0f, 1},      {140, kPosition, 0.9f, 0.9f}, {150, kRepeat, 0.0f, 0},
};
const Note kNotes[] = {
    {20, 300, 0x90, 50}, {25, 17, 0x80, 50},  {32, 0, 0x90, 53},    {34, 511, 0x90, 48},
    {40, 100, 0x80, 53}, {40, 101, 0x80, 48}, {102, 64, 0x90, 60},  {110, 3, 0x90, 72},
    {115, 9, 0x80, 60},  {118, 9, 0x80, 72},  {136, 200, 0x90, 51}, {145, 0, 0xB0, 123},
};
constexpr int kBlocks = 170;

float inputSample(int64_t t, int channel) {
    return inputAt(t, channel) * (channel ? 0.7f : 1.0f);
}

std::vector<float> renderVst2() {
    std::string error;
    auto library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
    EXPECT_TRUE(library) << error;
    if (!library)
        return {};
    PluginHost host(*library);
    EXPECT_NE(host.open(), nullptr);
    host.setTempo(kTempo);
    host.blockSizeAnswer = kFrames;
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(effSetBlockSize, 0, kFrames);
    host.dispatch(effMainsChanged, 0, 1);
    std::vector<float> output;
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames);
    for (int b = 0; b < kBlocks; ++b) {
        for (const Change& c : kChanges)
            if (c.block == b)
                host.setParameter(int32_t(c.id), c.vstValue);
        std::vector<VstMidiEvent> midi;
        for (const Note& n : kNotes)
            if (n.block == b)
                midi.push_back(PluginHost::midiEvent(int32_t(n.offset), n.status, n.key,
                                                     n.status == 0x90 ? 100 : 0));
        if (!midi.empty())
            host.sendEvents(midi);
        for (uint32_t i = 0; i < kFrames; ++i) {
            l[i] = inputSample(int64_t(b) * kFrames + i, 0);
            r[i] = inputSample(int64_t(b) * kFrames + i, 1);
        }
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        host.processReplacing(in, out, int32_t(kFrames));
        output.insert(output.end(), ol.begin(), ol.end());
        output.insert(output.end(), orr.begin(), orr.end());
    }
    host.close();
    return output;
}

std::vector<float> renderClap(const ClapModule& module, bool clapNotes) {
    ClapHost host;
    auto instance = createInstance(module, host);
    if (!instance)
        return {};
    EXPECT_TRUE(instance->activate(44100.0, 1, kFrames));
    EXPECT_TRUE(instance->startProcessing());
    const clap::TransportEvent transport = ClapInstance::transportAt(kTempo);
    std::vector<float> output;
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames);
    ClapEventList events;
    for (int b = 0; b < kBlocks; ++b) {
        events.clear();
        for (const Change& c : kChanges)
            if (c.block == b)
                events.param(0, c.id, c.clapValue);
        for (const Note& n : kNotes) {
            if (n.block != b)
                continue;
            if (clapNotes && n.status != 0xB0)
                events.note(n.offset, n.status == 0x90 ? clap::kEventNoteOn : clap::kEventNoteOff,
                            n.key, n.status == 0x90 ? 100.0 / 127.0 : 0.0);
            else
                events.midi(n.offset, n.status, n.key, n.status == 0x90 ? 100 : 0);
        }
        for (uint32_t i = 0; i < kFrames; ++i) {
            l[i] = inputSample(int64_t(b) * kFrames + i, 0);
            r[i] = inputSample(int64_t(b) * kFrames + i, 1);
        }
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        instance->process(in, out, kFrames, events, &transport);
        output.insert(output.end(), ol.begin(), ol.end());
        output.insert(output.end(), orr.begin(), orr.end());
    }
    return output;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ClapFidelityTest, TheSameSceneSoundsBitIdenticalThroughVst2AndClap) {
    auto module = loadModule();
    ASSERT_TRUE(module);
    const std::vector<float> vst = renderVst2();
    ASSERT_EQ(vst.size(), std::size_t(2) * kFrames * kBlocks);
    // The scene is not a trivial one: the output departs from the dry input.
    std::size_t wet = 0;
    for (int b = 0; b < kBlocks; ++b)
        for (uint32_t i = 0; i < kFrames; ++i)
            wet +=
                vst[std::size_t(b) * 2 * kFrames + i] != inputSample(int64_t(b) * kFrames + i, 0);
    EXPECT_GT(wet, std::size_t(kFrames) * 40);
    EXPECT_TRUE(sameBits(renderClap(*module, false), vst)) << "MIDI notes";
    EXPECT_TRUE(sameBits(renderClap(*module, true), vst)) << "CLAP notes";
}

} // namespace
