// SPDX-License-Identifier: MIT
#include "host/CommandLine.h"
#include "plugin/ParameterFacts.h"

#include "host/RenderError.h"
#include "host/TriggerSpec.h"

#include <functional>
#include <map>

namespace {

float menuValue(const std::string& option, const std::string& text,
                const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (text == entries[i])
            return menuEntryParameterValue(static_cast<int32_t>(i));
    std::string list;
    for (const auto& entry : entries)
        list += (list.empty() ? "" : "|") + entry;
    throw RenderError(option + " takes " + list + ", not \"" + text + "\"");
}

float unitValue(const std::string& option, const std::string& text) {
    const double value = parseNumber(text, option);
    if (value < 0.0 || value > 1.0)
        throw RenderError(option + " " + text + " is outside 0..1");
    return static_cast<float>(value);
}

ParameterSetting parseSetting(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        throw RenderError("--set takes N=V, not \"" + text + "\"");
    const long index = parseInteger(std::string_view(text).substr(0, equals), "parameter index");
    if (index < 0 || index > 100000)
        throw RenderError("parameter index " + std::to_string(index) + " is out of range");
    return {static_cast<int32_t>(index),
            unitValue("parameter " + std::to_string(index) + " value", text.substr(equals + 1))};
}

SampleFormat parseSampleFormat(const std::string& text) {
    static const std::map<std::string, SampleFormat> formats = {
        {"keep", SampleFormat::Keep},     {"pcm16", SampleFormat::Pcm16},
        {"pcm24", SampleFormat::Pcm24},   {"pcm32", SampleFormat::Pcm32},
        {"float", SampleFormat::Float32}, {"double", SampleFormat::Float64}};
    const auto found = formats.find(text);
    if (found == formats.end())
        throw RenderError("--format takes keep|pcm16|pcm24|pcm32|float|double, not \"" + text +
                          "\"");
    return found->second;
}

} // namespace

namespace {

// Reads one option, or a file name: the first file is the input, the second the output.
class ArgumentReader {
public:
    ArgumentReader(RenderJob& job, const std::vector<std::string>& arguments)
        : job(job), arguments(arguments) {}

    void readAll() {
        for (index = 0; index < arguments.size(); ++index)
            readOne(arguments[index]);
    }

private:
    using ValueOption = std::function<void(const std::string&)>;

    std::string nextValue(const std::string& option) {
        if (index + 1 >= arguments.size())
            throw RenderError(option + " needs a value");
        return arguments[++index];
    }

    void readFileName(const std::string& name) {
        if (positionalFiles == 0 && job.inputPath.empty())
            job.inputPath = name;
        else if (positionalFiles <= 1 && job.outputPath.empty())
            job.outputPath = name;
        else
            throw RenderError("too many file names: \"" + name + "\" (input and output are given)");
        ++positionalFiles;
    }

    void readOne(const std::string& argument) {
        if (argument == kStandardStream || argument.empty() || argument[0] != '-') {
            readFileName(argument);
            return;
        }
        if (const auto flag = flags().find(argument); flag != flags().end()) {
            flag->second();
            return;
        }
        const auto valued = valueOptions().find(argument);
        if (valued == valueOptions().end())
            throw RenderError("unknown option \"" + argument + "\" (see --help)");
        valued->second(nextValue(argument));
    }

    void setExisting(ExistingOutput choice, const char* option) {
        if (job.existingOutput && *job.existingOutput != choice)
            throw RenderError(std::string(option) + " contradicts an earlier -y/-n");
        job.existingOutput = choice;
    }

    void setVerbosity(Verbosity level) {
        if (job.verbosity != Verbosity::Normal && job.verbosity != level)
            throw RenderError("-q and -v contradict each other");
        job.verbosity = level;
    }

    const std::map<std::string, std::function<void()>>& flags() {
        if (flagTable.empty())
            flagTable = {
                {"--info", [&] { job.showInfo = true; }},
                {"--help", [&] { job.showHelp = true; }},
                {"-h", [&] { job.showHelp = true; }},
                {"--version", [&] { job.showVersion = true; }},
                {"--strict", [&] { job.strict = true; }},
                {"-q", [&] { setVerbosity(Verbosity::Quiet); }},
                {"--quiet", [&] { setVerbosity(Verbosity::Quiet); }},
                {"-v", [&] { setVerbosity(Verbosity::Verbose); }},
                {"--verbose", [&] { setVerbosity(Verbosity::Verbose); }},
                {"-y", [&] { setExisting(ExistingOutput::Replace, "-y"); }},
                {"--overwrite", [&] { setExisting(ExistingOutput::Replace, "--overwrite"); }},
                {"-n", [&] { setExisting(ExistingOutput::Refuse, "-n"); }},
                {"--no-overwrite", [&] { setExisting(ExistingOutput::Refuse, "--no-overwrite"); }},
            };
        return flagTable;
    }

