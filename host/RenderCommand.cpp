#include "host/RenderCommand.h"

#include "host/AudioFile.h"
#include "host/DemoScript.h"
#include "host/EditorSnapshot.h"
#include "host/MidiFile.h"
#include "host/OfflineRenderer.h"
#include "host/PluginInfo.h"
#include "host/PluginSession.h"
#include "host/ProgressBar.h"
#include "host/RenderError.h"
#include "host/ScriptBuilder.h"
#include "host/WaveformPicture.h"

#include <sndfile.h>

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kDemoAudio = "kestra-demo.wav";

std::string pictureBeside(const std::string& audioPath) {
    const auto dot = audioPath.rfind('.');
    const auto slash = audioPath.rfind('/');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? audioPath.substr(0, dot) : audioPath) + ".png";
}

StereoAudio renderWithProgress(PluginSession& session, int sampleRate, int32_t blockSize,
                               const TempoMap& tempo, const StereoAudio& input,
                               const RenderScript& script, bool quiet) {
    ProgressBar progress(!quiet, input.frames(), sampleRate);
    OfflineRenderer renderer(session.host(), sampleRate, blockSize, tempo);
    return renderer.render(
        input, script, [&](std::size_t done, std::size_t total) { progress.update(done, total); });
}

} // namespace

void runRenderJob(const RenderJob& job) {
    std::optional<AudioFileContent> input;
    if (job.rendersFile()) {
        input = readAudioFile(job.inputPath);
        // Refuse an impossible output before any work is done.
        outputFormatFor(job.outputPath, input->format, job.sampleFormat);
    }
    std::optional<MidiFile> midi;
    if (!job.midiPath.empty())
        midi = loadMidiFile(job.midiPath);

    const int sampleRate = input ? input->sampleRate : DemoScript::kSampleRate;
    PluginSession session(job.pluginPath, sampleRate, job.blockSize);
    session.applySetup(job);
    if (job.showInfo)
        std::fputs(describePlugin(session.host()).c_str(), stdout);
    if (!job.saveBankPath.empty())
        session.saveBank(job.saveBankPath);
    if (!job.snapshotPath.empty())
        writeEditorSnapshot(session.host(), job.snapshotPath);
    if (!input)
        return;

    const MidiFile* midiFile = midi ? &*midi : nullptr;
    const TempoMap tempo = tempoMapFor(job, midiFile);
    const RenderScript script = scriptFor(job, midiFile, tempo, sampleRate);
    const StereoAudio output = renderWithProgress(session, sampleRate, job.blockSize, tempo,
                                                  input->audio, script, job.quiet);
    writeAudioFile(job.outputPath, output, sampleRate, input->format, job.sampleFormat);
}

void runDemo(const RenderJob& job) {
    const std::string audioPath = job.outputPath.empty() ? kDemoAudio : job.outputPath;
    const std::string picturePath = pictureBeside(audioPath);
    const DemoScript demo = buildDemoScript();
    outputFormatFor(audioPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, job.sampleFormat);

    RenderJob setup = job;
    setup.blockSize = DemoScript::kBlockSize;
    PluginSession session(job.pluginPath, DemoScript::kSampleRate, setup.blockSize);
    if (!session.isKestra())
        throw RenderError("the demo plays Kestra; " + job.pluginPath + " is another plug-in");
    session.applySetup(setup);
    const TempoMap tempo(DemoScript::kTempo);
    const StereoAudio output = renderWithProgress(session, DemoScript::kSampleRate, setup.blockSize,
                                                  tempo, demo.input, demo.script, job.quiet);
    writeAudioFile(audioPath, output, DemoScript::kSampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                   job.sampleFormat);
    WaveformPictureSpec picture;
    picture.sampleRate = DemoScript::kSampleRate;
    picture.bpm = DemoScript::kTempo;
    picture.title = "Kestra demo: a drum loop (top) and what Kestra made of it (bottom), 120 BPM";
    writeWaveformPicture(picturePath, demo.input, output, demo.script.markedRegions(), picture);
    if (!job.quiet)
        std::printf("wrote %s and %s\n", audioPath.c_str(), picturePath.c_str());
}
