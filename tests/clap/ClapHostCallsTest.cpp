// SPDX-License-Identifier: MIT
// What a musician hears when a CLAP host pushes Kestra.clap hard: blocks with more events than
// the core queues at once (per block and at one sample), note-offs and chokes for any key or
// channel, a reset after a transport jump, and the tail the host is told of while a repeat runs.
#include "tests/clap/ClapRig.h"

#include <algorithm>
#include <functional>

namespace {

using namespace clapRig;

constexpr clap::Id kResonance = 9;

class ClapHostCallsTest : public ClapFixture {
protected:
    // A fresh instance, active and processing, with two seconds of the test signal recorded.
    std::unique_ptr<ClapInstance> primed(std::unique_ptr<Stream>* stream) {
        auto other = createInstance(*module, host);
        EXPECT_TRUE(other && other->activate(44100.0, 1, 4096) && other->startProcessing());
        if (!other)
            return other;
        *stream = std::make_unique<Stream>(*other);
        for (int b = 0; b < 90; ++b)
            (*stream)->block(1024);
        return other;
    }
};

// Renders frames of a constant input through an instance; answers the left output.
std::vector<float> renderConstant(ClapInstance& instance, uint32_t frames, float input,
                                  const ClapEventList& events = {}) {
    std::vector<float> inL(frames, input), inR(frames, input), outL(frames), outR(frames);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    EXPECT_EQ(instance.process(inputs, outputs, frames, events), clap::kProcessContinue);
    EXPECT_EQ(outL, outR) << "both channels alike";
    return outL;
}

struct CrowdedBlock {
    const char* what;
    std::function<void(ClapEventList&)> events; // a note-on at 0 and, last, what releases it
    int64_t release;                            // the sample the repeat ends at
};

// However many events a block or one sample holds, each takes effect at its sample: the repeat
// ends exactly where the last note-off is, and stays ended.
TEST_F(ClapHostCallsTest, EventsBeyondTheQueueAllTakeEffect) {
    const CrowdedBlock cases[] = {
        {"150 note-ons at one sample, their note-offs one per sample",
         [](ClapEventList& e) {
             for (int i = 0; i < 150; ++i)
                 e.note(10, clap::kEventNoteOn, 50);
             for (uint32_t i = 0; i < 150; ++i)
                 e.note(100 + i, clap::kEventNoteOff, 50, 0.0);
         },
         249},
        {"a note-off behind 200 parameter points at its sample",
         [](ClapEventList& e) {
             e.note(0, clap::kEventNoteOn, 50);
             for (int i = 0; i < 200; ++i)
                 e.param(300, kResonance, i / 200.0);
             e.note(300, clap::kEventNoteOff, 50, 0.0);
         },
         300},
        {"a note-off after 300 events in the block",
         [](ClapEventList& e) {
             e.note(0, clap::kEventNoteOn, 50);
             for (uint32_t i = 0; i < 300; ++i)
                 e.param(1 + i, kResonance, i / 300.0);
             e.note(400, clap::kEventNoteOff, 50, 0.0);
         },
         400},
        {"150 notes struck and released at one sample each",
         [](ClapEventList& e) {
             for (int i = 0; i < 150; ++i)
                 e.note(0, clap::kEventNoteOn, int16_t(48 + i % 7), 1.0, int16_t(i % 16));
             for (int i = 0; i < 150; ++i)
                 e.note(700, clap::kEventNoteOff, int16_t(48 + i % 7), 0.0, int16_t(i % 16));
         },
         700},
    };
    for (const CrowdedBlock& c : cases) {
        std::unique_ptr<Stream> stream;
        auto other = primed(&stream);
        ASSERT_TRUE(other);
        ClapEventList events;
        c.events(events);
        const int64_t start = stream->time;
        stream->block(4096, events);
        stream->block(1024);
        EXPECT_FALSE(stream->dryAt(start + c.release - 1)) << c.what << ": the repeat sounds";
        for (int64_t t = start + c.release; t < stream->time; ++t)
            ASSERT_TRUE(stream->dryAt(t)) << c.what << ": dry from the release on, " << t;
    }
}

// 200 points of one parameter in one block, spread or at one sample: the last one holds.
TEST_F(ClapHostCallsTest, TheLastOfManyParameterPointsHolds) {
    for (uint32_t spacing : {2u, 0u}) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        ClapEventList events;
        for (uint32_t i = 0; i < 200; ++i)
            events.param(spacing * i, kCutoff, i / 199.0);
        renderConstant(*other, 512, 0.0f, events);
        double cutoff = -1;
        ASSERT_TRUE(other->paramValue(kCutoff, &cutoff));
        EXPECT_EQ(cutoff, 1.0) << "points " << spacing << " samples apart";
        std::vector<uint8_t> saved;
        ASSERT_TRUE(other->saveState(&saved));
        EXPECT_EQ(bankValue(contentsOf(saved).bank, 0, kCutoff), 1.0f) << spacing;
    }
}

