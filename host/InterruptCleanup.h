// SPDX-License-Identifier: MIT
// Temporary output files that an interrupt must not leave behind. SIGINT, SIGTERM, SIGHUP and
// SIGPIPE remove every registered file and then end the program by the same signal, so the
// shell sees the usual exit status and the old outputs stay as they were. Signals that arrive
// while the files are being removed wait until they are all gone.
#pragma once

#include <csignal>

namespace interrupt_cleanup {

// Installs the signal handlers; called once, before the first temporary file is made.
void install();
// path must stay valid until it is forgotten. Registration fails quietly when every slot is
// taken; the program makes far fewer files at a time than there are slots.
void remember(const char* path);
void forget(const char* path);

// Holds the cleaned signals back for its lifetime: a file made and remembered under it is never
// left behind by a signal between the two steps.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

// Held while a worker thread is started, which inherits its mask: SIGINT, SIGTERM and SIGHUP,
// sent to the whole process, then always reach the main thread, where SignalsHeld closes the
// window between making a temporary file and remembering it. SIGPIPE is left open: it goes to
// the thread whose write found the pipe closed.
class WorkerSignalMask {
public:
    WorkerSignalMask();
    ~WorkerSignalMask();
    WorkerSignalMask(const WorkerSignalMask&) = delete;
    WorkerSignalMask& operator=(const WorkerSignalMask&) = delete;

private:
    sigset_t previous;
};

} // namespace interrupt_cleanup
