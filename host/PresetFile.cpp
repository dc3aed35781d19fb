// SPDX-License-Identifier: MIT
#include "host/PresetFile.h"

#include "host/RenderError.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t code(const char (&id)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(id[0]) << 24) |
                                (static_cast<uint32_t>(id[1]) << 16) |
                                (static_cast<uint32_t>(id[2]) << 8) | static_cast<uint32_t>(id[3]));
}

constexpr int32_t kContainerMagic = code("CcnK");
constexpr int32_t kProgramChunkMagic = code("FPCh");
constexpr int32_t kProgramParamsMagic = code("FxCk");
constexpr int32_t kBankChunkMagic = code("FBCh");
constexpr int32_t kBankProgramsMagic = code("FxBk");
constexpr std::size_t kProgramNameBytes = 28;
constexpr std::size_t kBankFutureBytes = 128;

// Big-endian reads within one container; the end is the container's own end (byteSize + 8),
// already checked against the file's length.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> bytes, const char* kind) : bytes(bytes), kind(kind) {}

    int32_t integer() {
        const auto part = take(4);
        return static_cast<int32_t>((uint32_t{part[0]} << 24) | (uint32_t{part[1]} << 16) |
                                    (uint32_t{part[2]} << 8) | uint32_t{part[3]});
    }
    float real() { return std::bit_cast<float>(integer()); }
    std::span<const uint8_t> take(std::size_t count) {
        if (count > bytes.size() - offset)
            throw RenderError(std::string(kind) + " is truncated: " + std::to_string(count) +
                              " bytes needed at byte " + std::to_string(offset) + ", " +
                              std::to_string(bytes.size() - offset) + " left");
        const auto part = bytes.subspan(offset, count);
        offset += count;
        return part;
    }
    std::size_t remaining() const { return bytes.size() - offset; }
    std::span<const uint8_t> rest() const { return bytes.subspan(offset); }

private:
    std::span<const uint8_t> bytes;
    const char* kind;
    std::size_t offset = 0;
};

class FieldWriter {
public:
    void integer(int32_t value) {
        const auto v = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void real(float value) { integer(std::bit_cast<int32_t>(value)); }
    void zeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
    void append(std::span<const uint8_t> data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    // Fills in the container's byteSize (everything after the field) once all is written.
    std::vector<uint8_t> finish() {
        const auto size = static_cast<uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
        return std::move(bytes);
    }

private:
    std::vector<uint8_t> bytes;
};

// The container at the start of bytes, its 'CcnK' magic checked and its byteSize held against
// the bytes that are really there.
std::span<const uint8_t> containerAt(std::span<const uint8_t> bytes, const char* kind) {
    FieldReader header(bytes, kind);
    if (bytes.size() < 8 || header.integer() != kContainerMagic)
        throw RenderError(std::string(kind) + " has no 'CcnK' header: not a VST preset file");
    const auto byteSize = static_cast<uint32_t>(header.integer());
    if (byteSize > bytes.size() - 8)
        throw RenderError(std::string(kind) + " is truncated: its header counts " +
                          std::to_string(byteSize) + " bytes, the file holds " +
                          std::to_string(bytes.size() - 8));
    return bytes.subspan(0, 8 + std::size_t{byteSize});
}

// A reader over the container's body, after its fxMagic.
FieldReader openContainer(std::span<const uint8_t> container, const char* kind, int32_t& fxMagic) {
    FieldReader reader(container.subspan(8), kind);
    fxMagic = reader.integer();
    return reader;
}

std::vector<uint8_t> readChunk(FieldReader& reader) {
    const auto size = static_cast<uint32_t>(reader.integer());
    const auto data = reader.take(size);
    return {data.begin(), data.end()};
}

std::string readName(FieldReader& reader) {
    const auto field = reader.take(kProgramNameBytes);
    std::size_t length = 0;
    while (length < field.size() - 1 && field[length] != 0)
        ++length;
    return std::string(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length));
}

int32_t readCount(FieldReader& reader, const char* what, std::size_t bytesEach) {
    const int32_t count = reader.integer();
    if (count < 0 || static_cast<std::size_t>(count) > reader.remaining() / bytesEach)
        throw RenderError(std::string("preset file declares ") + std::to_string(count) + " " +
                          what + ", more than it holds");
    return count;
}

// The body of a program after its fxMagic, 'FPCh' or 'FxCk'.
ProgramPreset readProgramBody(FieldReader& reader, int32_t fxMagic) {
    ProgramPreset program;
    if (fxMagic != kProgramChunkMagic && fxMagic != kProgramParamsMagic)
        throw RenderError("not a program file: its type is '" + fourCharText(fxMagic) +
                          "', not 'FPCh' or 'FxCk'");
    program.isChunk = fxMagic == kProgramChunkMagic;
    reader.integer(); // format version
    program.fxId = reader.integer();
    program.fxVersion = reader.integer();
    program.numParams = program.isChunk ? reader.integer() : readCount(reader, "parameters", 4);
    program.name = readName(reader);
    if (program.isChunk) {
        program.chunk = readChunk(reader);
    } else {
        if (static_cast<std::size_t>(program.numParams) > reader.remaining() / 4)
            throw RenderError("program file is truncated: " + std::to_string(program.numParams) +
                              " parameters declared");
        for (int32_t i = 0; i < program.numParams; ++i)
            program.parameters.push_back(reader.real());
    }
    return program;
}

} // namespace

