// SPDX-License-Identifier: MIT
// An output file that appears whole or not at all: everything is written to a temporary file
// beside the target, which commit() renames over the target. Destroyed without a commit, the
// temporary file is removed, so a failed run leaves no partial output behind; an interrupt
// removes it too (InterruptCleanup). A replaced file's permissions carry over to the new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class AtomicOutputFile {
public:
    // Creates the temporary file; throws RenderError when the target's folder is not writable.
    explicit AtomicOutputFile(std::string target);
    ~AtomicOutputFile();

    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // The open temporary file; it stays owned by this object.
    int descriptor() const { return fd; }
    const std::string& target() const { return targetPath; }
    const std::string& temporary() const { return temporaryPath; }

    void write(std::span<const uint8_t> bytes);
    // Closes the temporary file; throws RenderError naming the cause when the close fails.
    void seal();
    // Seals the temporary file and renames it over the target; throws RenderError.
    void commit();

private:
    std::string targetPath;
    std::string temporaryPath;
    int fd = -1;
    bool committed = false;
};
