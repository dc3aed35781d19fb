// SPDX-License-Identifier: MIT
// What a host shows of the parameters, through the built module: display texts and the
// parameter properties (effGetParameterProperties) that tell hosts which ones are switches.
#include "tests/binary/ModuleCopy.h"

#include <cstring>
#include <string>

namespace {

constexpr float kMenuStep = 1.0f / 128.0f;

class HostDisplayTest : public ModuleCopy {
protected:
    void SetUp() override {
        ModuleCopy::SetUp();
        loadModule();
        // A first instance stores the skin choice; this one reads the shipped layout through it.
        {
            PluginHost first(*library);
            ASSERT_NE(first.open(), nullptr);
            first.close();
        }
        host = std::make_unique<PluginHost>(*library);
        ASSERT_NE(host->open(), nullptr);
    }

    void TearDown() override {
        if (host && host->effect())
            host->close();
        host.reset();
        ModuleCopy::TearDown();
    }

    std::string display(int32_t index, float value) {
        host->setParameter(index, value);
        return host->text(effGetParamDisplay, index);
    }

    std::unique_ptr<PluginHost> host;
};

// Menus show the entry the engine plays (nothing for a value that selects none), switches show
// On or Off, every other parameter its value with five decimals; each text keeps to the 7
// characters (and terminator) the interface promises room for.
TEST_F(HostDisplayTest, MenusShowTheirEntrySwitchesOnOrOffTheRestTheirValue) {
    const struct {
        int32_t index;
        float value;
        const char* text;
    } cases[] = {
        {0, 0.0f, "Beats"},
        {0, kMenuStep, "Fine"},
        {0, 0.007812f, "Fine"},
        {0, 0.012f, "Fine"}, // 1.536 truncated
        {0, 2 * kMenuStep, "Pitched"},
        {0, 3 * kMenuStep, ""}, // mode 3 is no entry
        {7, 0.0f, "Off"},
        {7, 0.007812f, "Lo-pass"},
        {7, 2 * kMenuStep, "Hi-pass"},
        {7, 0.0039f, ""},
        {5, 1.0f, "On"},
        {5, 0.0f, "Off"},
        {6, 1.0f, "On"},
        {6, 0.0f, "Off"},
        {6, 0.4f, "Off"}, // plays forwards
        {3, 0.5f, "0.50000"},
        {4, 0.25f, "0.25000"},
        {9, 1.0f, "1.00000"},
        {1, 0.125f, "0.12500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display(c.index, c.value), c.text)
            << "parameter " << c.index << " at " << c.value;
}

// The repeat and reverse switches are announced as switches; the other parameters keep the
// host's own view. A record is filled only when the answer is 1.
TEST_F(HostDisplayTest, TheRepeatAndReverseParametersAreSwitches) {
    for (int32_t index = -1; index <= 10; ++index) {
        VstParameterProperties properties;
        std::memset(&properties, 0x5A, sizeof properties);
        const intptr_t answer = host->dispatch(effGetParameterProperties, index, 0, &properties);
        if (index == 5 || index == 6) {
            EXPECT_EQ(answer, 1) << index;
            EXPECT_EQ(properties.flags & kVstParameterIsSwitch, kVstParameterIsSwitch) << index;
        } else {
            EXPECT_EQ(answer, 0) << index;
            VstParameterProperties untouched;
            std::memset(&untouched, 0x5A, sizeof untouched);
            EXPECT_EQ(std::memcmp(&properties, &untouched, sizeof properties), 0) << index;
        }
    }
    EXPECT_EQ(host->dispatch(effGetParameterProperties, 5, 0, nullptr), 0);
}

} // namespace
