// SPDX-License-Identifier: MIT
// ZeroedFloatBuffer: a buffer of floats that starts as zeros because the system hands out zero
// pages, not because anything writes them. A page costs neither time nor resident memory until
// the first write to it, so a capture buffer that is never (or only partly) written stays cheap.
//
// On Linux and other POSIX systems the buffer is an anonymous private mapping of its own; the C
// library's allocator could hand back reused heap memory, which calloc would then have to clear.
// On Windows it comes from calloc, whose blocks of this size are fresh system memory. Builds with
// the address sanitizer take calloc too, so that its guard zones keep checking every access.
#pragma once

#include <cstddef>

class ZeroedFloatBuffer {
public:
    ZeroedFloatBuffer() = default;
    ~ZeroedFloatBuffer() { release(); }
    ZeroedFloatBuffer(const ZeroedFloatBuffer&) = delete;
    ZeroedFloatBuffer& operator=(const ZeroedFloatBuffer&) = delete;

    // Releases any memory held, then takes `count` zero floats; false, holding nothing, when the
    // system has no memory for them (or count is 0).
    bool allocate(std::size_t count);
    void release();
    // Makes every page of the buffer resident without changing a value, so that later reads and
    // writes take no page fault. Not for the audio thread: it may take one fault per page.
    void touchPages();

    float* get() const { return data_; }
    float& operator[](std::size_t index) const { return data_[index]; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    float* data_ = nullptr;
    std::size_t count_ = 0;
};
