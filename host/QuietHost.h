// SPDX-License-Identifier: MIT
// A host callback for programs that measure the plug-in's audio path: fixed answers from static
// storage, so the host side allocates, locks and waits on nothing the measurement would count.
#pragma once

#include "platform/vst2/VstAbi.h"

struct QuietHost {
    static inline VstTimeInfo time{};
    static inline intptr_t blockSize = 512;

    static intptr_t answer(int32_t opcode) {
        switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetTime:
            return reinterpret_cast<intptr_t>(&time);
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetSampleRate:
            return 44100;
        default:
            return 0;
        }
    }

    static intptr_t VSTCALLBACK callback(AEffect*, int32_t opcode, int32_t, intptr_t, void*,
                                         float) {
        return answer(opcode);
    }
};
