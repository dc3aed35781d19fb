// SPDX-License-Identifier: MIT
#include "host/RenderCommand.h"

#include "host/AudioFile.h"
#include "host/Console.h"
#include "host/DemoScript.h"
#include "host/EarlySwitchRepeat.h"
#include "host/EditorSnapshot.h"
#include "host/IdleTriggers.h"
#include "host/InterruptCleanup.h"
#include "host/MidiFile.h"
#include "host/OfflineRenderer.h"
#include "host/OutputFiles.h"
#include "host/PluginInfo.h"
#include "host/PluginSession.h"
#include "host/ProgressBar.h"
#include "host/RenderError.h"
#include "host/ScriptBuilder.h"
#include "host/SkinCheck.h"
#include "host/Vst3Session.h"
#include "host/WaveformPicture.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

constexpr const char* kDemoAudio = "kestra-demo.wav";
constexpr const char* kSkinCheckPicture = "skin-check.png";
// Standard output carries a type that can be written to a pipe.
constexpr const char* kStreamType = "au";

std::string pictureBeside(const std::string& audioPath) {
    const auto dot = audioPath.rfind('.');
    const auto slash = audioPath.rfind('/');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? audioPath.substr(0, dot) : audioPath) + ".png";
}

std::string channelText(int channels) {
    return channels == 1 ? "mono" : "stereo";
}

std::string outputName(const std::string& path) {
    return path == kStandardStream ? "standard output" : path;
}

// "wrote out.wav: 0:30.000, WAV 16-bit, 44100 Hz stereo, peak -0.3 dBFS"
std::string closingLine(const std::string& name, const AudioFileWriter& writer,
                        const OutputFormat& format) {
    return "wrote " + name + ": " +
           durationText(static_cast<double>(writer.frames()) / format.sampleRate) + ", " +
           describeFormat(format.format) + ", " + std::to_string(format.sampleRate) + " Hz " +
           channelText(format.channels) + ", peak " + levelText(writer.peak());
}

void warnAboutClipping(Console& console, const AudioFileWriter& writer,
                       const OutputFormat& format) {
    if (writer.clippedSamples() == 0)
        return;
    console.warn(std::to_string(writer.clippedSamples()) + " samples were clipped to fit " +
                 describeFormat(format.format) + " (peak " + levelText(writer.peak()) +
                 "); --format float keeps them");
}

void warnAboutIdleTriggers(Console& console, const RenderJob& job, const MidiFile* midi,
                           std::optional<int> mode, const TempoMap& tempo, int sampleRate,
                           std::size_t frames) {
    for (const std::string& idle : idleTriggers(job, mode, tempo, sampleRate, frames))
        console.warn(idle);
    if (!midi)
        return;
    // The file's own notes, at the samples the render played them.
    RenderJob fileOnly = job;
    fileOnly.notes.clear();
    fileOnly.pads.clear();
    const RenderScript fileScript = scriptFor(fileOnly, midi, tempo, sampleRate);
    for (const std::string& idle :
         idleMidiNotes(fileScript.midiEvents(), job.midiPath, mode, tempo, sampleRate, frames))
        console.warn(idle);
}

void failIfStrict(const RenderJob& job, const Console& console) {
    if (job.strict && console.warnings() > 0)
        throw RenderError("--strict: " + std::to_string(console.warnings()) +
                          (console.warnings() == 1 ? " warning" : " warnings") +
                          ", so nothing was written");
}

// Side files of any run: the bank and the editor's picture, into prepared outputs.
void writeSideFiles(const RenderJob& job, PluginSession& session, AtomicOutputFile* bank,
                    AtomicOutputFile* snapshot) {
    if (bank)
        bank->write(session.bankFile());
    if (snapshot)
        writeEditorSnapshot(session.host(), *snapshot);
    if (job.showInfo)
        std::fputs(describePlugin(session.host()).c_str(), stdout);
}

