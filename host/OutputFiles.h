// SPDX-License-Identifier: MIT
// The files one run writes, checked before any work so that no file is harmed: an output is
// never one of the run's inputs (under any name or link), an existing file is replaced only when
// the user allowed it and never when it is read-only, and a symbolic link is written through to
// its target. Every output is prepared as a temporary file up front (which also proves its folder
// writable) and all of them appear together at commitAll(), when the whole job has succeeded.
#pragma once

#include "host/AtomicOutputFile.h"
#include "host/RenderJob.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class OutputFiles {
public:
    // inputs: the files the run reads; "-" and empty names are skipped.
    OutputFiles(ExistingOutput existing, const std::vector<std::string>& inputs);

    // Checks path and prepares its temporary file; throws RenderError naming what is wrong.
    AtomicOutputFile& prepare(const std::string& path);
    // Renames every prepared file over its target, in the order prepared.
    void commitAll();

private:
    struct FileIdentity {
        dev_t device;
        ino_t inode;
        std::string name;
    };

    ExistingOutput existing;
    std::vector<FileIdentity> inputs;
    std::vector<std::string> targets;
    std::vector<std::unique_ptr<AtomicOutputFile>> files;
};
