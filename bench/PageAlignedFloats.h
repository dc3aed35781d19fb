// SPDX-License-Identifier: MIT
// Audio buffers for the cost benchmarks, starting on a page boundary. A buffer from the heap
// starts wherever the allocator puts it, so in one repetition a block copy's reads could alias
// its writes 4096 bytes apart (the processor then stalls loads behind unrelated stores) and in
// the next not: memcpy, the floor every figure is divided by, then took 40 ns in one repetition
// and 85 in another. Page-aligned blocks give every repetition the same placement.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace kestra_bench {

class PageAlignedFloats {
public:
    explicit PageAlignedFloats(std::size_t count) : count_(count) {
        constexpr std::size_t kPage = 4096;
        const std::size_t bytes = (count * sizeof(float) + kPage - 1) / kPage * kPage;
        data_.reset(static_cast<float*>(std::aligned_alloc(kPage, bytes)));
        if (!data_)
            throw std::bad_alloc();
        std::fill(data_.get(), data_.get() + count, 0.0f);
    }

    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    std::size_t size() const { return count_; }
    float* begin() { return data_.get(); }
    float* end() { return data_.get() + count_; }
    float& operator[](std::size_t index) { return data_.get()[index]; }

private:
    struct Free {
        void operator()(float* pointer) const { std::free(pointer); }
    };
    std::unique_ptr<float[], Free> data_;
    std::size_t count_;
};

} // namespace kestra_bench
