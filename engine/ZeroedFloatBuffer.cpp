// SPDX-License-Identifier: MIT
#include "engine/ZeroedFloatBuffer.h"

#include <cstdlib>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRA_ZEROED_BY_CALLOC 1
#endif
#endif
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
#define KESTRA_ZEROED_BY_CALLOC 1
#endif

#ifndef KESTRA_ZEROED_BY_CALLOC
#include <sys/mman.h>
#endif

// Linux 5.14 and later populate a range writable in one call (MADV_POPULATE_WRITE) instead of a
// fault per page; older kernels refuse the advice and the pages are touched one by one.
#if defined(__linux__) && !defined(KESTRA_ZEROED_BY_CALLOC)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#define KESTRA_POPULATE_WRITE 1
#endif

namespace {

float* takeZeroed(std::size_t count) {
#ifdef KESTRA_ZEROED_BY_CALLOC
    return static_cast<float*>(std::calloc(count, sizeof(float)));
#else
    void* pages = mmap(nullptr, count * sizeof(float), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<float*>(pages);
#endif
}

void giveBack(float* data, [[maybe_unused]] std::size_t count) {
#ifdef KESTRA_ZEROED_BY_CALLOC
    std::free(data);
#else
    munmap(data, count * sizeof(float));
#endif
}

// At most the smallest page size in use, so that every page gets a write.
constexpr std::size_t kTouchStride = 4096 / sizeof(float);

} // namespace

bool ZeroedFloatBuffer::allocate(std::size_t count) {
    release();
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(float))
        return false;
    data_ = takeZeroed(count);
    if (data_)
        count_ = count;
    return data_ != nullptr;
}

void ZeroedFloatBuffer::release() {
    if (data_)
        giveBack(data_, count_);
    data_ = nullptr;
    count_ = 0;
}

void ZeroedFloatBuffer::touchPages() {
    if (!data_)
        return;
#ifdef KESTRA_POPULATE_WRITE
    if (madvise(data_, count_ * sizeof(float), MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Writing back the value read keeps whatever the buffer holds.
    volatile float* const values = data_;
    for (std::size_t i = 0; i < count_; i += kTouchStride)
        values[i] = values[i];
    values[count_ - 1] = values[count_ - 1];
}
