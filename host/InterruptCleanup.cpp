// SPDX-License-Identifier: MIT
#include "host/InterruptCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Lock-free slots: the handler may run between any two instructions of the main program.
std::array<std::atomic<const char*>, 32> gTemporaryFiles{};

extern "C" void removeTemporaryFiles(int signalNumber) {
    for (auto& slot : gTemporaryFiles)
        if (const char* path = slot.load())
            unlink(path);
    // The handler was reset to the default on entry: this ends the program by the signal.
    std::raise(signalNumber);
}

} // namespace

namespace interrupt_cleanup {

void install() {
    struct sigaction action {};
    action.sa_handler = &removeTemporaryFiles;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signalNumber, &action, nullptr);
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
