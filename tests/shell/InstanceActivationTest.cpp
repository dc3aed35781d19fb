// SPDX-License-Identifier: MIT
// The instance's activation (rings sized for the rate, or dry when there is no memory for
// them), clearBuffers, and process with outputs apart from or equal to the inputs.
#include "core/RepeatInstance.h"

#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KESTRA_CAN_LIMIT_MEMORY 1
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr int32_t kFrames = 512;
constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80;

float signalAt(int64_t t) {
    return static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
}

// An instance fed a known signal, block by block, in place or into outputs of its own.
class Player {
public:
    explicit Player(bool inPlace) : inPlace(inPlace) {}

    // Renders one block and answers both outputs, left then right.
    std::vector<float> block() {
        std::vector<float> left(kFrames), right(kFrames);
        for (int32_t i = 0; i < kFrames; ++i) {
            left[std::size_t(i)] = signalAt(time + i);
            right[std::size_t(i)] = -0.5f * signalAt(time + i + 3);
        }
        const std::vector<float> inLeft = left, inRight = right;
        std::vector<float> outLeft(kFrames, 9.0f), outRight(kFrames, 9.0f);
        const float* inputs[2] = {left.data(), right.data()};
        float* apart[2] = {outLeft.data(), outRight.data()};
        float* same[2] = {left.data(), right.data()};
        instance->process(inputs, inPlace ? same : apart, kFrames, 120.0);
        time += kFrames;
        if (inPlace)
            return concatenate(left, right);
        EXPECT_EQ(left, inLeft) << "the inputs stay as they were";
        EXPECT_EQ(right, inRight);
        return concatenate(outLeft, outRight);
    }

    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::unique_ptr<RepeatInstance> instance = std::make_unique<RepeatInstance>();

private:
    static std::vector<float> concatenate(std::vector<float> left,
                                          const std::vector<float>& right) {
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }

    bool inPlace;
    int64_t time = 0;
};

// Every state, through events at their samples: dry, note repeats, a filtered switch repeat
// with a moving position, a reset.
TEST(InstanceProcess, OutputsApartFromTheInputsGetWhatInPlaceProcessingGives) {
    Player inPlace(true), apart(false);
    for (Player* player : {&inPlace, &apart}) {
        ASSERT_TRUE(player->instance->activate(44100.0, kFrames));
        player->instance->setParameter(7, 1.0f / 128.0f); // low-pass
        player->instance->setParameter(9, 0.9f);
    }
    for (int block = 0; block < 120; ++block) {
        for (Player* player : {&inPlace, &apart}) {
            RepeatInstance& instance = *player->instance;
            if (block % 20 == 10)
                instance.queueMidi(100, kNoteOn, static_cast<uint8_t>(48 + block % 7), 100);
            if (block % 20 == 15)
                instance.queueMidi(7, kNoteOff, 50, 0);
            if (block == 60)
                instance.queueParameter(300, 5, 1.0f);
            if (block > 60)
                instance.queueParameter(block % kFrames, 3, static_cast<float>(block % 9) / 9.0f);
            if (block == 100)
                instance.queueMidi(50, 0xB0, 123, 0);
        }
        ASSERT_EQ(inPlace.block(), apart.block()) << "block " << block;
    }
}

// The longest slice, four beats at 120 beats per minute, is two seconds at every rate.
TEST(InstanceActivation, SizesTheRingsForTheRate) {
    Player player(false);
    RepeatInstance& instance = *player.instance;
    EXPECT_EQ(instance.engine().captureLength(), kCaptureLength) << "before any activation";
    for (const int32_t rate : {48000, 96000, 192000, 44100}) {
        ASSERT_TRUE(instance.activate(static_cast<double>(rate) + 0.5, kFrames));
        EXPECT_EQ(instance.sampleRate(), rate);
        EXPECT_EQ(instance.blockSize(), kFrames);
        EXPECT_EQ(instance.engine().captureLength(), 4 * rate);
        instance.queueMidi(0, kNoteOn, 54, 100);
        player.block();
        EXPECT_EQ(instance.engine().leftLoop().sliceLength(), 2 * rate) << rate;
        instance.queueMidi(0, kNoteOff, 54, 0);
        player.block();
    }
}

TEST(InstanceActivation, ClearBuffersForgetsTheAudioHeardSoFar) {
    Player player(false);
    RepeatInstance& instance = *player.instance;
    ASSERT_TRUE(instance.activate(44100.0, kFrames));
    for (int block = 0; block < 50; ++block)
        player.block();
    instance.clearBuffers();
    // One beat repeated at once: what was heard before the clear is gone.
    instance.queueMidi(0, kNoteOn, 50, 100);
    const std::vector<float> out = player.block();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(instance.engine().heldNotes(), 1) << "notes after the clear count";
}

#ifdef KESTRA_CAN_LIMIT_MEMORY
// The process's address space now, bytes.
rlim_t mappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
        pages = 0;
    if (statm)
        std::fclose(statm);
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Without memory for the rings the instance plays dry and says so; a later activation with
// memory plays again.
TEST(InstanceActivation, WithoutMemoryForTheRingsTheInstancePlaysDry) {
    Player player(false);
    RepeatInstance& instance = *player.instance;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = mappedBytes() + (1u << 20); // far less than 9 MB of rings for 192 kHz
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const bool activated = instance.activate(192000.0, kFrames);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_FALSE(activated);
    EXPECT_FALSE(instance.engine().hasBuffers());

    for (int block = 0; block < 4; ++block)
        player.block();
    instance.queueMidi(0, kNoteOn, 48, 100);
    std::vector<float> dry(2 * kFrames);
    const int64_t start = 4 * kFrames;
    for (int32_t i = 0; i < kFrames; ++i) {
        dry[std::size_t(i)] = signalAt(start + i);
        dry[std::size_t(kFrames + i)] = -0.5f * signalAt(start + i + 3);
    }
    EXPECT_EQ(player.block(), dry);

    ASSERT_TRUE(instance.activate(192000.0, kFrames));
    EXPECT_EQ(instance.engine().captureLength(), 4 * 192000);
    instance.queueMidi(0, kNoteOn, 48, 100);
    EXPECT_NE(player.block(), dry) << "a repeat of the (silent) rings";
}
#endif

} // namespace
