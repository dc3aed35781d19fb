// SPDX-License-Identifier: MIT
// A seekable file descriptor as libsndfile's virtual I/O, so that every byte it writes goes
// through a checked write: libsndfile itself drops a failed write made while it closes a file
// (an encoder's last frames, a header's final sizes), and so reports a truncated file as
// written. Offsets count from where the descriptor stood when opened, as if the file began
// there (standard output appended to a file).
#pragma once

#include <sndfile.h>
#include <string>

class CheckedDescriptor {
public:
    // Answers false for a descriptor that cannot seek (a pipe): libsndfile then streams to it
    // itself.
    static bool canSeek(int descriptor);

    explicit CheckedDescriptor(int descriptor);

    SF_VIRTUAL_IO* calls();
    // The first write that failed, as the system's reason; empty when all succeeded.
    const std::string& failure() const { return firstFailure; }

private:
    static sf_count_t length(void* self);
    static sf_count_t seek(sf_count_t offset, int whence, void* self);
    static sf_count_t read(void* buffer, sf_count_t count, void* self);
    static sf_count_t write(const void* buffer, sf_count_t count, void* self);
    static sf_count_t tell(void* self);

    int fd;
    sf_count_t base;
    std::string firstFailure;
};
