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

// One XY pad gesture ("x,y[,r]@start:end"): x and y in 0..1, r the right button.
struct PadGesture {
    float x = 0.0f;
    float y = 0.0f;
    bool reverse = false;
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
    SampleFormat sampleFormat = SampleFormat::Keep;
    bool showInfo = false;
    bool quiet = false;
    bool showHelp = false;

    bool rendersFile() const { return !inputPath.empty(); }
    // Without an input, and with nothing else to do, the run renders the built-in demo.
    bool rendersDemo() const {
        return !rendersFile() && !showInfo && saveBankPath.empty() && snapshotPath.empty();
    }
    bool usesKestraControls() const {
        return !pads.empty() || modeValue || filterValue || resonanceValue || !snapshotPath.empty();
    }
};
