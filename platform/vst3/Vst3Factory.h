// SPDX-License-Identifier: MIT
// The VST 3 module's factory, written from its published facts: what the module says about its
// vendor and classes, and how a host creates an instance of a class. The module exports one
// function that hands out the factory (GetPluginFactory), plus the platform's load and unload
// entries (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on Windows).
#pragma once

#include "platform/vst3/Vst3Base.h"

namespace vst3 {

struct PFactoryInfo {
    enum Flags : int32_t { kNoFlags = 0, kClassesDiscardable = 1 << 0, kUnicode = 1 << 4 };
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    static constexpr int32_t kManyInstances = 0x7FFFFFFF;
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

// The class information with sub-categories, vendor and versions.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// The same with UTF-16 names.
struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

    virtual tresult VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_CALL countClasses() = 0;
    virtual tresult VST3_CALL getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Creates an instance of class cid and answers its interface iid in *object.
    virtual tresult VST3_CALL createInstance(FIDString cid, FIDString iid, void** object) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr Uid iid = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

    virtual tresult VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    static constexpr Uid iid = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

    virtual tresult VST3_CALL getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult VST3_CALL setHostContext(FUnknown* context) = 0;
};

// The module's exported entry points, as the host declares them.
using GetFactoryProc = IPluginFactory*(VST3_CALL*)();
#if defined(_WIN32)
using InitDllProc = bool (*)();
using ExitDllProc = bool (*)();
#else
using ModuleEntryProc = bool (*)(void* moduleHandle);
using ModuleExitProc = bool (*)();
#endif

// The class category of audio effects and instruments, and the sub-category of effects.
inline constexpr const char* kAudioEffectClass = "Audio Module Class";
inline constexpr const char* kEffectSubCategory = "Fx";

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, vendor) == 312);

} // namespace vst3