std::string fourCharText(int32_t value) {
    std::string text;
    const auto v = static_cast<uint32_t>(value);
    bool printable = true;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>(v >> shift);
        printable = printable && c >= 0x20 && c < 0x7F;
        text += c;
    }
    if (printable)
        return text;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", v);
    return hex;
}

ProgramPreset readProgramFile(std::span<const uint8_t> bytes) {
    int32_t fxMagic = 0;
    FieldReader reader = openContainer(containerAt(bytes, "program file"), "program file", fxMagic);
    return readProgramBody(reader, fxMagic);
}

BankPreset readBankFile(std::span<const uint8_t> bytes) {
    int32_t fxMagic = 0;
    FieldReader reader = openContainer(containerAt(bytes, "bank file"), "bank file", fxMagic);
    if (fxMagic != kBankChunkMagic && fxMagic != kBankProgramsMagic)
        throw RenderError("not a bank file: its type is '" + fourCharText(fxMagic) +
                          "', not 'FBCh' or 'FxBk'");
    BankPreset bank;
    bank.isChunk = fxMagic == kBankChunkMagic;
    const int32_t version = reader.integer();
    bank.fxId = reader.integer();
    bank.fxVersion = reader.integer();
    bank.numPrograms = reader.integer();
    if (bank.numPrograms < 0)
        throw RenderError("bank file declares " + std::to_string(bank.numPrograms) + " programs");
    const auto future = reader.take(kBankFutureBytes);
    if (version >= 2) {
        const int32_t current =
            static_cast<int32_t>((uint32_t{future[0]} << 24) | (uint32_t{future[1]} << 16) |
                                 (uint32_t{future[2]} << 8) | uint32_t{future[3]});
        bank.currentProgram = current;
    }
    if (bank.isChunk) {
        bank.chunk = readChunk(reader);
        return bank;
    }
    for (int32_t i = 0; i < bank.numPrograms; ++i) {
        const auto container = containerAt(reader.rest(), "bank file's program");
        reader.take(container.size());
        int32_t programMagic = 0;
        FieldReader program = openContainer(container, "bank file's program", programMagic);
        if (programMagic != kProgramParamsMagic)
            throw RenderError("bank file's program " + std::to_string(i) + " is of type '" +
                              fourCharText(programMagic) + "', not 'FxCk'");
        bank.programs.push_back(readProgramBody(program, programMagic));
    }
    return bank;
}

std::vector<uint8_t> writeBankFile(const BankPreset& bank) {
    FieldWriter writer;
    writer.integer(kContainerMagic);
    writer.integer(0);
    writer.integer(kBankChunkMagic);
    writer.integer(bank.currentProgram ? 2 : 1);
    writer.integer(bank.fxId);
    writer.integer(bank.fxVersion);
    writer.integer(bank.numPrograms);
    if (bank.currentProgram) {
        writer.integer(*bank.currentProgram);
        writer.zeros(kBankFutureBytes - 4);
    } else {
        writer.zeros(kBankFutureBytes);
    }
    writer.integer(static_cast<int32_t>(bank.chunk.size()));
    writer.append(bank.chunk);
    return writer.finish();
}

std::vector<uint8_t> writeProgramFile(const ProgramPreset& program) {
    FieldWriter writer;
    writer.integer(kContainerMagic);
    writer.integer(0);
    writer.integer(kProgramChunkMagic);
    writer.integer(1);
    writer.integer(program.fxId);
    writer.integer(program.fxVersion);
    writer.integer(program.numParams);
    char name[kProgramNameBytes] = {};
    std::strncpy(name, program.name.c_str(), kProgramNameBytes - 1);
    writer.append(std::span(reinterpret_cast<const uint8_t*>(name), kProgramNameBytes));
    writer.integer(static_cast<int32_t>(program.chunk.size()));
    writer.append(program.chunk);
    return writer.finish();
}
