// SPDX-License-Identifier: MIT
// What one kestra-render run is asked to do, as read from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A moment in the render: beats at the host tempo, counted from 0 at the start of the input,
// or seconds.
struct TimePoint {
    double value = 0.0;
    bool inSeconds = false;
};

// One note held from start to end ("50@1:2").
struct NoteTrigger {
    int note = 0;
    TimePoint start;
    TimePoint end;
};

// One XY pad gesture ("x,y[,r]@start:end"): x and y in 0..1, r the right button. A ramp
// ("x,y->x2,y2@start:end") moves the pad in a straight line to (endX, endY) while it is held.
struct PadGesture {
    float x = 0.0f;
    float y = 0.0f;
    bool reverse = false;
    bool ramps = false;
    float endX = 0.0f;
    float endY = 0.0f;
    TimePoint start;
    TimePoint end;
};

// A parameter value set before rendering ("--set N=V").
struct ParameterSetting {
    int32_t index = 0;
    float value = 0.0f;
};

// Sample format of the output file; Keep takes the input's.
enum class SampleFormat { Keep, Pcm16, Pcm24, Pcm32, Float32, Float64 };

// What may happen to an output file that already exists.
enum class ExistingOutput { Refuse, Replace };

// How much the program says: Quiet only errors, Normal warnings and (on a terminal) progress and
// the closing line, Verbose all of that also when standard error is not a terminal.
enum class Verbosity { Quiet, Normal, Verbose };

// The file name that stands for standard input or standard output.
inline constexpr const char* kStandardStream = "-";

struct RenderJob {
    std::string pluginPath;
    std::string inputPath;
    std::string outputPath;
    std::string midiPath;
    std::optional<double> tempo;
    int32_t blockSize = 512;
    std::vector<NoteTrigger> notes;
    std::vector<PadGesture> pads;
    // Kestra's repeat mode, filter type and resonance as parameter values (--mode, --filter,
    // --resonance); applied before the --set list.
    std::optional<float> modeValue;
    std::optional<float> filterValue;
    std::optional<float> resonanceValue;
    std::vector<ParameterSetting> settings;
    std::optional<int32_t> program;
    std::string loadBankPath;
    std::string loadProgramPath;
    std::string saveBankPath;
    std::string snapshotPath;
    std::string checkSkinPath;
    SampleFormat sampleFormat = SampleFormat::Keep;
    // The output's container named by --type (an extension without the dot); empty: from the
    // output's file name.
    std::string outputType;
    // --channels; without it the output has the input's channel count.
    std::optional<int> channels;
    std::optional<ExistingOutput> existingOutput;
    Verbosity verbosity = Verbosity::Normal;
    bool strict = false;
    bool showInfo = false;
    bool showHelp = false;
    bool showVersion = false;

    bool rendersFile() const { return !inputPath.empty(); }
    // Without an input, and with nothing else to do, the run renders the built-in demo.
    bool rendersDemo() const {
        return !rendersFile() && !showInfo && saveBankPath.empty() && snapshotPath.empty() &&
               checkSkinPath.empty();
    }
    bool usesKestraControls() const {
        return !pads.empty() || modeValue || filterValue || resonanceValue || !snapshotPath.empty();
    }
};
