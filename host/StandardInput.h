// SPDX-License-Identifier: MIT
// Standard input as a descriptor libsndfile reads whole. libsndfile streams most types from a
// pipe, but reads FLAC, CAF and RF64 whole only from a file it can seek in (from a pipe FLAC
// fails, CAF reads as empty and RF64 loses its last frame): a pipe carrying one of them is copied
// into a spool file first, an unnamed temporary file that disappears when it is closed, even on
// an interrupt.
#pragma once

#include <string>

struct StandardInput {
    int descriptor = 0;
    // The spool file's descriptor is the caller's to close; standard input's is not.
    bool spooled = false;
    // "FLAC", "CAF" or "RF64" when spooled.
    std::string spooledType;
};

// Throws RenderError naming the cause when the spool cannot be made or filled.
StandardInput openStandardInput();
