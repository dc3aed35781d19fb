// SPDX-License-Identifier: MIT
// Temporary output files that an interrupt must not leave behind. SIGINT, SIGTERM, SIGHUP and
// SIGPIPE remove every registered file and then end the program by the same signal, so the
// shell sees the usual exit status and the old outputs stay as they were.
#pragma once

namespace interrupt_cleanup {

// Installs the signal handlers; called once, before the first temporary file is made.
void install();
// path must stay valid until it is forgotten. Registration fails quietly when every slot is
// taken; the program makes far fewer files at a time than there are slots.
void remember(const char* path);
void forget(const char* path);

} // namespace interrupt_cleanup
