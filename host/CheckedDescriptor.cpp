// SPDX-License-Identifier: MIT
#include "host/CheckedDescriptor.h"

#include "host/RenderError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CheckedDescriptor& self(void* pointer) {
    return *static_cast<CheckedDescriptor*>(pointer);
}

} // namespace

bool CheckedDescriptor::canSeek(int descriptor) {
    return lseek(descriptor, 0, SEEK_CUR) >= 0;
}

CheckedDescriptor::CheckedDescriptor(int descriptor)
    : fd(descriptor), base(lseek(descriptor, 0, SEEK_CUR)) {}

SF_VIRTUAL_IO* CheckedDescriptor::calls() {
    static SF_VIRTUAL_IO table{&length, &seek, &read, &write, &tell};
    return &table;
}

sf_count_t CheckedDescriptor::length(void* pointer) {
    struct stat status {};
    if (fstat(self(pointer).fd, &status) != 0)
        return -1;
    return status.st_size - self(pointer).base;
}

sf_count_t CheckedDescriptor::seek(sf_count_t offset, int whence, void* pointer) {
    const CheckedDescriptor& file = self(pointer);
    const off_t at = lseek(file.fd, whence == SEEK_SET ? offset + file.base : offset, whence);
    return at < 0 ? -1 : at - file.base;
}

sf_count_t CheckedDescriptor::read(void* buffer, sf_count_t count, void* pointer) {
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(self(pointer).fd, static_cast<char*>(buffer) + done,
                                   static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

sf_count_t CheckedDescriptor::write(const void* buffer, sf_count_t count, void* pointer) {
    CheckedDescriptor& file = self(pointer);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t written = ::write(file.fd, static_cast<const char*>(buffer) + done,
                                        static_cast<std::size_t>(count - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (file.firstFailure.empty())
                file.firstFailure = systemCause(written < 0 ? errno : ENOSPC);
            break;
        }
        done += written;
    }
    return done;
}

sf_count_t CheckedDescriptor::tell(void* pointer) {
    const off_t at = lseek(self(pointer).fd, 0, SEEK_CUR);
    return at < 0 ? -1 : at - self(pointer).base;
}
