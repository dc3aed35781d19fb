#include "host/CommandLine.h"

#include "host/RenderError.h"
#include "host/TriggerSpec.h"

#include <functional>
#include <map>

namespace {

// Kestra's menu parameters hold the menu entry divided by 128: the plug-in maps value x 128 to
// the entry number the engine compares.
constexpr float kMenuStep = 1.0f / 128.0f;

float menuValue(const std::string& option, const std::string& text,
                const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (text == entries[i])
            return static_cast<float>(i) * kMenuStep;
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

RenderJob parseCommandLine(const std::vector<std::string>& arguments,
                           const std::string& defaultPluginPath) {
    RenderJob job;
    job.pluginPath = defaultPluginPath;
    using ValueOption = std::function<void(const std::string&)>;
    const std::map<std::string, ValueOption> valueOptions = {
        {"--plugin", [&](const std::string& v) { job.pluginPath = v; }},
        {"--in", [&](const std::string& v) { job.inputPath = v; }},
        {"--out", [&](const std::string& v) { job.outputPath = v; }},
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
             job.modeValue = menuValue("--mode", v, {"divisions", "fine", "pitched"});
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
        {"--format", [&](const std::string& v) { job.sampleFormat = parseSampleFormat(v); }},
    };
    const std::map<std::string, bool*> flags = {
        {"--info", &job.showInfo}, {"--quiet", &job.quiet}, {"--help", &job.showHelp}};

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "-h") {
            job.showHelp = true;
        } else if (const auto flag = flags.find(option); flag != flags.end()) {
            *flag->second = true;
        } else if (const auto valued = valueOptions.find(option); valued != valueOptions.end()) {
            if (i + 1 >= arguments.size())
                throw RenderError(option + " needs a value");
            valued->second(arguments[++i]);
        } else {
            throw RenderError("unknown option \"" + option + "\" (see --help)");
        }
    }
    if (job.showHelp)
        return job;
    if (job.rendersFile() && job.outputPath.empty())
        throw RenderError("--in needs --out to name the output file");
    if (!job.rendersFile() && !job.rendersDemo() &&
        (!job.notes.empty() || !job.pads.empty() || !job.midiPath.empty()))
        throw RenderError("--notes, --pad and --midi need an input file (--in)");
    if (job.rendersDemo() && (!job.notes.empty() || !job.pads.empty() || !job.midiPath.empty()))
        throw RenderError(
            "the demo plays its own script; give --in to use --notes, --pad or --midi");
    return job;
}

std::string helpText() {
    return R"(Usage: kestra-render [options]

Plays a VST 2 effect (Kestra by default) on an audio file, offline and sample-exact.
With no options it renders the built-in demo to kestra-demo.wav and kestra-demo.png.

Audio:
  --in FILE            input audio (any format libsndfile reads; mono is played on both channels)
  --out FILE           output audio; format from the extension (.wav .aiff .flac .ogg .caf
                       .w64 .au), WAV otherwise; as long as the input, at its sample rate
  --format F           output samples: keep (the input's, default), pcm16, pcm24, pcm32, float,
                       double
  --block N            host block size in samples (default 512)
  --tempo BPM          host tempo (default 120, or the MIDI file's tempo map)
  --plugin PATH        the VST 2 effect to load (default: the Kestra built with this program)

Triggering repeats (times in beats from the start of the input, or seconds with 's'):
  --notes LIST         held notes, e.g. "50@1:2,52@2.5:3" or "60@0.5s:1.25s"; repeatable
  --midi FILE.mid      a Standard MIDI File: notes and controllers on all channels
  --pad x,y[,r]@S:E    an XY pad gesture: x and y in 0..1, r=1 for the right button
                       (reverse); parameters 3 to 6 change at block boundaries; repeatable
  --mode M             divisions, fine or pitched (parameter 0)
  --filter F           off, lp or hp: the filter of pad repeats (parameter 7)
  --resonance V        filter resonance 0..1 (parameter 9)
  --set N=V            parameter N to value V (0..1) before rendering; repeatable

Presets (applied in this order: bank, program number, program file, then the options above):
  --load-bank FILE     load a .fxb bank file
  --program N          select program N
  --load-program FILE  load a .fxp program file into the current program
  --save-bank FILE     save the bank as a .fxb file (after the presets and settings above)

Other:
  --info               show what a host scanner sees: names, parameters, programs, pins, flags
  --snapshot FILE.png  picture of the editor at the parameters above (no screen needed)
  --quiet              no progress bar (shown on a terminal for renders over a second)
  --help, -h           this text
)";
}
