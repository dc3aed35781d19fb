// SPDX-License-Identifier: MIT
// libFuzzer target: the .fxp and .fxb readers must read or refuse any bytes, never crash, and
// what they read must write back to a file they read the same way.
#include "host/PresetFile.h"
#include "host/RenderError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const BankPreset bank = readBankFile({data, size});
        if (bank.isChunk) {
            const BankPreset again = readBankFile(writeBankFile(bank));
            if (again.chunk != bank.chunk || again.fxId != bank.fxId ||
                again.currentProgram != bank.currentProgram)
                std::abort();
        }
    } catch (const RenderError&) {
    }
    try {
        const ProgramPreset program = readProgramFile({data, size});
        if (program.isChunk && readProgramFile(writeProgramFile(program)).chunk != program.chunk)
            std::abort();
    } catch (const RenderError&) {
    }
    return 0;
}
