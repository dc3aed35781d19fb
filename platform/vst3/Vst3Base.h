// SPDX-License-Identifier: MIT
// The base of the VST 3 interface, written from its published facts: the scalar types, result
// codes, the 16-byte interface and class identifiers, and the reference-counted base interface
// every other interface extends.
//
// Every interface is a class of pure virtual functions without a destructor, so its table of
// functions has the COM layout hosts expect: queryInterface, addRef, release, then the
// interface's own functions in declaration order. On 32-bit Windows the functions use the
// stdcall convention.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VST3_CALL __stdcall
#else
#define VST3_CALL
#endif

namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using FIDString = const char*;

// Result codes: the COM values on Windows, small integers elsewhere.
#if defined(_WIN32)
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif
inline constexpr tresult kResultTrue = kResultOk;

// A 16-byte identifier as it travels through the interface (a TUID): a plain byte array.
using TUID = char[16];

// An identifier built from the four 32-bit words it is published as. Windows stores it in the
// COM GUID order: the first word little-endian, the second word's two halves each little-endian
// (high half first), the last two words big-endian. Elsewhere all four words are big-endian.
struct Uid {
    char bytes[16];

    static constexpr Uid fromWords(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
        Uid uid{};
        auto put = [&uid](int at, uint32_t word, int shift) {
            uid.bytes[at] = static_cast<char>((word >> shift) & 0xFFu);
        };
#if defined(_WIN32)
        put(0, w1, 0), put(1, w1, 8), put(2, w1, 16), put(3, w1, 24);
        put(4, w2, 16), put(5, w2, 24), put(6, w2, 0), put(7, w2, 8);
#else
        put(0, w1, 24), put(1, w1, 16), put(2, w1, 8), put(3, w1, 0);
        put(4, w2, 24), put(5, w2, 16), put(6, w2, 8), put(7, w2, 0);
#endif
        put(8, w3, 24), put(9, w3, 16), put(10, w3, 8), put(11, w3, 0);
        put(12, w4, 24), put(13, w4, 16), put(14, w4, 8), put(15, w4, 0);
        return uid;
    }

    // Whether the 16 bytes at other (a TUID from the other side, never null here) are this one.
    bool matches(const void* other) const {
        const auto* theirs = static_cast<const char*>(other);
        for (int i = 0; i < 16; ++i)
            if (theirs[i] != bytes[i])
                return false;
        return true;
    }
};
static_assert(sizeof(Uid) == 16);

// The base interface: interface lookup and reference counting.
class FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    // On success stores the interface in *object with one reference taken; otherwise stores null
    // and answers kNoInterface.
    virtual tresult VST3_CALL queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t VST3_CALL addRef() = 0;
    virtual uint32_t VST3_CALL release() = 0;
};

// Interfaces that a host hands the plug-in at initialisation.
class IPluginBase : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

    virtual tresult VST3_CALL initialize(FUnknown* context) = 0;
    virtual tresult VST3_CALL terminate() = 0;
};

// A byte stream from the host: state to save or restore. The read and write position is one.
class IBStream : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum SeekMode : int32_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

    virtual tresult VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult VST3_CALL seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_CALL tell(int64_t* position) = 0;
};

// A text of 128 UTF-16 code units, the size of every name the interface carries.
using String128 = char16[128];

} // namespace vst3
