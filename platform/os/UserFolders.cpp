// SPDX-License-Identifier: MIT
#include "platform/os/UserFolders.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

bool copyWhole(char (&out)[kMaxPath], const char* first, const char* second) {
    const int length = std::snprintf(out, kMaxPath, "%s%s", first, second);
    if (length < 0 || static_cast<std::size_t>(length) >= kMaxPath) {
        out[0] = '\0';
        return false;
    }
    return true;
}

#ifndef _WIN32
// The running user's home: $HOME when set, else the account database's entry.
bool userHome(char (&out)[kMaxPath]) {
    if (const char* home = std::getenv("HOME"); home && *home)
        return copyWhole(out, home, "");
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir)
        return false;
    return copyWhole(out, found->pw_dir, "");
}
#endif

} // namespace

bool expandUserHome(char (&out)[kMaxPath], const char* path) {
#ifndef _WIN32
    if (path[0] == '~' && path[1] == kPathSeparator) {
        char home[kMaxPath];
        if (!userHome(home)) {
            out[0] = '\0';
            return false;
        }
        return copyWhole(out, home, path + 1);
    }
#endif
    return copyWhole(out, path, "");
}

bool isDirectory(const char* path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
#endif
}