// The skin's problems are errors; the editor's picture is written all the same, since it shows
// what the editor makes of the skin.
// Exit codes: 0 a sound skin, 1 a faulty one, 2 (UsageError) no folder to check.
void checkSkin(const RenderJob& job, const Console& console) {
    std::error_code error;
    if (!std::filesystem::exists(job.checkSkinPath, error))
        throw UsageError("--check-skin: " + job.checkSkinPath + " does not exist");
    if (!std::filesystem::is_directory(job.checkSkinPath, error))
        throw UsageError("--check-skin: " + job.checkSkinPath + " is not a folder");
    // The check's own picture is the last check's: a new check replaces it unless -n is given,
    // as the demo does with its files; a picture named with --snapshot is any other output.
    const bool ownName = job.snapshotPath.empty();
    const std::string picturePath = ownName ? kSkinCheckPicture : job.snapshotPath;
    OutputFiles outputs(
        job.existingOutput.value_or(ownName ? ExistingOutput::Replace : ExistingOutput::Refuse),
        {});
    AtomicOutputFile& picture = outputs.prepare(picturePath);
    const std::vector<std::string> problems = skinFolderProblems(job.checkSkinPath);
    writeEditorWithSkin(job.pluginPath, job.checkSkinPath, picture);
    outputs.commitAll();
    for (const std::string& problem : problems)
        std::fprintf(stderr, "kestra-render: skin %s: %s\n", job.checkSkinPath.c_str(),
                     problem.c_str());
    if (!problems.empty())
        throw RenderError("the skin in " + job.checkSkinPath + " has " +
                          std::to_string(problems.size()) +
                          (problems.size() == 1 ? " problem" : " problems") +
                          "; the editor with it is pictured in " + picturePath);
    console.note("skin " + job.checkSkinPath +
                 ": all 18 bitmaps load at their sizes; the editor "
                 "with it is pictured in " +
                 picturePath);
}

} // namespace

void runRenderJob(const RenderJob& job) {
    interrupt_cleanup::install();
    Console console(job.verbosity);
    if (!job.checkSkinPath.empty()) {
        checkSkin(job, console);
        return;
    }
    // Every file the run reads is safe from its outputs, a loaded bank from --save-bank too:
    // saving under a new name keeps the old bank.
    OutputFiles outputs(job.existingOutput.value_or(ExistingOutput::Refuse),
                        {job.inputPath, job.midiPath, job.loadBankPath, job.loadProgramPath});
    // Every output is checked and prepared before anything is read.
    const bool toStandardOutput = job.outputPath == kStandardStream;
    if (toStandardOutput && isatty(STDOUT_FILENO))
        throw UsageError("standard output is a terminal; redirect it to a file or a pipe");
    AtomicOutputFile* audioFile =
        job.rendersFile() && !toStandardOutput ? &outputs.prepare(job.outputPath) : nullptr;
    AtomicOutputFile* bankFile =
        job.saveBankPath.empty() ? nullptr : &outputs.prepare(job.saveBankPath);
    AtomicOutputFile* snapshotFile =
        job.snapshotPath.empty() ? nullptr : &outputs.prepare(job.snapshotPath);

    std::optional<AudioFileReader> input;
    std::optional<OutputFormat> format;
    if (job.rendersFile()) {
        input.emplace(job.inputPath);
        const int channels = job.channels.value_or(input->channels());
        const std::string type =
            job.outputType.empty() && toStandardOutput ? kStreamType : job.outputType;
        format = OutputFormat{outputFormatFor(job.outputPath, type, input->format(),
                                              job.sampleFormat, input->sampleRate(), channels),
                              input->sampleRate(), channels};
    }
    std::optional<MidiFile> midi;
    if (!job.midiPath.empty())
        midi = loadMidiFile(job.midiPath);

    const int sampleRate = input ? input->sampleRate() : DemoScript::kSampleRate;
    // A VST 3 bundle has a session of its own; the render loop drives either the same way.
    std::unique_ptr<PluginSession> vst2;
    std::unique_ptr<Vst3Session> vst3;
    RenderPort* plugin = nullptr;
    if (Vst3Session::isBundle(job.pluginPath)) {
        vst3 = std::make_unique<Vst3Session>(job.pluginPath, sampleRate, job.blockSize);
        vst3->applySetup(job);
        plugin = vst3.get();
    } else {
        vst2 = std::make_unique<PluginSession>(job.pluginPath, sampleRate, job.blockSize);
        vst2->applySetup(job);
        writeSideFiles(job, *vst2, bankFile, snapshotFile);
        plugin = &vst2->port();
    }
    if (!input) {
        outputs.commitAll();
        for (const std::string* side : {&job.saveBankPath, &job.snapshotPath})
            if (!side->empty())
                console.note("wrote " + *side);
        return;
    }

    AudioFileWriter writer(audioFile ? audioFile->descriptor() : STDOUT_FILENO,
                           outputName(job.outputPath), *format);
    console.detail(
        "reading " + (job.inputPath == kStandardStream ? "standard input" : job.inputPath) + ": " +
        describeFormat(input->format()) + ", " + std::to_string(input->sampleRate()) + " Hz " +
        channelText(input->channels()) +
        (input->expectedFrames()
             ? ", " + durationText(static_cast<double>(*input->expectedFrames()) / sampleRate)
             : ""));
    const MidiFile* midiFile = midi ? &*midi : nullptr;
    const TempoMap tempo = tempoMapFor(job, midiFile);
    const RenderScript script = scriptFor(job, midiFile, tempo, sampleRate);
    const std::optional<int> mode = vst3 ? vst3->kestraMode() : vst2->kestraMode();
    const std::optional<SwitchRepeatControls> switchControls =
        vst3 ? vst3->switchRepeatControls() : vst2->switchRepeatControls();
    std::size_t frames = 0;
    {
        ProgressBar progress(console.showsProgress(), input->expectedFrames(), sampleRate);
        OfflineRenderer renderer(*plugin, sampleRate, job.blockSize, tempo);
        frames = renderer.render(*input, writer, script,
                                 [&](std::size_t done, std::optional<std::size_t> total) {
                                     progress.update(done, total);
                                 });
    }
    writer.finish();
    if (const std::string shortfall = input->shortfall(); !shortfall.empty())
        console.warn(shortfall);
    warnAboutIdleTriggers(console, job, midiFile, mode, tempo, sampleRate, frames);
    if (switchControls)
        for (const std::string& early :
             earlySwitchRepeats(*switchControls, script.parameterChanges(), tempo, sampleRate))
            console.warn(early);
    warnAboutClipping(console, writer, *format);
    failIfStrict(job, console);
    outputs.commitAll();
    console.note(closingLine(outputName(job.outputPath), writer, *format));
}

