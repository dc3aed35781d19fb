// SPDX-License-Identifier: MIT
// Kestra.lv2's state: one portable chunk property holding the plug-in layer's state (the bank
// and the current program), saved and restored through the state interface and through lilv as
// hosts do, byte for byte; bad data refused with nothing changed; and states saved by the other
// formats (a VST 2 bank, a CLAP and a VST 3 state) loading into LV2 and back.
#include "host/ClapHost.h"
#include "host/Vst3Host.h"
#include "tests/lv2/Lv2Rig.h"
#include "tests/vst3/Vst3Rig.h"

#include <atomic>
#include <thread>

namespace {

using namespace lv2rig;

class Lv2StateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules; }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }

    static std::vector<std::byte> chunkOf(Lv2Instance& instance) {
        std::vector<Lv2Instance::Property> properties;
        EXPECT_EQ(instance.save(&properties), lv2::StateStatus::Success);
        EXPECT_EQ(properties.size(), 1u);
        return properties.empty() ? std::vector<std::byte>{} : properties[0].value;
    }
    static lv2::StateStatus restoreChunk(Lv2Instance& instance, std::span<const uint8_t> bytes) {
        const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
        return instance.restore({{instance.urids().map(kStateKey),
                                  instance.urids().map(lv2::uri::kAtomChunk),
                                  lv2::kStateIsPod | lv2::kStateIsPortable,
                                  {data, data + bytes.size()}}});
    }
    static std::span<const uint8_t> bytesOf(const std::vector<std::byte>& chunk) {
        return {reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()};
    }
    // A session of edits: a program of the bank renamed by its values, the current one changed.
    static void edit(Lv2Instance& instance) {
        instance.control(kPosition) = 0.4f;
        instance.control(kFilter) = 2.0f;
        instance.control(kResonance) = 0.3f;
        instance.control(kRepeat) = 1.0f;
        rig::StereoBuffers buffers(256);
        instance.run(buffers.inputs, buffers.outputs, 256);
    }

    static Modules* modules;
};
Modules* Lv2StateTest::modules = nullptr;

TEST_F(Lv2StateTest, StateIsOnePortableChunkPropertyUnderThePluginsUri) {
    auto instance = modules->lv2(48000.0, 256);
    ASSERT_TRUE(instance && instance->hasStateInterface());
    edit(*instance);
    std::vector<Lv2Instance::Property> properties;
    ASSERT_EQ(instance->save(&properties), lv2::StateStatus::Success);
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_STREQ(instance->urids().unmap(properties[0].key), kStateKey);
    EXPECT_STREQ(instance->urids().unmap(properties[0].type), lv2::uri::kAtomChunk);
    EXPECT_EQ(properties[0].flags & (lv2::kStateIsPod | lv2::kStateIsPortable),
              lv2::kStateIsPod | lv2::kStateIsPortable);
    EXPECT_FALSE(properties[0].value.empty());
}

// Saved, restored into a fresh instance, saved again: the same bytes; and with the host's ports
// at the saved values, the restored instance sounds as the one that saved.
TEST_F(Lv2StateTest, StateRoundTripsByteForByteAndSoundsTheSame) {
    auto first = modules->lv2(48000.0, 256);
    auto second = modules->lv2(48000.0, 256);
    ASSERT_TRUE(first && second);
    edit(*first);
    const std::vector<std::byte> saved = chunkOf(*first);
    ASSERT_EQ(restoreChunk(*second, bytesOf(saved)), lv2::StateStatus::Success);
    EXPECT_EQ(chunkOf(*second), saved);
    auto fresh = modules->lv2(48000.0, 256);
    EXPECT_NE(chunkOf(*fresh), saved);

    for (int32_t index = 0; index < 10; ++index)
        second->control(index) = first->control(index);
    std::vector<SceneBlock> scene(30);
    scene[10].midi = {{0, 0x90, 55, 100}};
    EXPECT_EQ(firstDifference(renderLv2(*second, scene, 256, 4), renderLv2(*first, scene, 256, 4)),
              std::size_t(2 * 256 * 30));
}

