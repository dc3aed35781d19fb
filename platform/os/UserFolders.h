// SPDX-License-Identifier: MIT
// Folders of the running user and of the file system, as the skin catalogue needs them.
#pragma once

#include "platform/os/ModulePath.h"

// Writes path into out with a leading "~" followed by the path separator replaced by the running
// user's home directory ($HOME, else the account's home), when the platform has one (not
// Windows, where the path is taken as it is). False, and out empty, when the home directory is
// unknown or the result does not fit kMaxPath - 1 characters.
bool expandUserHome(char (&out)[kMaxPath], const char* path);

// Whether path names an existing directory.
bool isDirectory(const char* path);
