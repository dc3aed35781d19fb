// SPDX-License-Identifier: MIT
// Counts what a thread does while it is inside an audio call: heap calls, locks, sleeps, file
// input and output and other system calls, through the interposer in AudioThreadGuard.cpp; and
// the page faults the thread takes there (getrusage's minor and major faults of the thread,
// read as the outermost scope opens and closes, less those inside host callbacks).
#pragma once

#include <atomic>

enum class AudioThreadCall { heap, lock, sleep, file, other, kinds };

// Marks the calling thread as inside an audio call for the scope's lifetime.
class AudioCallScope {
public:
    AudioCallScope();
    ~AudioCallScope();
    AudioCallScope(const AudioCallScope&) = delete;
    AudioCallScope& operator=(const AudioCallScope&) = delete;

private:
    bool outer;
    long faultsAtEntry = 0;
};

// Inside an audio call, marks the host's own work (its callback) as not the plug-in's.
class HostCallScope {
public:
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    bool outer;
    long faultsAtEntry = 0;
};

int audioThreadCalls(AudioThreadCall kind);
int audioThreadCallsOfAnyKind();
void resetAudioThreadCalls();

// Page faults inside audio calls since the last reset of this count (resetAudioThreadCalls
// leaves it), so a test can count from an instance's activation on.
long audioThreadPageFaults();
void resetAudioThreadPageFaults();