// After a restore the control ports are the host's again at the next run: a port the host set
// after the restore is what plays and what the next save holds.
TEST_F(Lv2StateTest, AfterARestoreTheNextRunTakesTheHostsPorts) {
    auto edited = modules->lv2(48000.0, 256);
    auto restored = modules->lv2(48000.0, 256);
    auto reference = modules->lv2(48000.0, 256);
    ASSERT_TRUE(edited && restored && reference);
    edit(*edited);
    ASSERT_EQ(restoreChunk(*restored, bytesOf(chunkOf(*edited))), lv2::StateStatus::Success);
    // The host's ports say: no repeat, position 0.7; the reference instance only ever had those.
    for (Lv2Instance* instance : {restored.get(), reference.get()}) {
        instance->control(kPosition) = 0.7f;
        instance->control(kRepeat) = 0.0f;
    }
    std::vector<SceneBlock> scene(20);
    scene[5].midi = {{0, 0x90, 50, 100}};
    EXPECT_EQ(
        firstDifference(renderLv2(*restored, scene, 256, 8), renderLv2(*reference, scene, 256, 8)),
        std::size_t(2 * 256 * 20));
}

TEST_F(Lv2StateTest, LilvStatesRoundTripWithTheirPortValues) {
    auto first = modules->lv2(48000.0, 256);
    auto second = modules->lv2(48000.0, 256);
    ASSERT_TRUE(first && second);
    edit(*first);
    const std::string text = first->saveLilvState();
    ASSERT_NE(text.find(kStateKey), std::string::npos) << text;
    ASSERT_TRUE(second->restoreLilvState(text));
    for (int32_t index = 0; index < 10; ++index)
        EXPECT_EQ(second->control(index), first->control(index)) << index;
    EXPECT_EQ(second->saveLilvState(), text);
    EXPECT_EQ(chunkOf(*second), chunkOf(*first));
}

// Short, long and foreign data, a property of another type, and no property at all are refused,
// and the instance keeps the state it had.
TEST_F(Lv2StateTest, BadStatesAreRefusedAndChangeNothing) {
    auto instance = modules->lv2(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    edit(*instance);
    const std::vector<std::byte> before = chunkOf(*instance);
    auto donor = modules->lv2(48000.0, 256);
    const std::vector<std::byte> good = chunkOf(*donor);

    std::vector<uint8_t> shortData(bytesOf(good).begin(), bytesOf(good).end() - 1);
    std::vector<uint8_t> longData(bytesOf(good).begin(), bytesOf(good).end());
    longData.push_back(0);
    std::vector<uint8_t> foreign(bytesOf(good).begin(), bytesOf(good).end());
    foreign[0] ^= 0x20;
    for (const auto* data : {&shortData, &longData, &foreign}) {
        EXPECT_NE(restoreChunk(*instance, *data), lv2::StateStatus::Success);
        EXPECT_EQ(chunkOf(*instance), before);
    }
    const auto* raw = reinterpret_cast<const std::byte*>(good.data());
    EXPECT_EQ(instance->restore({{instance->urids().map(kStateKey),
                                  instance->urids().map("http://lv2plug.in/ns/ext/atom#String"),
                                  lv2::kStateIsPod,
                                  {raw, raw + good.size()}}}),
              lv2::StateStatus::BadType);
    EXPECT_EQ(instance->restore({}), lv2::StateStatus::NoProperty);
    EXPECT_EQ(chunkOf(*instance), before);
}

// LV2 lets a host save state while the audio thread runs: each save is a state that restores,
// whatever the runs were changing meanwhile (the thread sanitizer build watches for races).
TEST_F(Lv2StateTest, SavingWhileRunningGivesWholeStates) {
    auto running = modules->lv2(48000.0, 256);
    auto other = modules->lv2(48000.0, 256);
    ASSERT_TRUE(running && other);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        rig::StereoBuffers buffers(256);
        for (int run = 0; !stop.load(); ++run) {
            running->control(kPosition) = float(run % 10) / 10.0f;
            running->control(kFilter) = float(run % 3);
            if (run % 5 == 0)
                running->midi(3, 0x90, 50, 100);
            running->run(buffers.inputs, buffers.outputs, 256);
        }
    });
    for (int save = 0; save < 50; ++save) {
        const std::vector<std::byte> chunk = chunkOf(*running);
        ASSERT_EQ(restoreChunk(*other, bytesOf(chunk)), lv2::StateStatus::Success) << save;
    }
    stop = true;
    audio.join();
}

