// SPDX-License-Identifier: MIT
#include "core/ProgramBank.h"

#include <cstring>

void initProgram(ProgramRecord& program) {
    std::memset(&program, 0, sizeof program);
    setProgramName(program, "Initpatch");
}

void copyProgramName(const ProgramRecord& program, char* text) {
    const std::size_t length = strnlen(program.name, kProgramNameSize - 1);
    std::memcpy(text, program.name, length);
    text[length] = 0;
}

void setProgramName(ProgramRecord& program, const char* text) {
    const std::size_t length = strnlen(text, kProgramNameSize - 1);
    std::memset(program.name, 0, sizeof program.name);
    std::memcpy(program.name, text, length);
}
