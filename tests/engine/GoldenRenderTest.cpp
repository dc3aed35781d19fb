// SPDX-License-Identifier: MIT
// Golden render: a fixed four-second scene through RepeatEngine, compared block by block with
// tests/golden/engine_scene.txt. The scene plays notes in all three modes (held, stacked, out of
// range, more offs than ons), tempo changes, switch repeats with both filters, reversal, a
// frozen switch value, notes and a reset within a switch repeat, and a slice shorter than the
// wrap fade. The input is generated without the maths library, so the x86_64 and the i686
// builds feed the engine the same samples and must produce the same bits.
//
// The file holds, per block of 4096 frames, a hash of the output's bits plus its peak and RMS,
// so a failure says which block changed, by how much, and which scene event came last.
//
// After an intended change of the engine's sound, regenerate the file and review its diff:
//   KESTRA_REGENERATE_GOLDEN=1 build/linux/tests/engine/kestra_engine_tests
//   --gtest_filter='Golden*'
// The test then rewrites the file and reports itself skipped.
#include "engine/RepeatEngine.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = 4 * kRate;
constexpr int32_t kHostBlock = 512;
constexpr int32_t kMaxRender = 256;
constexpr int32_t kHashBlock = 4096;

constexpr int32_t input(EngineInput which) {
    return static_cast<int32_t>(which);
}

enum class Action { NoteOn, NoteOff, Reset, Slot, Tempo, SampleRate };

struct SceneEvent {
    double seconds;
    Action action;
    int32_t number; // note or engine input
    float value;    // input value, tempo or sample rate
    const char* what;
};

const SceneEvent kScene[] = {
    {0.00, Action::Slot, input(EngineInput::Cutoff), 0.3f, "cutoff 0.3"},
    {0.00, Action::Slot, input(EngineInput::Resonance), 0.5f, "resonance 0.5"},
    {0.00, Action::Slot, input(EngineInput::FilterType), 1.0f, "low-pass"},
    {0.30, Action::NoteOn, 50, 0, "mode 0 note 50: one beat"},
    {0.55, Action::NoteOn, 52, 0, "note 52 while copying"},
    {0.70, Action::NoteOff, 0, 0, "first note-off"},
    {0.80, Action::NoteOn, 60, 0, "out-of-range note 60"},
    {0.85, Action::NoteOff, 0, 0, "note-off"},
    {0.90, Action::NoteOff, 0, 0, "last note-off"},
    {0.95, Action::NoteOff, 0, 0, "extra note-off"},
    {1.00, Action::Slot, input(EngineInput::RepeatMode), 1.0f, "mode 1"},
    {1.00, Action::NoteOn, 48, 0, "note 48: 1/16 beat"},
    {1.10, Action::Tempo, 0, 150.0f, "tempo 150: shorter"},
    {1.25, Action::NoteOff, 0, 0, "note-off"},
    {1.25, Action::Tempo, 0, 120.0f, "tempo 120"},
    {1.30, Action::Slot, input(EngineInput::RepeatMode), 2.0f, "mode 2"},
    {1.30, Action::NoteOn, 30, 0, "pitched note 30"},
    {1.45, Action::NoteOn, 90, 0, "pitched note 90: faster"},
    {1.55, Action::NoteOff, 0, 0, "note-off"},
    {1.60, Action::NoteOn, 10, 0, "pitched note 10: slower, copying resumes"},
    {1.70, Action::NoteOff, 0, 0, "note-off"},
    {1.70, Action::NoteOff, 0, 0, "last note-off"},
    {1.75, Action::Slot, input(EngineInput::RepeatMode), 0.0f, "mode 0"},
    {1.75, Action::Slot, input(EngineInput::Position), 0.35f, "position 0.35"},
    {1.75, Action::Slot, input(EngineInput::Cutoff), 0.2f, "cutoff 0.2"},
    {1.75, Action::Slot, input(EngineInput::Resonance), 0.7f, "resonance 0.7"},
    {1.75, Action::Slot, input(EngineInput::Repeat), 1.0f, "switch on, low-pass"},
    {1.95, Action::Slot, input(EngineInput::Position), 0.1f, "position 0.1"},
    {1.95, Action::Slot, input(EngineInput::Cutoff), 0.6f, "cutoff 0.6"},
    {2.10, Action::Slot, input(EngineInput::Reverse), 1.0f, "reverse"},
    {2.20, Action::Slot, input(EngineInput::FilterType), 2.0f, "high-pass"},
    {2.30, Action::Slot, input(EngineInput::Repeat), 0.5f, "switch 0.5: frozen"},
    {2.30, Action::Slot, input(EngineInput::Position), 0.9f, "position 0.9 (frozen)"},
    {2.30, Action::Slot, input(EngineInput::Cutoff), 0.0f, "cutoff 0 (frozen)"},
    {2.40, Action::Slot, input(EngineInput::Repeat), 1.0f, "switch 1 again"},
    {2.50, Action::Slot, input(EngineInput::Repeat), 0.0f, "switch off"},
    {2.60, Action::Slot, input(EngineInput::RepeatMode), 2.0f, "mode 2"},
    {2.60, Action::Slot, input(EngineInput::Position), 1.0f, "position 1: 320 Hz"},
    {2.60, Action::Slot, input(EngineInput::Resonance), 1.0f, "resonance 1"},
    {2.60, Action::Slot, input(EngineInput::Cutoff), 0.5f, "cutoff 0.5"},
    {2.60, Action::Slot, input(EngineInput::Repeat), 1.0f, "switch on, high-pass, reversed"},
    {2.75, Action::Slot, input(EngineInput::Position), 0.2f, "position 0.2: slower"},
    {2.85, Action::NoteOn, 60, 0, "note 60 restarts the loops"},
    {2.95, Action::NoteOff, 0, 0, "note-off: filtered dry input"},
    {3.05, Action::Reset, 0, 0, "reset"},
    {3.05, Action::Slot, input(EngineInput::FilterType), 1.0f, "low-pass"},
    {3.15, Action::Slot, input(EngineInput::Repeat), 0.0f, "switch off"},
    {3.25, Action::Slot, input(EngineInput::RepeatMode), 0.0f, "mode 0"},
    {3.25, Action::Slot, input(EngineInput::Reverse), 0.0f, "forwards"},
    {3.25, Action::NoteOn, 54, 0, "note 54: four beats"},
    {3.40, Action::Slot, input(EngineInput::Position), 0.0f, "position 0"},
    {3.40, Action::Slot, input(EngineInput::Cutoff), 0.9f, "cutoff 0.9"},
    {3.40, Action::Slot, input(EngineInput::Resonance), 0.2f, "resonance 0.2"},
    {3.40, Action::Slot, input(EngineInput::Repeat), 1.0f, "switch replaces the note repeat"},
    {3.60, Action::Slot, input(EngineInput::RepeatMode), 1.0f, "mode 1: shorter"},
    {3.70, Action::Reset, 0, 0, "reset within the switch repeat"},
    {3.80, Action::Slot, input(EngineInput::Repeat), 0.0f, "switch off"},
    {3.85, Action::SampleRate, 0, 8000.0f, "sample rate 8000"},
    {3.85, Action::Slot, input(EngineInput::RepeatMode), 2.0f, "mode 2"},
    {3.85, Action::NoteOn, 100, 0, "note 100: 25-sample slice"},
    {3.95, Action::NoteOff, 0, 0, "note-off"},
};