struct Note {
    int16_t channel;
    int16_t key;
};

struct Release {
    uint16_t type; // note-off or choke
    int16_t channel;
    int16_t key;
};

struct WildcardCase {
    const char* what;
    std::vector<Note> held;
    std::vector<Release> releases;
    bool ends;
};

// A note-off or choke for key -1 or channel -1 releases every held note it matches, as often as
// each was struck, and no other.
TEST_F(ClapHostCallsTest, WildcardNoteOffsAndChokesReleaseEveryMatchingNote) {
    const uint16_t off = clap::kEventNoteOff, choke = clap::kEventNoteChoke;
    const WildcardCase cases[] = {
        {"note-off, any key and channel", {{0, 50}, {0, 53}, {5, 60}}, {{off, -1, -1}}, true},
        {"choke, any key and channel", {{0, 50}, {0, 53}, {5, 60}}, {{choke, -1, -1}}, true},
        {"note-off, any key on channel 0", {{0, 50}, {0, 53}, {5, 60}}, {{off, 0, -1}}, false},
        {"then a choke, any key on channel 5",
         {{0, 50}, {0, 53}, {5, 60}},
         {{off, 0, -1}, {choke, 5, -1}},
         true},
        {"note-off, key 50 on any channel", {{0, 50}, {3, 50}, {9, 50}}, {{off, -1, 50}}, true},
        {"note-off, key 50 on any channel leaves key 51",
         {{0, 50}, {3, 51}},
         {{off, -1, 50}},
         false},
        {"a key struck twice, one note-off for any key", {{0, 50}, {0, 50}}, {{off, 0, -1}}, true},
    };
    for (const WildcardCase& c : cases) {
        std::unique_ptr<Stream> stream;
        auto other = primed(&stream);
        ASSERT_TRUE(other);
        ClapEventList events;
        for (const Note& note : c.held)
            events.note(0, clap::kEventNoteOn, note.key, 1.0, note.channel);
        for (const Release& release : c.releases)
            events.note(200, release.type, release.key, 0.0, release.channel);
        const int64_t start = stream->time;
        stream->block(1024, events);
        stream->block(1024);
        EXPECT_FALSE(stream->dryAt(start + 199)) << c.what << ": the repeat sounds";
        if (c.ends) {
            for (int64_t t = start + 200; t < stream->time; ++t)
                ASSERT_TRUE(stream->dryAt(t)) << c.what << ": dry from the release on, " << t;
        } else {
            EXPECT_FALSE(stream->dryAt(stream->time - 1)) << c.what << ": a note is still held";
        }
    }
}

struct ResetCase {
    const char* what;
    std::vector<std::pair<clap::Id, double>> before; // parameters set after two loud seconds
    bool noteAfterReset;                             // a four-beat note right after the reset
};

