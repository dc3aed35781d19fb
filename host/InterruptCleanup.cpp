// SPDX-License-Identifier: MIT
#include "host/InterruptCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr std::array kCleanedSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Lock-free slots: the handler may run between any two instructions of the main program.
std::array<std::atomic<const char*>, 32> gTemporaryFiles{};

// The handler stays installed and every cleaned signal is blocked while it runs, so signals that
// follow the first (a second Ctrl-C, SIGTERM from a script) wait until every file is gone: a
// handler reset on entry would let the next one end the program by its default action midway.
// Only then does the signal's own default action end the program, so the shell sees the usual
// status.
extern "C" void removeTemporaryFiles(int signalNumber) {
    for (auto& slot : gTemporaryFiles)
        if (const char* path = slot.load())
            unlink(path);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signalNumber);
    raise(signalNumber);
    // The raised signal is blocked here until this unblocks it: then it ends the program.
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
}

sigset_t cleanedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kCleanedSignals)
        sigaddset(&set, signalNumber);
    return set;
}

} // namespace

namespace interrupt_cleanup {

void install() {
    struct sigaction action {};
    action.sa_handler = &removeTemporaryFiles;
    action.sa_mask = cleanedSignals();
    for (int signalNumber : kCleanedSignals)
        sigaction(signalNumber, &action, nullptr);
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = cleanedSignals();
    sigprocmask(SIG_BLOCK, &set, &previous);
}

SignalsHeld::~SignalsHeld() {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

WorkerSignalMask::WorkerSignalMask() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kCleanedSignals)
        if (signalNumber != SIGPIPE)
            sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

WorkerSignalMask::~WorkerSignalMask() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void remember(const char* path) {
    for (auto& slot : gTemporaryFiles) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path))
            return;
    }
}

void forget(const char* path) {
    for (auto& slot : gTemporaryFiles) {
        const char* expected = path;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

} // namespace interrupt_cleanup