    const std::map<std::string, ValueOption>& valueOptions() {
        if (!valueTable.empty())
            return valueTable;
        valueTable = {
            {"--plugin", [&](const std::string& v) { job.pluginPath = v; }},
            {"--in",
             [&](const std::string& v) {
                 if (!job.inputPath.empty())
                     throw RenderError("the input is given twice");
                 job.inputPath = v;
             }},
            {"--out",
             [&](const std::string& v) {
                 if (!job.outputPath.empty())
                     throw RenderError("the output is given twice");
                 job.outputPath = v;
             }},
            {"--midi", [&](const std::string& v) { job.midiPath = v; }},
            {"--tempo",
             [&](const std::string& v) {
                 const double bpm = parseNumber(v, "--tempo");
                 if (bpm < 1.0 || bpm > 999.0)
                     throw RenderError("--tempo " + v + " is outside 1..999 beats per minute");
                 job.tempo = bpm;
             }},
            {"--block",
             [&](const std::string& v) {
                 const long size = parseInteger(v, "--block");
                 if (size < 1 || size > 65536)
                     throw RenderError("--block " + v + " is outside 1..65536 samples");
                 job.blockSize = static_cast<int32_t>(size);
             }},
            {"--notes",
             [&](const std::string& v) {
                 const auto notes = parseNoteList(v);
                 job.notes.insert(job.notes.end(), notes.begin(), notes.end());
             }},
            {"--pad", [&](const std::string& v) { job.pads.push_back(parsePadGesture(v)); }},
            {"--mode",
             [&](const std::string& v) {
                 // The editor's menu calls the first mode Beats; divisions is its older name.
                 job.modeValue = menuValue("--mode", v == "beats" ? "divisions" : v,
                                           {"divisions", "fine", "pitched"});
             }},
            {"--filter",
             [&](const std::string& v) {
                 job.filterValue = menuValue("--filter", v, {"off", "lp", "hp"});
             }},
            {"--resonance",
             [&](const std::string& v) { job.resonanceValue = unitValue("--resonance", v); }},
            {"--set", [&](const std::string& v) { job.settings.push_back(parseSetting(v)); }},
            {"--program",
             [&](const std::string& v) {
                 const long number = parseInteger(v, "--program");
                 if (number < 0 || number > 100000)
                     throw RenderError("--program " + v + " is out of range");
                 job.program = static_cast<int32_t>(number);
             }},
            {"--load-bank", [&](const std::string& v) { job.loadBankPath = v; }},
            {"--load-program", [&](const std::string& v) { job.loadProgramPath = v; }},
            {"--save-bank", [&](const std::string& v) { job.saveBankPath = v; }},
            {"--snapshot", [&](const std::string& v) { job.snapshotPath = v; }},
            {"--check-skin", [&](const std::string& v) { job.checkSkinPath = v; }},
            {"--format", [&](const std::string& v) { job.sampleFormat = parseSampleFormat(v); }},
            {"--type", [&](const std::string& v) { job.outputType = v; }},
            {"--channels",
             [&](const std::string& v) {
                 const long count = parseInteger(v, "--channels");
                 if (count != 1 && count != 2)
                     throw RenderError("--channels takes 1 or 2, not " + v);
                 job.channels = static_cast<int>(count);
             }},
        };
        return valueTable;
    }

    RenderJob& job;
    const std::vector<std::string>& arguments;
    std::size_t index = 0;
    int positionalFiles = 0;
    std::map<std::string, std::function<void()>> flagTable;
    std::map<std::string, ValueOption> valueTable;
};

void checkCombination(const RenderJob& job) {
    if (job.rendersFile() && job.outputPath.empty())
        throw RenderError("the input " + job.inputPath +
                          " needs an output file (kestra-render IN OUT, or --out)");
    const bool triggers = !job.notes.empty() || !job.pads.empty() || !job.midiPath.empty();
    if (!job.rendersFile() && !job.rendersDemo() && triggers)
        throw RenderError("--notes, --pad and --midi need an input file");
    if (job.rendersDemo() && triggers)
        throw RenderError(
            "the demo plays its own script; give an input file to use --notes, --pad or --midi");
    if (job.inputPath == kStandardStream &&
        (job.loadBankPath == kStandardStream || job.loadProgramPath == kStandardStream ||
         job.midiPath == kStandardStream))
        throw RenderError("standard input can hold only one of the files");
    if (!job.checkSkinPath.empty() &&
        (job.rendersFile() || job.showInfo || !job.saveBankPath.empty()))
        throw RenderError("--check-skin runs on its own (with --plugin, --snapshot and -y)");
    if (job.showInfo && job.outputPath == kStandardStream)
        throw RenderError("--info prints to standard output, which carries the audio here");
    for (const std::string* side : {&job.saveBankPath, &job.snapshotPath})
        if (*side == kStandardStream)
            throw RenderError("--save-bank and --snapshot write files, not standard output");
}

} // namespace

RenderJob parseCommandLine(const std::vector<std::string>& arguments,
                           const std::string& defaultPluginPath) {
    RenderJob job;
    job.pluginPath = defaultPluginPath;
    try {
        ArgumentReader(job, arguments).readAll();
        if (job.showHelp || job.showVersion)
            return job;
        checkCombination(job);
    } catch (const UsageError&) {
        throw;
    } catch (const RenderError& error) {
        throw UsageError(error.what());
    }
    return job;
}