// A VST 2 bank (the chunk a VST 2 host stores) restores into LV2: with the host's ports at the
// program's values, LV2 plays on as the VST 2 instance does; and the LV2 state carries the bank
// on into Kestra.clap, which shows the current program's values.
TEST_F(Lv2StateTest, AVst2BankLoadsIntoLv2AndOnIntoClap) {
    constexpr int32_t kFrames = 256;
    auto vst2 = rig::startedHost(*modules->vst2(), 48000.0f, kFrames);
    ASSERT_NE(vst2, nullptr);
    vst2->dispatch(effSetProgram, 0, 3);
    vst2->setParameter(kPosition, 0.25f);
    vst2->setParameter(kFilter, 1.0f / 128);
    vst2->setParameter(kCutoff, 0.6f);
    const std::vector<uint8_t> bank = vst2->getChunk(false);
    ASSERT_EQ(bank.size(), std::size_t(rig::kBankChunkBytes));

    auto lv2 = modules->lv2(48000.0, kFrames);
    ASSERT_NE(lv2, nullptr);
    ASSERT_EQ(restoreChunk(*lv2, bank), lv2::StateStatus::Success);
    for (int32_t index = 0; index < 10; ++index) {
        const float value = vst2->getParameter(index);
        lv2->control(index) = index == kMode || index == kFilter ? std::round(value * 128) : value;
    }
    std::vector<SceneBlock> scene(40);
    scene[20].midi = {{10, 0x90, 50, 100}};
    const std::vector<float> expected = renderVst2(*vst2, scene, kFrames, 6);
    EXPECT_EQ(firstDifference(renderLv2(*lv2, scene, kFrames, 6), expected), expected.size());

    std::string error;
    auto clapModule = ClapModule::load(KESTRA_CLAP_PATH, &error);
    ASSERT_TRUE(clapModule) << error;
    ClapHost host;
    auto clap = ClapInstance::create(*clapModule, host, "com.qnfs.kestra", &error);
    ASSERT_TRUE(clap) << error;
    ASSERT_TRUE(clap->loadState(bytesOf(chunkOf(*lv2))));
    double value = 0.0;
    ASSERT_TRUE(clap->paramValue(kPosition, &value));
    EXPECT_FLOAT_EQ(float(value), 0.25f);
    ASSERT_TRUE(clap->paramValue(kCutoff, &value));
    EXPECT_FLOAT_EQ(float(value), 0.6f);
}

// The plug-in layer's one state: what Kestra.clap saves restores into LV2, and LV2 saves the
// same bytes; the same from the VST 3 bundle and back into it.
TEST_F(Lv2StateTest, ClapAndVst3StatesLoadIntoLv2AndBackByteForByte) {
    std::string error;
    auto clapModule = ClapModule::load(KESTRA_CLAP_PATH, &error);
    ASSERT_TRUE(clapModule) << error;
    ClapHost host;
    auto clap = ClapInstance::create(*clapModule, host, "com.qnfs.kestra", &error);
    ASSERT_TRUE(clap) << error;
    ClapEventList events;
    events.param(0, kPosition, 0.6);
    events.param(0, kFilter, 1.0);
    events.param(0, kReverse, 1.0);
    clap->flush(events);
    std::vector<uint8_t> clapState;
    ASSERT_TRUE(clap->saveState(&clapState));

    auto lv2 = modules->lv2(48000.0, 256);
    ASSERT_NE(lv2, nullptr);
    ASSERT_EQ(restoreChunk(*lv2, clapState), lv2::StateStatus::Success);
    const std::vector<std::byte> fromClap = chunkOf(*lv2);
    EXPECT_TRUE(std::equal(bytesOf(fromClap).begin(), bytesOf(fromClap).end(), clapState.begin(),
                           clapState.end()));

    auto vst3Module = vst3host::Vst3Module::load(KESTRA_VST3_BUNDLE, &error);
    ASSERT_TRUE(vst3Module) << error;
    auto vst3 = vst3host::Vst3Plugin::create(*vst3Module, &error);
    ASSERT_TRUE(vst3) << error;
    ASSERT_TRUE(vst3->start(48000.0, 256));
    rig::StereoBuffers buffers(256);
    vst3host::ParamChanges changes;
    changes.add(kPosition, 0, 0.3);
    changes.add(kRepeat, 0, 1.0);
    vst3rig::processBlock(*vst3, buffers, nullptr, &changes);
    const std::vector<uint8_t> vst3State = vst3->componentState();
    ASSERT_FALSE(vst3State.empty());

    auto other = modules->lv2(48000.0, 256);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(restoreChunk(*other, vst3State), lv2::StateStatus::Success);
    const std::vector<std::byte> fromVst3 = chunkOf(*other);
    auto back = vst3host::Vst3Plugin::create(*vst3Module, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->setComponentState(bytesOf(fromVst3)), vst3host::kResultOk);
    const std::vector<uint8_t> again = back->componentState();
    EXPECT_TRUE(
        std::equal(again.begin(), again.end(), bytesOf(fromVst3).begin(), bytesOf(fromVst3).end()));
}

} // namespace
