// SPDX-License-Identifier: MIT
// The editor's edits on their way to the host: the editor (main thread) pushes gesture begins,
// values and ends; process() or flush() hands them to the host's output list in order. One
// writer and one reader at a time, a fixed ring, no lock and no allocation. An edit is taken off
// the ring only once the host has accepted it, so a full host list delays edits, never loses
// them; a full ring drops the newest edit (the parameter itself has been set already).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct ParameterEdit {
    enum Kind : uint8_t { kBegin, kValue, kEnd };
    Kind kind;
    uint32_t index;
    double value; // the host's value for kValue
};

class EditQueue {
public:
    static constexpr uint32_t kCapacity = 1024;

    // Writer side. False when the ring is full.
    bool push(const ParameterEdit& edit) {
        const uint32_t write = writeIndex.load(std::memory_order_relaxed);
        if (write - readIndex.load(std::memory_order_acquire) == kCapacity)
            return false;
        ring[write % kCapacity] = edit;
        writeIndex.store(write + 1, std::memory_order_release);
        return true;
    }

    // Reader side: the oldest edit, or null when there is none.
    const ParameterEdit* front() const {
        const uint32_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return nullptr;
        return &ring[read % kCapacity];
    }
    void pop() {
        readIndex.store(readIndex.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    bool empty() const {
        return readIndex.load(std::memory_order_acquire) ==
               writeIndex.load(std::memory_order_acquire);
    }

private:
    std::array<ParameterEdit, kCapacity> ring{};
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
};
