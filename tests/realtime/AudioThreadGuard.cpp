// SPDX-License-Identifier: MIT
// The interposer: this program defines the C library's heap, lock, sleep and file entry points
// itself. The plug-in is loaded into the same process, so its calls (and those of the C++
// runtime it uses: operator new ends in malloc) resolve to these definitions, which count what
// happens while the calling thread is inside an audio call and then forward to the C library.
#include "tests/realtime/AudioThreadGuard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

thread_local bool inAudioCall = false;
std::atomic<int> counts[static_cast<int>(AudioThreadCall::kinds)];
std::atomic<long> pageFaults{0};

// Page faults the calling thread has taken so far.
long threadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void note(AudioThreadCall kind) {
    if (inAudioCall)
        counts[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
}

// The C library's own definition of a forwarded function, found once.
template <class Function> Function next(const char* name) {
    static_assert(sizeof(Function) == sizeof(void*));
    void* found = dlsym(RTLD_NEXT, name);
    if (!found)
        std::abort();
    Function function;
    __builtin_memcpy(&function, &found, sizeof function);
    return function;
}

// The C library's functions this file stands in for, found once, outside any audio call (the
// lookup itself may allocate).
struct Forwards {
    decltype(&::pthread_mutex_lock) pthread_mutex_lock =
        next<decltype(&::pthread_mutex_lock)>("pthread_mutex_lock");
    decltype(&::pthread_mutex_trylock) pthread_mutex_trylock =
        next<decltype(&::pthread_mutex_trylock)>("pthread_mutex_trylock");
    decltype(&::pthread_rwlock_rdlock) pthread_rwlock_rdlock =
        next<decltype(&::pthread_rwlock_rdlock)>("pthread_rwlock_rdlock");
    decltype(&::pthread_rwlock_wrlock) pthread_rwlock_wrlock =
        next<decltype(&::pthread_rwlock_wrlock)>("pthread_rwlock_wrlock");
    decltype(&::pthread_cond_wait) pthread_cond_wait =
        next<decltype(&::pthread_cond_wait)>("pthread_cond_wait");
    decltype(&::nanosleep) nanosleep = next<decltype(&::nanosleep)>("nanosleep");
    decltype(&::clock_nanosleep) clock_nanosleep =
        next<decltype(&::clock_nanosleep)>("clock_nanosleep");
    decltype(&::usleep) usleep = next<decltype(&::usleep)>("usleep");
    decltype(&::sleep) sleep = next<decltype(&::sleep)>("sleep");
    decltype(&::sched_yield) sched_yield = next<decltype(&::sched_yield)>("sched_yield");
    decltype(&::open) open = next<decltype(&::open)>("open");
    decltype(&::open64) open64 = next<decltype(&::open64)>("open64");
    decltype(&::fopen) fopen = next<decltype(&::fopen)>("fopen");
    decltype(&::fopen64) fopen64 = next<decltype(&::fopen64)>("fopen64");
    decltype(&::read) read = next<decltype(&::read)>("read");
    decltype(&::write) write = next<decltype(&::write)>("write");
    decltype(&::fread) fread = next<decltype(&::fread)>("fread");
    decltype(&::fwrite) fwrite = next<decltype(&::fwrite)>("fwrite");
    decltype(&::clock_gettime) clock_gettime = next<decltype(&::clock_gettime)>("clock_gettime");
    decltype(&::syscall) syscall = next<decltype(&::syscall)>("syscall");
};

const Forwards& forwards() {
    static const Forwards found;
    return found;
}

} // namespace

AudioCallScope::AudioCallScope() : outer(inAudioCall) {
    forwards();
    if (!outer)
        faultsAtEntry = threadFaults();
    inAudioCall = true;
}
AudioCallScope::~AudioCallScope() {
    if (!outer)
        pageFaults.fetch_add(threadFaults() - faultsAtEntry, std::memory_order_relaxed);
    inAudioCall = outer;
}