int32_t frameOf(const SceneEvent& event) {
    return static_cast<int32_t>(event.seconds * kRate + 0.5);
}

void apply(const SceneEvent& event, RepeatEngine& engine) {
    switch (event.action) {
    case Action::NoteOn:
        engine.noteOn(event.number);
        break;
    case Action::NoteOff:
        engine.noteOff();
        break;
    case Action::Reset:
        engine.reset();
        break;
    case Action::Slot:
        engine.inputs().set(static_cast<EngineInput>(event.number), event.value);
        break;
    case Action::Tempo:
        engine.inputs().setTempo(event.value);
        break;
    case Action::SampleRate:
        engine.inputs().setSampleRate(static_cast<int32_t>(event.value));
        break;
    }
}

// Saw, square and noise, amplitude-modulated by a slow triangle: only +, -, *, / on exact values.
void generateInput(std::vector<float>& left, std::vector<float>& right) {
    Noise noise(12345);
    for (int32_t i = 0; i < kFrames; ++i) {
        const float saw = static_cast<float>(i % 200) / 100.0f - 1.0f;
        const float square = (i / 165) % 2 ? 0.5f : -0.5f;
        const int32_t phase = i % 22050;
        const float triangle = static_cast<float>(phase < 11025 ? phase : 22050 - phase) / 11025.0f;
        left[i] = (0.6f * saw + 0.2f * noise.next()) * (0.25f + 0.75f * triangle);
        right[i] = (square + 0.3f * noise.next()) * (1.0f - 0.75f * triangle);
    }
}

// Renders the scene the way the plug-in's shell drives the engine: host blocks of 512 frames,
// cut into renders of at most 256 at every event.
void renderScene(std::vector<float>& left, std::vector<float>& right) {
    RepeatEngine engine;
    engine.inputs().setSampleRate(kRate);
    engine.inputs().setTempo(120.0f);
    engine.reset();
    engine.setBuffers(kHostBlock);

    std::size_t next = 0;
    const std::size_t eventCount = std::size(kScene);
    for (int32_t frame = 0; frame < kFrames;) {
        while (next < eventCount && frameOf(kScene[next]) <= frame)
            apply(kScene[next++], engine);
        const int32_t hostEnd = std::min(kFrames, (frame / kHostBlock + 1) * kHostBlock);
        int32_t end = std::min(hostEnd, frame + kMaxRender);
        if (next < eventCount)
            end = std::min(end, frameOf(kScene[next]));
        engine.render(end - frame, left.data() + frame, right.data() + frame);
        frame = end;
    }
}

struct BlockSummary {
    uint64_t hash = 0;
    float peak = 0.0f;
    double rms = 0.0;
};