void runDemo(const RenderJob& job) {
    interrupt_cleanup::install();
    Console console(job.verbosity);
    const bool ownNames = job.outputPath.empty();
    const std::string audioPath = ownNames ? kDemoAudio : job.outputPath;
    if (audioPath == kStandardStream)
        throw UsageError("the demo writes a file and its picture, not standard output");
    const std::string picturePath = pictureBeside(audioPath);
    // The demo's own files are the last demo's: a new run replaces them unless -n is given.
    OutputFiles outputs(
        job.existingOutput.value_or(ownNames ? ExistingOutput::Replace : ExistingOutput::Refuse),
        {});
    AtomicOutputFile& audioFile = outputs.prepare(audioPath);
    AtomicOutputFile& pictureFile = outputs.prepare(picturePath);
    const DemoScript demo = buildDemoScript();
    const int channels = job.channels.value_or(2);
    const OutputFormat format{outputFormatFor(audioPath, job.outputType,
                                              SF_FORMAT_WAV | SF_FORMAT_FLOAT, job.sampleFormat,
                                              DemoScript::kSampleRate, channels),
                              DemoScript::kSampleRate, channels};
    AudioFileWriter writer(audioFile.descriptor(), audioPath, format);

    RenderJob setup = job;
    setup.blockSize = DemoScript::kBlockSize;
    PluginSession session(job.pluginPath, DemoScript::kSampleRate, setup.blockSize);
    if (!session.isKestra())
        throw RenderError("the demo plays Kestra; " + job.pluginPath + " is another plug-in");
    session.applySetup(setup);
    const TempoMap tempo(DemoScript::kTempo);
    MemorySource source(demo.input);
    MemorySink output;
    {
        ProgressBar progress(console.showsProgress(), demo.input.frames(), DemoScript::kSampleRate);
        OfflineRenderer renderer(session.port(), DemoScript::kSampleRate, setup.blockSize, tempo);
        renderer.render(source, output, demo.script,
                        [&](std::size_t done, std::optional<std::size_t> total) {
                            progress.update(done, total);
                        });
    }
    writer.write(output.audio.left.data(), output.audio.right.data(), output.audio.frames());
    writer.finish();
    WaveformPictureSpec picture;
    picture.sampleRate = DemoScript::kSampleRate;
    picture.bpm = DemoScript::kTempo;
    picture.title = "Kestra demo: a drum loop (top) and what Kestra made of it (bottom), 120 BPM";
    writeWaveformPicture(pictureFile, demo.input, output.audio, demo.script.markedRegions(),
                         picture);
    warnAboutClipping(console, writer, format);
    failIfStrict(job, console);
    outputs.commitAll();
    std::error_code error;
    const std::string folder = std::filesystem::absolute(audioPath, error).parent_path().string();
    console.note(closingLine(audioPath, writer, format) + "; its picture is " + picturePath +
                 " (in " + folder + ")");
}
