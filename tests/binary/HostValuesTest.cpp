// SPDX-License-Identifier: MIT
// Values as hosts send them, through the built module: menu values rounded to six decimals,
// slice positions a float cannot hold exactly, loud but stable signals through the filters, and
// layout positions at the ends of the 32-bit range.
#include "tests/binary/AudioStream.h"
#include "tests/binary/ModuleCopy.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kModeParam = 0;
constexpr int32_t kPositionParam = 3;
constexpr int32_t kCutoffParam = 4;
constexpr int32_t kRepeatParam = 5;
constexpr int32_t kFilterParam = 7;
constexpr float kMenuStep = 1.0f / 128.0f;

class HostValuesTest : public ModuleCopy {
protected:
    void SetUp() override {
        ModuleCopy::SetUp();
        loadModule();
        // A first instance stores the skin choice, so every instance here reads the shipped
        // layout beside the module through it.
        PluginHost first(*library);
        ASSERT_NE(first.open(), nullptr);
        first.close();
    }

    // Both output channels of a fresh instance over `blocks` blocks of the test signal; before
    // each block, `scene` may set parameters or send MIDI.
    std::vector<float> render(int blocks, const std::function<void(PluginHost&, int)>& scene) {
        auto host = started(kBlock);
        EXPECT_NE(host, nullptr);
        if (!host)
            return {};
        Stream stream(*host);
        for (int b = 0; b < blocks; ++b) {
            scene(*host, b);
            stream.block(kBlock);
        }
        std::vector<float> out = stream.outputLeft;
        out.insert(out.end(), stream.outputRight.begin(), stream.outputRight.end());
        return out;
    }
};

// A six-decimal host sends k/128 as 0.007812, 0.015625 (exact), 0.023437, ... A value within
// 1/1000 of an entry plays that entry exactly; any other keeps the plain rule: the mode
// truncates (0.012 is 1.536: Fine), the filter acts only on an entry (0.0039 is 0.4992: none).
TEST_F(HostValuesTest, RoundedMenuValuesPlayTheEntryTheyRoundFrom) {
    const struct {
        int32_t parameter;
        float sent;
        float playsAs;
        float differsFrom;
    } cases[] = {
        {kModeParam, 0.007812f, kMenuStep, 0.0f},
        {kModeParam, 0.007813f, kMenuStep, 0.0f},
        {kModeParam, 0.015625f, 2 * kMenuStep, kMenuStep},
        {kModeParam, 0.012f, kMenuStep, 2 * kMenuStep},
        {kFilterParam, 0.007812f, kMenuStep, 0.0f},
        {kFilterParam, 0.015624f, 2 * kMenuStep, kMenuStep},
        {kFilterParam, 0.023437f, 0.0f, 2 * kMenuStep},
        {kFilterParam, 0.0039f, 0.0f, kMenuStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " at " << c.sent);
        // The mode through a held note 50; the filter through a switch repeat with the cutoff
        // open. Either way the repeat starts at block 60 and plays for 40 blocks.
        auto scene = [&c](float value) {
            return [&c, value](PluginHost& host, int b) {
                if (b == 0) {
                    host.setParameter(c.parameter, value);
                    host.setParameter(kCutoffParam, 0.0f);
                }
                if (b == 60 && c.parameter == kModeParam) {
                    EXPECT_EQ(host.sendEvents(std::vector{PluginHost::midiEvent(0, 0x90, 50, 100)}),
                              1);
                }
                if (b == 60 && c.parameter == kFilterParam)
                    host.setParameter(kRepeatParam, 1.0f);
            };
        };
        const std::vector<float> sent = render(100, scene(c.sent));
        EXPECT_TRUE(sent == render(100, scene(c.playsAs))) << "not the entry it rounds from";
        EXPECT_FALSE(sent == render(100, scene(c.differsFrom))) << "the scene cannot tell";
    }
}

// The menus show the entry the engine plays, and no entry for a value that selects none.
TEST_F(HostValuesTest, MenusShowTheEntryTheEnginePlays) {
    auto picture = [this](float mode, float filter) {
        auto host = started(kBlock);
        EXPECT_NE(host, nullptr);
        if (!host)
            return std::vector<char>{};
        host->setParameter(kModeParam, mode);
        host->setParameter(kFilterParam, filter);
        return editorPicture(*host);
    };
    const std::vector<char> fineLowPass = picture(kMenuStep, kMenuStep);
    ASSERT_FALSE(fineLowPass.empty());
    EXPECT_EQ(picture(0.007812f, 0.007812f), fineLowPass);
    // 0.012 plays Fine (1.536 truncated), though Pitched is the nearer entry.
    EXPECT_EQ(picture(0.012f, kMenuStep), fineLowPass);
    EXPECT_NE(picture(2 * kMenuStep, kMenuStep), fineLowPass);
    // 0.0039 filters nothing: the filter menu names no entry, as for any value beyond them.
    EXPECT_EQ(picture(kMenuStep, 0.0039f), picture(kMenuStep, 5 * kMenuStep));
    EXPECT_NE(picture(kMenuStep, 0.0039f), fineLowPass);
    EXPECT_NE(picture(kMenuStep, 0.0039f), picture(kMenuStep, 0.0f)) << "Off is an entry";
}

