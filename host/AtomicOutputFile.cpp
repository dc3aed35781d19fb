// SPDX-License-Identifier: MIT
#include "host/AtomicOutputFile.h"

#include "host/InterruptCleanup.h"
#include "host/RenderError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string temporaryPattern(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::string target)
    : targetPath(std::move(target)), temporaryPath(temporaryPattern(targetPath)) {
    std::vector<char> pattern(temporaryPath.begin(), temporaryPath.end());
    pattern.push_back('\0');
    {
        const interrupt_cleanup::SignalsHeld held;
        fd = mkstemp(pattern.data());
        if (fd < 0)
            throw RenderError("cannot write " + targetPath + ": " + systemCause(errno));
        temporaryPath = pattern.data();
        interrupt_cleanup::remember(temporaryPath.c_str());
    }
    // mkstemp makes the file private; give it the permissions of the file it replaces, or those
    // a new file would get.
    struct stat old {};
    if (stat(targetPath.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
}

AtomicOutputFile::~AtomicOutputFile() {
    if (fd >= 0)
        close(fd);
    if (!committed) {
        unlink(temporaryPath.c_str());
        interrupt_cleanup::forget(temporaryPath.c_str());
    }
}

void AtomicOutputFile::write(std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw RenderError("cannot write " + targetPath + ": " + systemCause(errno));
        done += static_cast<std::size_t>(written);
    }
}

void AtomicOutputFile::seal() {
    if (fd < 0)
        return;
    // Network and quota-checked file systems may report a lost write only at close, so close is
    // checked too. No fsync: it would double the time of a long render for a crash of the
    // machine, which is not what this guards against.
    const int closed = close(fd);
    fd = -1;
    if (closed != 0)
        throw RenderError("cannot write " + targetPath + ": " + systemCause(errno));
}

void AtomicOutputFile::commit() {
    seal();
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        throw RenderError("cannot write " + targetPath + ": " + systemCause(errno));
    committed = true;
    interrupt_cleanup::forget(temporaryPath.c_str());
}