std::string helpText() {
    return R"(Usage: kestra-render [options] IN OUT
       kestra-render [options]              (no files: renders the built-in demo)

Plays a VST 2 effect (Kestra by default) on an audio file, offline and sample-exact, like a
host would: block by block, so files of any length take the same small memory.

Files:
  IN, --in FILE        input audio (any format libsndfile reads; "-" reads standard input)
  OUT, --out FILE      output audio; its type from the extension (.wav .aiff .flac .ogg .mp3
                       .caf .w64 .rf64 .au), WAV without one; "-" writes standard output
                       (types au, flac or ogg: see --type)
  --type T             the output's type whatever its name (wav, flac, au...); "-" defaults to au
  --format F           output samples: keep (the input's, default), pcm16, pcm24, pcm32, float,
                       double
  --channels N         1 or 2 output channels (default: as many as the input; a mono input is
                       played on both of the plug-in's inputs and mixed back to one)
  -y, --overwrite      replace an output file that exists (a read-only file is never replaced)
  -n, --no-overwrite   refuse to replace an output file that exists (the default)

Triggering repeats (times in beats from the start of the input, or seconds with 's'):
  --notes LIST         held notes, e.g. "50@1:2,52@2.5:3" or "50@0.5s:1.25s"; repeatable
  --midi FILE.mid      a Standard MIDI File: notes and controllers on all channels
  --pad x,y[,r]@S:E    the XY pad held from S to E; r=1 holds the right button (reverse)
  --pad x,y->x2,y2@S:E the pad moved in a straight line while it is held (a filter sweep)
  --mode M             beats (also called divisions), fine or pitched (parameter 0)
  --filter F           off, lp or hp: the filter of pad repeats (parameter 7)
  --resonance V        filter resonance 0..1 (parameter 9)
  --set N=V            parameter N to value V (0..1) before rendering; repeatable
  --tempo BPM          host tempo (default 120, or the MIDI file's tempo map)
  --block N            host block size in samples (default 512)
  --plugin PATH        the VST 2 effect or CLAP plug-in (.clap) to load, or a VST 3 bundle
                       (Kestra.vst3: no banks, program files, --snapshot or --info). Without
                       it: the first Kestra.so found beside this program (the unpacked
                       package), in its build tree, in the VST folder it was installed with,
                       or in ~/.vst

  A held note repeats the slice of audio heard just BEFORE the note began, until it is
  released. What each note plays:
    mode        notes  48    49    50    51    52    53    54     (slice length in beats)
    divisions          1/4   1/2   1     1 1/2 2     3     4
    fine               1/16  1/8   1/4   1/2   1     2     4
    pitched     notes 0..100: a slice of 1/20 s (note 0, 20 Hz) to 1/320 s (note 100, 320 Hz),
                doubling every 25 notes
  Other notes do nothing (a warning names each one).
  The pad: x from left (0) to right (1) chooses the slice as the notes do (divisions: x 0 is
  note 48, x 1 is note 54; pitched: x 0 is 20 Hz, x 1 is 320 Hz); y from top (0) to bottom (1)
  closes the filter (y 0 leaves it open). Pad changes take effect at block boundaries.
  A pad press sets Reverse (parameter 6) from its button, as the editor's pad does: left
  (r=0) forwards, right (r=1) backwards, so a held pad overrides --set 6=V; its release sets
  Position, Cutoff, Repeat and Reverse (parameters 3 to 6) to 0, overriding --set for them too.

Presets (applied in this order: bank, program number, program file, then the options above):
  --load-bank FILE     load a .fxb bank file
  --program N          select program N
  --load-program FILE  load a .fxp program file into the current program
  --save-bank FILE     save the bank as a .fxb file (after the presets and settings above)

Other:
  --info               show what a host scanner sees: names, parameters, programs, pins, flags
  --snapshot FILE.png  picture of the editor at the parameters above (no screen needed)
  --check-skin DIR     check a skin folder as the editor loads it (every bitmap present,
                       readable, of its size) and picture the editor with it (skin-check.png,
                       which each check replaces unless -n is given, or --snapshot FILE);
                       exit code 1 for a faulty skin, 2 for a folder that does not exist
  --strict             treat warnings (notes that do nothing, a truncated input, clipped
                       samples) as errors: exit 1 and write nothing
  -q, --quiet          print only errors
  -v, --verbose        say what is done also when standard error is not a terminal (on a
                       terminal a progress bar and a closing line are shown anyway)
  --version            the program's version
  --help, -h           this text

Output files appear whole or not at all: they are written beside their final name and renamed
when the job has succeeded, side files (--save-bank, --snapshot) included. The output may not
be the input file, under any name.

Exit codes: 0 done (warnings are printed), 1 the work failed (or warned, with --strict),
2 the command line is wrong, 130 or 143 interrupted (the old output is left as it was).
)";
}

std::string versionText() {
    return std::string("kestra-render ") + KESTRA_VERSION + "\n";
}