// Notes and controls set positions of k/6, which floats hold only roughly; each still selects
// row k of the division table (1/4, 1/2, 1, 1.5, 2, 3 and 4 beats: 22050 samples a beat at
// 44.1 kHz and 120 bpm). A position just short of a row boundary keeps the row below.
TEST_F(HostValuesTest, SwitchRepeatSlicesFollowTheDivisionRowOfThePosition) {
    const struct {
        float position;
        int64_t slice;
    } cases[] = {
        {float(0.0 / 6), 5512},  {float(1.0 / 6), 11025}, {float(2.0 / 6), 22050},
        {float(3.0 / 6), 33075}, {float(4.0 / 6), 44100}, {float(5.0 / 6), 66150},
        {float(6.0 / 6), 88200}, {0.333332f, 11025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto host = started(kBlock);
        ASSERT_NE(host, nullptr);
        host->setParameter(kPositionParam, c.position);
        Stream stream(*host);
        stream.blocks(180);
        host->setParameter(kRepeatParam, 1.0f);
        const int64_t start = stream.time;
        while (stream.time < start + c.slice)
            stream.block(kBlock);
        EXPECT_EQ(stream.firstMismatch(start, start + c.slice, c.slice), -1);
    }
}

// Four beats at 120 bpm are two seconds: at every rate the repeat replays the two seconds before
// the switch, the rings being sized for the rate the host resumes the instance at.
TEST_F(HostValuesTest, TheLongestSliceIsTwoSecondsAtEveryRate) {
    for (const int64_t rate : {48000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        auto host = started(kBlock, static_cast<float>(rate));
        ASSERT_NE(host, nullptr);
        host->setParameter(kPositionParam, 1.0f);
        Stream stream(*host);
        while (stream.time < 2 * rate + kBlock)
            stream.block(kBlock);
        host->setParameter(kRepeatParam, 1.0f);
        const int64_t start = stream.time;
        while (stream.time < start + 2 * rate)
            stream.block(kBlock);
        EXPECT_EQ(stream.firstMismatch(start, start + 2 * rate, 2 * rate), -1);
    }
}

// A loud but stable signal through a switch repeat's low-pass filter (cutoff in the middle, about
// 1.2 kHz, no resonance) is filtered, never zeroed: DC at 70 settles at 70, a 40 Hz tone of
// amplitude 100 passes.
TEST_F(HostValuesTest, LoudStableSignalsPassTheFilterWithoutZeroedSamples) {
    const struct {
        const char* what;
        std::function<float(int64_t)> signal;
    } cases[] = {
        {"DC at 70", [](int64_t) { return 70.0f; }},
        {"40 Hz at 100",
         [](int64_t t) {
             return float(100.0 * std::sin(2.0 * std::numbers::pi * 40.0 * double(t) / 44100.0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = started(kBlock);
        ASSERT_NE(host, nullptr);
        host->setParameter(kFilterParam, kMenuStep);
        host->setParameter(kCutoffParam, 0.5f);
        std::vector<float> in[2], out[2];
        for (auto& channel : in)
            channel.resize(kBlock);
        for (auto& channel : out)
            channel.resize(kBlock);
        float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        int zeroed = 0;
        float last = 0.0f;
        for (int b = 0; b < 200; ++b) {
            if (b == 40)
                host->setParameter(kRepeatParam, 1.0f);
            for (int32_t i = 0; i < kBlock; ++i)
                in[0][std::size_t(i)] = in[1][std::size_t(i)] = c.signal(int64_t(b) * kBlock + i);
            host->processReplacing(inputs, outputs, kBlock);
            // The filter starts from silence, so its first output is 0.
            for (int32_t i = b == 40 ? 1 : 0; i < kBlock && b >= 40; ++i)
                for (const auto& channel : out)
                    zeroed += channel[std::size_t(i)] == 0.0f;
            last = out[0][kBlock - 1];
        }
        EXPECT_EQ(zeroed, 0);
        EXPECT_TRUE(std::isfinite(last));
        if (c.what[0] == 'D') {
            EXPECT_NEAR(last, 70.0f, 0.01f);
        }
    }
}

// Layout positions at the ends of the 32-bit range: the controls that do not fit are not built,
// the others work, and nothing computes past the range (the sanitizer build traps on that).
TEST_F(HostValuesTest, LayoutPositionsAtTheIntegerLimitsOpenAWorkingEditor) {
    std::ofstream(skins / "param.txt")
        << "0 Mode Menu 0 2147483600 72 Beats,Fine,Pitched$ 0 0 2 1\n"
           "1 Pad XYPad 0 -2147483648 -2147483648 pad$ 0 0 127 0\n"
           "3 Position Knob 0 231 2147483647 Slice length$ 0 0 127 1\n"
           "5 Repeat SliderH 0 2147483647 210 Repeat switch$ 0 0 1 0\n"
           "6 Reverse SliderH 0 -16777216 210 Direction$ 0 0 1 0\n"
           "9 Resonance Knob 0 341 110 Filter resonance$ 0 0 127 1\n";
    auto host = started(kBlock);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->text(effGetParamName, 0), "Mode");
    ASSERT_EQ(host->dispatch(effEditOpen), 1);
    host->dispatch(effEditIdle);
    for (int32_t p = 0; p < 10; ++p)
        host->setParameter(p, 0.5f);
    host->dispatch(effEditIdle);
    host->dispatch(effEditClose);
    EXPECT_EQ(host->getParameter(9), 0.5f);
}

} // namespace
