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
