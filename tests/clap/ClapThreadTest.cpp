// SPDX-License-Identifier: MIT
// Kestra.clap with the host's threads at once, as the thread sanitizer build runs it: the audio
// thread processes blocks with notes and parameter events while the main thread reads values and
// texts, saves and loads state, and shows the editor whose pad edits come back through the blocks;
// and instances created at once on several threads, as the factory allows.
#include "tests/clap/ClapRig.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace clapRig;
namespace fs = std::filesystem;

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

class ClapThreadTest : public ClapFixture {
protected:
    void SetUp() override {
        setEnvironment("KESTRA_GUI", "headless");
        ClapFixture::SetUp();
    }
    void TearDown() override {
        ClapFixture::TearDown();
        setEnvironment("KESTRA_GUI_SCRIPT", "");
    }
};

TEST_F(ClapThreadTest, MainThreadWorkBesideTheAudioThread) {
    constexpr int kRounds = 40;
    startAt(44100.0, 256);
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    bool finite = true;
    std::map<clap::Id, int> openGestures;
    int values = 0;

    std::thread audio([&] {
        Stream stream(*instance);
        ClapEventList events;
        const clap::TransportEvent transport = ClapInstance::transportAt(132.0);
        uint32_t n = 0;
        while (running.load()) {
            events.clear();
            if (n % 7 == 0)
                events.note(n % 256, n % 14 ? clap::kEventNoteOn : clap::kEventNoteOff,
                            int16_t(48 + n % 7), 1.0);
            if (n % 5 == 0)
                events.param(n % 200, n % 10, double(n % 3) / 2.0);
            stream.block(256, events, &transport);
            for (const ClapEvent& event : instance->output().events()) {
                if (event.header.type == clap::kEventParamGestureBegin)
                    ++openGestures[event.gesture.paramId];
                else if (event.header.type == clap::kEventParamGestureEnd)
                    --openGestures[event.gesture.paramId];
                else
                    ++values;
            }
            instance->output().clear();
            for (std::size_t i = stream.outputLeft.size() - 256; i < stream.outputLeft.size(); ++i)
                finite = finite && std::isfinite(stream.outputLeft[i]);
            ++n;
            blocks.store(int(n));
        }
    });

    fs::create_directories(KESTRA_TEST_WORK_DIR);
    const fs::path script = fs::path(KESTRA_TEST_WORK_DIR) / "pointer.txt";
    std::ofstream(script) << "press 1 30 60\nstate 1 30 60\nstate 1 60 90\nstate 1 113 147\n";
    const clap::Plugin* p = instance->plugin();
    for (int round = 0; round < kRounds; ++round) {
        for (clap::Id id = 0; id < kParameters; ++id) {
            double v = 0.0;
            ASSERT_TRUE(instance->paramValue(id, &v));
            EXPECT_FALSE(instance->paramText(id, v).empty());
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(instance->saveState(&bytes));
        ASSERT_TRUE(instance->loadState(bytes));
        setEnvironment("KESTRA_GUI_SCRIPT", round % 4 == 0 ? script.string() : "");
        clap::Window window{};
#ifdef _WIN32
        window.api = "win32";
#else
        window.api = "x11";
#endif
        window.pointer = reinterpret_cast<void*>(uintptr_t(0x1234));
        ASSERT_TRUE(instance->gui->create(p, window.api, false));
        ASSERT_TRUE(instance->gui->setParent(p, &window));
        host.fireTimers(p);
        instance->gui->destroy(p);
        // Let the audio thread run between rounds.
        const int target = blocks.load() + 4;
        while (blocks.load() < target)
            std::this_thread::yield();
    }
    const int target = blocks.load() + 4;
    while (blocks.load() < target)
        std::this_thread::yield();
    running.store(false);
    audio.join();

    EXPECT_TRUE(finite);
    EXPECT_GT(values, 0) << "the pad's edits reached the host";
    for (const auto& [id, count] : openGestures)
        EXPECT_EQ(count, 0) << "gesture of parameter " << id << " left open";
    EXPECT_EQ(host.flushRequests.load(), 0) << "processing: the blocks carry the edits";
    EXPECT_EQ(host.wrongThreadCalls.load(), 0);
}

// create_plugin may be called from any thread: hosts that scan or load a project in parallel
// create instances at once, and each instance's construction reads where the module lies.
TEST_F(ClapThreadTest, InstancesCreatedAtOnceOnSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kInstancesEach = 3;
    std::atomic<int> ready{0};
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ClapHost threadHost; // this thread is its main thread
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kInstancesEach; ++i) {
                std::string error;
                auto made = ClapInstance::create(*module, threadHost, kPluginId, &error);
                if (made)
                    created.fetch_add(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), kThreads * kInstancesEach);
}

} // namespace
