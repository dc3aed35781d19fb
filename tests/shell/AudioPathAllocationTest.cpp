// SPDX-License-Identifier: MIT
// The audio path allocates nothing: every operator new in this test program is counted while
// processEvents and the process calls run, through note-ons, note-offs, resets and events
// carried into later blocks.
#include "formats/vst2/RepeatEffect.h"
#include "host/QuietHost.h"

#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

TEST(AudioPathAllocationTest, ProcessingAndQueueingAllocateNothing) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    auto effect = std::make_unique<RepeatEffect>(QuietHost::callback);
    effect->setBlockSize(512);
    std::vector<float> left(512, 0.1f), right(512, -0.1f);
    float* buffers[2] = {left.data(), right.data()};

    // The host's event lists, built before counting starts.
    const uint8_t messages[][3] = {{0x90, 50, 100}, {0x80, 50, 0}, {0xB0, 123, 0}, {0x9F, 49, 1}};
    std::vector<VstMidiEvent> midi;
    for (int i = 0; i < 4; ++i) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = i * 300; // the last two land in the next block
        for (int b = 0; b < 3; ++b)
            event.midiData[b] = static_cast<char>(messages[i][b]);
        midi.push_back(event);
    }
    std::vector<void*> storage(2 + midi.size());
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(midi.size());
    VstEvent** entries = list->events; // the list runs past its two declared entries
    for (std::size_t i = 0; i < midi.size(); ++i)
        entries[i] = reinterpret_cast<VstEvent*>(&midi[i]);

    for (double tempo : {120.0, 133.0}) {
        QuietHost::time.tempo = tempo;
        counting = true;
        effect->processEvents(list);
        for (int block = 0; block < 200; ++block)
            effect->processReplacing(buffers, buffers, 512);
        effect->process(buffers, buffers, 512);
        counting = false;
    }
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
