// SPDX-License-Identifier: MIT
#include "host/OfflineRenderer.h"

#include "host/ReadAhead.h"
#include "host/WriteBehind.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBeatsPerBar = 4.0;
constexpr std::size_t kChunkFrames = 16384;

} // namespace

OfflineRenderer::OfflineRenderer(RenderPort& plugin, int sampleRate, int32_t blockSize,
                                 const TempoMap& tempo)
    : plugin(plugin), sampleRate(sampleRate), blockSize(blockSize), tempo(tempo) {}

void OfflineRenderer::updateTimeInfo(std::size_t blockStart) {
    const double seconds = static_cast<double>(blockStart) / sampleRate;
    const bool firstBlock = blockStart == 0;
    VstTimeInfo time{};
    time.samplePos = static_cast<double>(blockStart);
    time.sampleRate = sampleRate;
    time.tempo = tempo.tempoAtSeconds(seconds);
    time.ppqPos = tempo.beatAtSeconds(seconds);
    time.barStartPos = std::floor(time.ppqPos / kBeatsPerBar) * kBeatsPerBar;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstBarsValid |
                 kVstTimeSigValid | (firstBlock ? kVstTransportChanged : 0);
    plugin.setTime(time);
}

std::size_t OfflineRenderer::render(AudioSource& input, AudioSink& output,
                                    const RenderScript& script, const ProgressCallback& progress) {
    const std::size_t block = static_cast<std::size_t>(blockSize);
    // Files are read and written a chunk of whole blocks at a time: few library calls, little
    // memory.
    const std::size_t chunk = std::max<std::size_t>(1, kChunkFrames / block) * block;
    // Asked before the source is read on another thread.
    const auto expected = input.expectedFrames();
    // Reading and writing run on threads of their own, a few chunks ahead and behind, so that
    // a render takes about as long as its slowest part rather than all three together. The
    // plug-in is played on this thread alone, block after block. A source that may stall (a pipe
    // from another program) is rendered on this thread alone, chunk after chunk: a failed write
    // (a full disk) is then reported at once, not after a read that waits on that program.
    const bool threaded = !input.mayStall();
    ReadAhead reading(input, chunk, threaded);
    WriteBehind writing(output, chunk, threaded);
    const std::size_t inputCount = static_cast<std::size_t>(std::max(plugin.inputCount(), 2));
    const std::size_t outputCount = static_cast<std::size_t>(std::max(plugin.outputCount(), 2));
    std::vector<std::vector<float>> inputs(inputCount, std::vector<float>(block));
    std::vector<std::vector<float>> outputs(outputCount, std::vector<float>(block));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back(channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back(channel.data());

    const auto& midi = script.midiEvents();
    const auto& changes = script.parameterChanges();
    auto nextMidi = midi.begin();
    auto nextChange = changes.begin();
    std::vector<VstMidiEvent> blockEvents;
    const std::size_t rightChannel = plugin.outputCount() == 1 ? 0 : 1;

    std::size_t done = 0;
    plugin.resume();
    for (const ChunkRing::Chunk* read; (read = reading.next()) != nullptr;) {
        const StereoAudio& in = read->audio;
        const std::size_t got = read->frames;
        ChunkRing::Chunk& written = writing.next();
        StereoAudio& out = written.audio;
        for (std::size_t offset = 0; offset < got; offset += block) {
            const std::size_t frames = std::min(block, got - offset);
            const std::size_t start = done + offset;
            const auto blockStart = static_cast<int64_t>(start);
            const auto blockEnd = static_cast<int64_t>(start + frames);

            updateTimeInfo(start);
            for (; nextChange != changes.end() && nextChange->sample <= blockStart; ++nextChange)
                plugin.setParameter(nextChange->index, nextChange->value);

            blockEvents.clear();
            for (; nextMidi != midi.end() && nextMidi->sample < blockEnd; ++nextMidi) {
                VstMidiEvent event{};
                event.type = kVstMidiType;
                event.byteSize = sizeof(VstMidiEvent);
                event.deltaFrames =
                    static_cast<int32_t>(std::max<int64_t>(nextMidi->sample - blockStart, 0));
                for (std::size_t i = 0; i < 3; ++i)
                    event.midiData[i] = static_cast<char>(nextMidi->bytes[i]);
                blockEvents.push_back(event);
            }
            if (!blockEvents.empty())
                plugin.sendMidi(blockEvents);

            std::copy_n(in.left.begin() + static_cast<std::ptrdiff_t>(offset), frames,
                        inputs[0].begin());
            std::copy_n(in.right.begin() + static_cast<std::ptrdiff_t>(offset), frames,
                        inputs[1].begin());
            if (plugin.inputCount() == 1)
                for (std::size_t i = 0; i < frames; ++i)
                    inputs[0][i] = 0.5f * (inputs[0][i] + inputs[1][i]);
            plugin.process(inputPointers.data(), outputPointers.data(),
                           static_cast<int32_t>(frames));
            std::copy_n(outputs[0].begin(), frames,
                        out.left.begin() + static_cast<std::ptrdiff_t>(offset));
            std::copy_n(outputs[rightChannel].begin(), frames,
                        out.right.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        reading.release();
        written.frames = got;
        writing.publish();
        done += got;
        if (progress)
            progress(done, expected);
    }
    writing.finish();
    plugin.suspend();
    return done;
}
