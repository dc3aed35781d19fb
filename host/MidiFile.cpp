// SPDX-License-Identifier: MIT
#include "host/MidiFile.h"

#include "host/BinaryFile.h"
#include "host/RenderError.h"

#include <algorithm>

namespace {

// Reads big-endian fields and variable-length quantities from a byte range, refusing to read
// past its end.
class ByteReader {
public:
    ByteReader(std::span<const uint8_t> bytes, std::string where)
        : bytes(bytes), where(std::move(where)) {}

    bool atEnd() const { return offset >= bytes.size(); }
    std::size_t remaining() const { return bytes.size() - offset; }
    std::size_t position() const { return offset; }

    uint8_t byte() {
        need(1);
        return bytes[offset++];
    }
    uint8_t peek() {
        need(1);
        return bytes[offset];
    }
    uint32_t bigEndian(int count) {
        need(static_cast<std::size_t>(count));
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[offset++];
        return value;
    }
    // At most four bytes of seven bits each, as the format allows (values below 2^28).
    uint32_t variableLength() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return value;
        }
        fail("a variable-length number is longer than four bytes");
    }
    std::span<const uint8_t> take(std::size_t count) {
        need(count);
        const auto part = bytes.subspan(offset, count);
        offset += count;
        return part;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw RenderError(where + ": " + what + " at byte " + std::to_string(offset));
    }

private:
    void need(std::size_t count) const {
        if (count > remaining())
            fail("truncated");
    }

    std::span<const uint8_t> bytes;
    std::string where;
    std::size_t offset = 0;
};

constexpr uint32_t chunkId(const char (&id)[5]) {
    return (static_cast<uint32_t>(id[0]) << 24) | (static_cast<uint32_t>(id[1]) << 16) |
           (static_cast<uint32_t>(id[2]) << 8) | static_cast<uint32_t>(id[3]);
}

int dataByteCount(uint8_t status) {
    return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
}

void readTrack(std::span<const uint8_t> data, int track, MidiFile& file,
               std::vector<int>& trackOfMessage) {
    ByteReader reader(data, "MIDI track " + std::to_string(track + 1));
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    while (!reader.atEnd()) {
        tick += reader.variableLength();
        uint8_t status = reader.peek();
        if (status & 0x80)
            reader.byte();
        else if (runningStatus == 0)
            reader.fail("a data byte without a status byte");
        else
            status = runningStatus;

        if (status == 0xFF) {
            const uint8_t type = reader.byte();
            const auto payload = reader.take(reader.variableLength());
            if (type == 0x2F)
                return;
            if (type == 0x51) {
                if (payload.size() != 3)
                    reader.fail("a tempo event that is not three bytes long");
                const uint32_t micros = (uint32_t{payload[0]} << 16) | (uint32_t{payload[1]} << 8) |
                                        uint32_t{payload[2]};
                if (micros == 0)
                    reader.fail("a tempo of zero microseconds per quarter note");
                file.tempoChanges.push_back({tick, micros});
            }
            runningStatus = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            reader.take(reader.variableLength());
            runningStatus = 0;
        } else if (status >= 0xF0) {
            reader.fail("a system message that a file may not hold");
        } else {
            runningStatus = status;
            MidiMessage message;
            message.tick = tick;
            message.bytes[0] = status;
            message.size = static_cast<uint8_t>(1 + dataByteCount(status));
            for (int i = 1; i < message.size; ++i) {
                message.bytes[i] = reader.byte();
                if (message.bytes[i] & 0x80)
                    reader.fail("a data byte above 127");
            }
            file.messages.push_back(message);
            trackOfMessage.push_back(track);
        }
    }
}

} // namespace

MidiFile readMidiFile(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes, "MIDI file");
    if (bytes.size() < 14 || reader.bigEndian(4) != chunkId("MThd"))
        throw RenderError("not a Standard MIDI File (no MThd header)");
    const uint32_t headerLength = reader.bigEndian(4);
    if (headerLength < 6)
        reader.fail("a header shorter than six bytes");
    const auto header = reader.take(headerLength);
    MidiFile file;
    file.format = (header[0] << 8) | header[1];
    file.trackCount = (header[2] << 8) | header[3];
    const uint16_t division = static_cast<uint16_t>((header[4] << 8) | header[5]);
    if (file.format > 1)
        throw RenderError("MIDI file format " + std::to_string(file.format) +
                          " is not supported (only formats 0 and 1)");
    if (division & 0x8000) {
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
             framesPerSecond != 30) ||
            ticksPerFrame == 0)
            throw RenderError("MIDI file has an invalid SMPTE time division");
        file.ticksPerSecond =
            (framesPerSecond == 29 ? 29.97 : framesPerSecond) * static_cast<double>(ticksPerFrame);
    } else {
        if (division == 0)
            throw RenderError("MIDI file has a time division of zero ticks per quarter note");
        file.ticksPerQuarter = division;
    }

    std::vector<int> trackOfMessage;
    int tracksRead = 0;
    while (tracksRead < file.trackCount) {
        if (reader.atEnd())
            throw RenderError("MIDI file is truncated: it declares " +
                              std::to_string(file.trackCount) + " tracks but holds " +
                              std::to_string(tracksRead));
        const uint32_t id = reader.bigEndian(4);
        const uint32_t length = reader.bigEndian(4);
        if (length > reader.remaining())
            reader.fail("a chunk of " + std::to_string(length) + " bytes runs past the end");
        const auto data = reader.take(length);
        if (id == chunkId("MTrk"))
            readTrack(data, tracksRead++, file, trackOfMessage);
    }

    // Merge the tracks: time order, then track order, then file order.
    std::vector<std::size_t> order(file.messages.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (file.messages[a].tick != file.messages[b].tick)
            return file.messages[a].tick < file.messages[b].tick;
        return trackOfMessage[a] < trackOfMessage[b];
    });
    std::vector<MidiMessage> merged;
    merged.reserve(order.size());
    for (std::size_t i : order)
        merged.push_back(file.messages[i]);
    file.messages = std::move(merged);
    std::stable_sort(
        file.tempoChanges.begin(), file.tempoChanges.end(),
        [](const MidiTempoEvent& a, const MidiTempoEvent& b) { return a.tick < b.tick; });
    return file;
}

MidiFile loadMidiFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readBinaryFile(path, "MIDI file", std::size_t{16} << 20);
    try {
        return readMidiFile(bytes);
    } catch (const RenderError& error) {
        throw RenderError(path + ": " + error.what());
    }
}