// After a reset the instance has heard nothing: with silence coming in, whatever repeat plays
// next (a long note repeat, or the switch repeat still on, through a resonant low-pass) is silent.
TEST_F(ClapHostCallsTest, ResetForgetsTheAudioAndTheFilters) {
    const ResetCase cases[] = {
        {"a four-beat note after the reset", {}, true},
        {"the switch repeat through a resonant low-pass",
         {{kFilter, 1}, {kResonance, 0.9}, {kCutoff, 0.3}, {kPosition, 0.5}, {kRepeat, 1}},
         false},
    };
    for (const ResetCase& c : cases) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 4096));
        ASSERT_TRUE(other->startProcessing());
        // Two seconds of loud input, then the settings, then a little more of it.
        for (int b = 0; b < 22; ++b)
            renderConstant(*other, 4096, 0.25f);
        ClapEventList settings;
        for (const auto& [id, v] : c.before)
            settings.param(0, id, v);
        renderConstant(*other, 4096, 0.25f, settings);
        for (int b = 0; b < 3; ++b)
            renderConstant(*other, 4096, 0.25f);
        other->reset();
        ClapEventList note;
        if (c.noteAfterReset)
            note.note(0, clap::kEventNoteOn, 54); // four beats: two seconds at 120
        std::vector<float> out = renderConstant(*other, 4096, 0.0f, note);
        for (int b = 0; b < 10; ++b) {
            const std::vector<float> more = renderConstant(*other, 4096, 0.0f);
            out.insert(out.end(), more.begin(), more.end());
        }
        const auto loud = std::find_if(out.begin(), out.end(), [](float s) { return s != 0.0f; });
        EXPECT_TRUE(loud == out.end()) << c.what << ": sample " << (loud - out.begin())
                                       << " replays audio from before the reset";
    }
}

struct TailCase {
    const char* what;
    std::function<void(ClapEventList&)> start, stop;
};

// While a repeat sounds the output goes on without input for as long as it is held: the tail is
// infinite then and 0 otherwise, and the host hears of each change from the audio thread.
TEST_F(ClapHostCallsTest, TheTailIsInfiniteWhileARepeatSoundsAndTheHostIsTold) {
    const TailCase cases[] = {
        {"the repeat switch", [](ClapEventList& e) { e.param(10, kRepeat, 1.0); },
         [](ClapEventList& e) { e.param(10, kRepeat, 0.0); }},
        {"a held note", [](ClapEventList& e) { e.note(10, clap::kEventNoteOn, 50); },
         [](ClapEventList& e) { e.note(10, clap::kEventNoteOff, 50, 0.0); }},
    };
    for (const TailCase& c : cases) {
        ClapHost tailHost;
        auto other = createInstance(*module, tailHost);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        const clap::Plugin* p = other->plugin();
        renderConstant(*other, 512, 0.0f);
        EXPECT_EQ(other->tail->get(p), 0u) << c.what;
        EXPECT_EQ(tailHost.tailChanges.load(), 0) << c.what;

        ClapEventList events;
        c.start(events);
        renderConstant(*other, 512, 0.0f, events);
        EXPECT_EQ(other->tail->get(p), UINT32_MAX) << c.what << ": infinite while it sounds";
        EXPECT_EQ(tailHost.tailChanges.load(), 1) << c.what;
        renderConstant(*other, 512, 0.0f);
        EXPECT_EQ(other->tail->get(p), UINT32_MAX) << c.what;
        EXPECT_EQ(tailHost.tailChanges.load(), 1) << c.what << ": told once per change";

        events.clear();
        c.stop(events);
        renderConstant(*other, 512, 0.0f, events);
        EXPECT_EQ(other->tail->get(p), 0u) << c.what << ": none once it ends";
        EXPECT_EQ(tailHost.tailChanges.load(), 2) << c.what;
        EXPECT_EQ(tailHost.wrongThreadCalls.load(), 0) << c.what;
    }
}

} // namespace
