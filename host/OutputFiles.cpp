// SPDX-License-Identifier: MIT
#include "host/OutputFiles.h"

#include "host/RenderError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a write to path lands in: a symbolic link (or a chain of them) is followed to its
// target, which need not exist yet.
std::string writtenFile(const std::string& path) {
    constexpr int kMostLinks = 40;
    std::filesystem::path current = path;
    for (int step = 0; step < kMostLinks; ++step) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)))
            return current.string();
        const auto target = std::filesystem::read_symlink(current, error);
        if (error)
            throw RenderError("cannot follow the link " + path + ": " + error.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw RenderError("cannot follow the link " + path + ": too many levels of links");
}

// No write permission for anyone, or none for this user. The permission bits count even for the
// superuser, whom access() would let write anything.
bool isReadOnly(const std::string& path, const struct stat& status) {
    return (status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

} // namespace

OutputFiles::OutputFiles(ExistingOutput existing, const std::vector<std::string>& names)
    : existing(existing) {
    for (const std::string& name : names) {
        struct stat status {};
        if (name == kStandardStream) {
            // Standard input redirected from a file is that file.
            if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode))
                inputs.push_back({status.st_dev, status.st_ino, "(standard input)"});
            continue;
        }
        if (name.empty() || stat(name.c_str(), &status) != 0)
            continue;
        inputs.push_back({status.st_dev, status.st_ino, name});
    }
}

AtomicOutputFile& OutputFiles::prepare(const std::string& path) {
    const std::string target = writtenFile(path);
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        for (const FileIdentity& input : inputs)
            if (input.device == status.st_dev && input.inode == status.st_ino)
                throw RenderError("the output " + path + " is the input " + input.name +
                                  "; name another output file");
        if (S_ISDIR(status.st_mode))
            throw RenderError("cannot write " + path + ": it is a folder");
        if (!S_ISREG(status.st_mode))
            throw RenderError("cannot write " + path + ": it is not a regular file");
        if (isReadOnly(target, status))
            throw RenderError(path + " exists and is read-only; it is not replaced");
        if (existing == ExistingOutput::Refuse)
            throw RenderError(path + " exists; give -y (--overwrite) to replace it");
    }
    if (std::find(targets.begin(), targets.end(), target) != targets.end())
        throw RenderError(path + " is named for two outputs");
    files.push_back(std::make_unique<AtomicOutputFile>(target));
    targets.push_back(target);
    return *files.back();
}

void OutputFiles::commitAll() {
    // Every file is known to be whole before the first target is replaced.
    for (auto& file : files)
        file->seal();
    for (auto& file : files)
        file->commit();
}
