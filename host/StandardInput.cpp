// SPDX-License-Identifier: MIT
#include "host/StandardInput.h"

#include "host/RenderError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kSignatureBytes = 4;

struct SeekingType {
    const char* signature;
    const char* name;
};
constexpr std::array kSeekingTypes = {SeekingType{"fLaC", "FLAC"}, SeekingType{"caff", "CAF"},
                                      SeekingType{"RF64", "RF64"}};

// The first bytes in the pipe, left in it for libsndfile: tee copies them into a pipe of our
// own without consuming them. Waits until enough have arrived or the writer has gone.
std::string peekPipe(int pipe) {
    for (;;) {
        pollfd wait{pipe, POLLIN, 0};
        if (poll(&wait, 1, -1) < 0 && errno != EINTR)
            return "";
        int buffered = 0;
        if (ioctl(pipe, FIONREAD, &buffered) != 0)
            return "";
        if (static_cast<std::size_t>(buffered) >= kSignatureBytes)
            break;
        if (wait.revents & (POLLHUP | POLLERR))
            return "";
        usleep(1000);
    }
    int copy[2];
    if (::pipe(copy) != 0)
        return "";
    std::string bytes;
    if (tee(pipe, copy[1], kSignatureBytes, 0) == static_cast<ssize_t>(kSignatureBytes)) {
        bytes.resize(kSignatureBytes);
        if (::read(copy[0], bytes.data(), kSignatureBytes) != static_cast<ssize_t>(kSignatureBytes))
            bytes.clear();
    }
    close(copy[0]);
    close(copy[1]);
    return bytes;
}

const char* seekingTypeOf(const std::string& signature) {
    for (const SeekingType& type : kSeekingTypes)
        if (signature == type.signature)
            return type.name;
    return nullptr;
}

// An unnamed file in the temporary folder, or a named one removed at once where the file
// system has no unnamed files.
int openSpool(const std::string& folder) {
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return unnamed;
    std::string pattern = folder + "/kestra-input-XXXXXX";
    const int named = mkstemp(pattern.data());
    if (named >= 0)
        unlink(pattern.c_str());
    return named;
}

void copyAll(int from, int to, const std::string& folder) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw RenderError("cannot read standard input: " + systemCause(errno));
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw RenderError("cannot spool standard input into " + folder + ": " +
                                  systemCause(written < 0 ? errno : ENOSPC));
            done += written;
        }
    }
}

} // namespace

StandardInput openStandardInput() {
    struct stat status {};
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode))
        return {};
    const char* type = seekingTypeOf(peekPipe(STDIN_FILENO));
    if (!type)
        return {};
    std::error_code error;
    const std::string folder = std::filesystem::temp_directory_path(error).string();
    const int spool = openSpool(folder);
    if (spool < 0)
        throw RenderError(std::string("standard input carries ") + type +
                          ", which is read from a spool file, and none can be made in " + folder +
                          ": " + systemCause(errno));
    try {
        copyAll(STDIN_FILENO, spool, folder);
    } catch (...) {
        close(spool);
        throw;
    }
    lseek(spool, 0, SEEK_SET);
    return {spool, true, type};
}