std::vector<BlockSummary> summarize(const std::vector<float>& left,
                                    const std::vector<float>& right) {
    std::vector<BlockSummary> blocks;
    for (int32_t start = 0; start < kFrames; start += kHashBlock) {
        const int32_t end = std::min(kFrames, start + kHashBlock);
        BlockSummary block;
        uint64_t hash = 14695981039346656037ull; // FNV-1a over the samples' bits
        double energy = 0.0;
        for (int32_t i = start; i < end; ++i) {
            for (float sample : {left[i], right[i]}) {
                uint32_t bits;
                std::memcpy(&bits, &sample, sizeof bits);
                for (int byte = 0; byte < 4; ++byte) {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
                block.peak = std::max(block.peak, std::fabs(sample));
                energy += static_cast<double>(sample) * sample;
            }
        }
        block.hash = hash;
        block.rms = std::sqrt(energy / (2.0 * (end - start)));
        blocks.push_back(block);
    }
    return blocks;
}

std::string formatBlocks(const std::vector<BlockSummary>& blocks) {
    std::ostringstream text;
    text << "# Kestra engine golden render: " << kFrames << " stereo frames at " << kRate
         << " Hz, blocks of " << kHashBlock << " frames\n# block fnv1a64 peak rms\n";
    char line[128];
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu %016" PRIx64 " %.9g %.9g\n", i, blocks[i].hash,
                      static_cast<double>(blocks[i].peak), blocks[i].rms);
        text << line;
    }
    return text.str();
}

std::vector<BlockSummary> parseBlocks(std::istream& in) {
    std::vector<BlockSummary> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t index;
        BlockSummary block;
        double peak;
        if (std::sscanf(line.c_str(), "%zu %" SCNx64 " %lf %lf", &index, &block.hash, &peak,
                        &block.rms) != 4)
            break;
        block.peak = static_cast<float>(peak);
        blocks.push_back(block);
    }
    return blocks;
}

const char* lastEventBefore(int32_t frame) {
    const char* what = "none";
    for (const SceneEvent& event : kScene)
        if (frameOf(event) <= frame)
            what = event.what;
    return what;
}

TEST(GoldenRender, SceneMatchesTheStoredRender) {
    std::vector<float> left(kFrames), right(kFrames);
    generateInput(left, right);
    renderScene(left, right);
    const std::vector<BlockSummary> actual = summarize(left, right);

    const char* regenerate = std::getenv("KESTRA_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream out(KESTRA_GOLDEN_PATH, std::ios::binary);
        out << formatBlocks(actual);
        ASSERT_TRUE(out.good()) << "cannot write " << KESTRA_GOLDEN_PATH;
        GTEST_SKIP() << "regenerated " << KESTRA_GOLDEN_PATH;
    }

    std::ifstream in(KESTRA_GOLDEN_PATH, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << KESTRA_GOLDEN_PATH
                    << "; run with KESTRA_REGENERATE_GOLDEN=1 to create it";
    const std::vector<BlockSummary> expected = parseBlocks(in);
    ASSERT_EQ(expected.size(), actual.size()) << "the stored render has another length";

    int32_t differing = 0;
    std::ostringstream report;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].hash == expected[i].hash)
            continue;
        if (++differing > 5)
            continue;
        const int32_t start = static_cast<int32_t>(i) * kHashBlock;
        report << "\n  block " << i << " (frames " << start << "..) after \""
               << lastEventBefore(start + kHashBlock - 1) << "\": peak " << actual[i].peak
               << " (stored " << expected[i].peak << "), rms " << actual[i].rms << " (stored "
               << expected[i].rms << ")";
    }
    EXPECT_EQ(differing, 0) << "blocks differ from the stored render:" << report.str();
}

// The scene must reach the states it is meant to cover, or the stored render proves little.
TEST(GoldenRender, SceneRepeatsFiltersAndReturnsDry) {
    std::vector<float> input(kFrames), inputRight(kFrames);
    generateInput(input, inputRight);
    std::vector<float> left = input, right = inputRight;
    renderScene(left, right);
    auto dry = [&](double from, double to) {
        for (auto i = static_cast<int32_t>(from * kRate); i < static_cast<int32_t>(to * kRate); ++i)
            if (left[i] != input[i] || right[i] != inputRight[i])
                return false;
        return true;
    };
    EXPECT_TRUE(dry(0.0, 0.29)) << "idle before the first note";
    EXPECT_FALSE(dry(0.31, 0.50)) << "note repeat";
    EXPECT_TRUE(dry(0.91, 0.99)) << "idle after the last note-off";
    EXPECT_FALSE(dry(1.76, 1.90)) << "switch repeat";
    EXPECT_FALSE(dry(2.96, 3.04)) << "filtered dry input after the note-off";
    EXPECT_TRUE(dry(2.51, 2.59)) << "idle after the switch";
    EXPECT_FALSE(dry(3.86, 3.94)) << "short slice";
    EXPECT_TRUE(dry(3.96, 4.0)) << "idle at the end";
}

} // namespace
