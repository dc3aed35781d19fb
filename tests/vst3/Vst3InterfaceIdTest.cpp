// SPDX-License-Identifier: MIT
// Every interface identifier the project declares, against its published value, in the byte
// order of the platform the test runs on.
#include "platform/vst3/Vst3Controller.h"
#include "platform/vst3/Vst3Factory.h"
#include "platform/vst3/Vst3View.h"
#include "tests/vst3/PublishedUid.h"

#include <gtest/gtest.h>

namespace {

using namespace vst3;

struct PublishedId {
    const char* name;
    const Uid& declared;
    const char* published;
};

const PublishedId kIds[] = {
    {"FUnknown", FUnknown::iid, "00000000 00000000 C0000000 00000046"},
    {"IPluginBase", IPluginBase::iid, "22888DDB 156E45AE 8358B348 08190625"},
    {"IBStream", IBStream::iid, "C3BF6EA2 30994752 9B6BF990 1EE33E9B"},
    {"IPluginFactory", IPluginFactory::iid, "7A4D811C 52114A1F AED9D2EE 0B43BF9F"},
    {"IPluginFactory2", IPluginFactory2::iid, "0007B650 F24B4C0B A464EDB9 F00B2ABB"},
    {"IPluginFactory3", IPluginFactory3::iid, "4555A2AB C1234E57 9B122910 36878931"},
    {"IComponent", IComponent::iid, "E831FF31 F2D54301 928EBBEE 25697802"},
    {"IAudioProcessor", IAudioProcessor::iid, "42043F99 B7DA453C A569E79D 9AAEC33D"},
    {"IProcessContextRequirements", IProcessContextRequirements::iid,
     "2A654303 EF764E3D 95B5FE83 730EF6D0"},
    {"IParamValueQueue", IParamValueQueue::iid, "01263A18 ED074F6F 98C9D356 4686F9BA"},
    {"IParameterChanges", IParameterChanges::iid, "A4779663 0BB64A56 B44384A8 466FEB9D"},
    {"IEventList", IEventList::iid, "3A2C4214 346349FE B2C4F397 B9695A44"},
    {"IComponentHandler", IComponentHandler::iid, "93A0BEA3 0BD045DB 8E890B0C C1E46AC6"},
    {"IEditController", IEditController::iid, "DCD7BBE3 7742448D A874AACC 979C759E"},
    {"IMidiMapping", IMidiMapping::iid, "DF0FF9F7 49B74669 B63AB732 7ADBF5E5"},
    {"IUnitInfo", IUnitInfo::iid, "3D4BD6B5 913A4FD2 A886E768 A5EB92C1"},
    {"IPlugView", IPlugView::iid, "5BC32507 D06049EA A6151B52 2B755B29"},
    {"IPlugFrame", IPlugFrame::iid, "367FAF01 AFA94693 8D4DA2A0 ED0882A3"},
    {"IEventHandler", IEventHandler::iid, "561E65C9 13A0496F 813A2C35 654D7983"},
    {"ITimerHandler", ITimerHandler::iid, "10BDD94F 41424774 821FAD8F ECA72CA9"},
    {"IRunLoop", IRunLoop::iid, "18C35366 97764F1A 9C5B8385 7A871389"},
};

TEST(Vst3InterfaceIdTest, EveryDeclaredIdHasItsPublishedBytes) {
    for (const PublishedId& id : kIds)
        EXPECT_TRUE(published::same(id.declared.bytes, id.published)) << id.name;
}

// The byte order itself, on one id whose bytes are written out by hand.
TEST(Vst3InterfaceIdTest, ByteOrderIsThePlatformsOwn) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(IComponent::iid.bytes);
#ifdef _WIN32
    const unsigned char expected[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                        0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
    const unsigned char expected[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                        0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(Vst3InterfaceIdTest, ResultCodesAreThePlatformsOwn) {
#ifdef _WIN32
    EXPECT_EQ(static_cast<uint32_t>(kNoInterface), 0x80004002u); // E_NOINTERFACE
    EXPECT_EQ(static_cast<uint32_t>(kInvalidArgument), 0x80070057u);
#else
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kInvalidArgument, 2);
#endif
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultFalse, 1);
}

} // namespace
