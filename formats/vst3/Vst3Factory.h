// SPDX-License-Identifier: MIT
// The module's factory: one class, the Kestra audio effect. The factory is a single object that
// lives as long as the module; its reference count is kept but never frees it.
#pragma once

#include "platform/vst3/Vst3Factory.h"

namespace kestra_vst3 {

class Vst3Factory final : public vst3::IPluginFactory3 {
public:
    static Vst3Factory& instance();

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }

    vst3::tresult VST3_CALL getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t VST3_CALL countClasses() override { return 1; }
    vst3::tresult VST3_CALL getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    vst3::tresult VST3_CALL createInstance(vst3::FIDString cid, vst3::FIDString iid,
                                           void** object) override;
    vst3::tresult VST3_CALL getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
    vst3::tresult VST3_CALL getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
    vst3::tresult VST3_CALL setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }

private:
    Vst3Factory() = default;
};

} // namespace kestra_vst3
