// SPDX-License-Identifier: MIT
#include "formats/vst3/Vst3Factory.h"

#include "formats/vst3/Utf16Text.h"
#include "formats/vst3/Vst3Effect.h"
#include "plugin/Descriptor.h"

#include <cstdio>
#include <cstring>

namespace kestra_vst3 {
namespace {

constexpr const char* kVendor = kPluginDescriptor.vendor;
constexpr const char* kName = kPluginDescriptor.name;
constexpr const char* kVersion = kPluginDescriptor.versionText;
// The interface version the declarations were written from.
constexpr const char* kInterfaceVersion = "VST 3.7.14";

template <std::size_t N> void copyText(char (&target)[N], const char* text) {
    std::snprintf(target, N, "%s", text);
}

} // namespace

Vst3Factory& Vst3Factory::instance() {
    static Vst3Factory factory;
    return factory;
}

tresult Vst3Factory::queryInterface(const TUID iid, void** object) {
    if (!object)
        return kInvalidArgument;
    if (iid && (FUnknown::iid.matches(iid) || IPluginFactory::iid.matches(iid) ||
                IPluginFactory2::iid.matches(iid) || IPluginFactory3::iid.matches(iid))) {
        *object = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
    if (!info)
        return kInvalidArgument;
    *info = {};
    copyText(info->vendor, kVendor);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

tresult Vst3Factory::getClassInfo(int32_t index, PClassInfo* info) {
    if (index != 0 || !info)
        return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, kEffectClassId.bytes, sizeof info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    copyText(info->category, kAudioEffectClass);
    copyText(info->name, kName);
    return kResultOk;
}

tresult Vst3Factory::getClassInfo2(int32_t index, PClassInfo2* info) {
    if (index != 0 || !info)
        return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, kEffectClassId.bytes, sizeof info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    copyText(info->category, kAudioEffectClass);
    copyText(info->name, kName);
    copyText(info->subCategories, kPluginDescriptor.vst3SubCategories);
    copyText(info->vendor, kVendor);
    copyText(info->version, kVersion);
    copyText(info->sdkVersion, kInterfaceVersion);
    return kResultOk;
}

tresult Vst3Factory::getClassInfoUnicode(int32_t index, PClassInfoW* info) {
    if (index != 0 || !info)
        return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, kEffectClassId.bytes, sizeof info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    copyText(info->category, kAudioEffectClass);
    toUtf16(info->name, 64, kName);
    copyText(info->subCategories, kPluginDescriptor.vst3SubCategories);
    toUtf16(info->vendor, 64, kVendor);
    toUtf16(info->version, 64, kVersion);
    toUtf16(info->sdkVersion, 64, kInterfaceVersion);
    return kResultOk;
}

tresult Vst3Factory::createInstance(FIDString cid, FIDString iid, void** object) {
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (!cid || !iid || !kEffectClassId.matches(cid))
        return kNoInterface;
    Vst3Effect* effect = Vst3Effect::create();
    if (!effect)
        return kOutOfMemory;
    const tresult answer = static_cast<IComponent*>(effect)->queryInterface(iid, object);
    static_cast<IComponent*>(effect)->release(); // the creation's own reference
    return answer;
}

} // namespace kestra_vst3