// The host's own faults come off the audio call's count.
HostCallScope::HostCallScope() : outer(inAudioCall) {
    if (outer)
        faultsAtEntry = threadFaults();
    inAudioCall = false;
}
HostCallScope::~HostCallScope() {
    if (outer)
        pageFaults.fetch_sub(threadFaults() - faultsAtEntry, std::memory_order_relaxed);
    inAudioCall = outer;
}

long audioThreadPageFaults() {
    return pageFaults.load(std::memory_order_relaxed);
}

void resetAudioThreadPageFaults() {
    pageFaults.store(0, std::memory_order_relaxed);
}

int audioThreadCalls(AudioThreadCall kind) {
    return counts[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

int audioThreadCallsOfAnyKind() {
    int total = 0;
    for (const auto& count : counts)
        total += count.load(std::memory_order_relaxed);
    return total;
}

void resetAudioThreadCalls() {
    for (auto& count : counts)
        count.store(0, std::memory_order_relaxed);
}

extern "C" {

// Heap.
void* malloc(size_t size) {
    note(AudioThreadCall::heap);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note(AudioThreadCall::heap);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    note(AudioThreadCall::heap);
    return __libc_realloc(block, size);
}
void free(void* block) {
    if (block)
        note(AudioThreadCall::heap);
    __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
    note(AudioThreadCall::heap);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note(AudioThreadCall::heap);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    note(AudioThreadCall::heap);
    void* block = __libc_memalign(alignment, size);
    if (!block)
        return 12; // ENOMEM
    *result = block;
    return 0;
}

// Locks.
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    note(AudioThreadCall::lock);
    return forwards().pthread_mutex_lock(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    note(AudioThreadCall::lock);
    return forwards().pthread_mutex_trylock(mutex);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    note(AudioThreadCall::lock);
    return forwards().pthread_rwlock_rdlock(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    note(AudioThreadCall::lock);
    return forwards().pthread_rwlock_wrlock(lock);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    note(AudioThreadCall::lock);
    return forwards().pthread_cond_wait(condition, mutex);
}

// Sleeps.
int nanosleep(const struct timespec* duration, struct timespec* remaining) {
    note(AudioThreadCall::sleep);
    return forwards().nanosleep(duration, remaining);
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration,
                    struct timespec* remaining) {
    note(AudioThreadCall::sleep);
    return forwards().clock_nanosleep(clock, flags, duration, remaining);
}
int usleep(useconds_t duration) {
    note(AudioThreadCall::sleep);
    return forwards().usleep(duration);
}
unsigned sleep(unsigned seconds) {
    note(AudioThreadCall::sleep);
    return forwards().sleep(seconds);
}
int sched_yield() {
    note(AudioThreadCall::sleep);
    return forwards().sched_yield();
}

// Files and other system calls.
int open(const char* path, int flags, ...) {
    note(AudioThreadCall::file);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return forwards().open(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    note(AudioThreadCall::file);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return forwards().open64(path, flags, mode);
}
FILE* fopen(const char* path, const char* mode) {
    note(AudioThreadCall::file);
    return forwards().fopen(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    note(AudioThreadCall::file);
    return forwards().fopen64(path, mode);
}
ssize_t read(int file, void* buffer, size_t size) {
    note(AudioThreadCall::file);
    return forwards().read(file, buffer, size);
}
ssize_t write(int file, const void* buffer, size_t size) {
    note(AudioThreadCall::file);
    return forwards().write(file, buffer, size);
}
size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    note(AudioThreadCall::file);
    return forwards().fread(buffer, size, count, stream);
}
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    note(AudioThreadCall::file);
    return forwards().fwrite(buffer, size, count, stream);
}
int clock_gettime(clockid_t clock, struct timespec* time) {
    note(AudioThreadCall::other);
    return forwards().clock_gettime(clock, time);
}
long syscall(long number, ...) {
    note(AudioThreadCall::other);
    va_list arguments;
    va_start(arguments, number);
    long words[6];
    for (long& word : words)
        word = va_arg(arguments, long);
    va_end(arguments);
    return forwards().syscall(number, words[0], words[1], words[2], words[3], words[4], words[5]);
}

} // extern "C"
