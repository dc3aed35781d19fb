// SPDX-License-Identifier: MIT
// The VST 2 preset container files: .fxp (one program) and .fxb (a bank). Header fields are
// big-endian 32-bit integers behind a 'CcnK' magic; an opaque-chunk file ('FPCh', 'FBCh')
// carries the plug-in's own bytes unchanged, a parameter file ('FxCk', 'FxBk') carries
// big-endian floats. Readers check every size against the bytes really there and throw
// RenderError naming the fault.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One program: either an opaque chunk or a list of parameter values.
struct ProgramPreset {
    int32_t fxId = 0;
    int32_t fxVersion = 0;
    int32_t numParams = 0;
    std::string name;
    bool isChunk = true;
    std::vector<uint8_t> chunk;
    std::vector<float> parameters;
};

// A bank: either an opaque chunk or one ProgramPreset per program.
struct BankPreset {
    int32_t fxId = 0;
    int32_t fxVersion = 0;
    int32_t numPrograms = 0;
    std::optional<int32_t> currentProgram;
    bool isChunk = true;
    std::vector<uint8_t> chunk;
    std::vector<ProgramPreset> programs;
};

ProgramPreset readProgramFile(std::span<const uint8_t> bytes);
BankPreset readBankFile(std::span<const uint8_t> bytes);

// An opaque-chunk bank: version 2 (with the current program) when bank.currentProgram is set.
std::vector<uint8_t> writeBankFile(const BankPreset& bank);
std::vector<uint8_t> writeProgramFile(const ProgramPreset& program);

// A four-character code as text, with unprintable bytes shown in hexadecimal.
std::string fourCharText(int32_t code);
