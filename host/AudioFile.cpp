// SPDX-License-Identifier: MIT
#include "host/AudioFile.h"

#include "host/RenderError.h"
#include "host/StandardInput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return lowerCase(path.substr(dot + 1));
}

struct Container {
    int major;
    const char* name;
};

// The file types libsndfile writes, by the extensions users give them.
const std::map<std::string, Container>& containers() {
    static const std::map<std::string, Container> table = {
        {"wav", {SF_FORMAT_WAV, "WAV"}},    {"aif", {SF_FORMAT_AIFF, "AIFF"}},
        {"aiff", {SF_FORMAT_AIFF, "AIFF"}}, {"flac", {SF_FORMAT_FLAC, "FLAC"}},
        {"ogg", {SF_FORMAT_OGG, "Ogg"}},    {"oga", {SF_FORMAT_OGG, "Ogg"}},
        {"caf", {SF_FORMAT_CAF, "CAF"}},    {"w64", {SF_FORMAT_W64, "W64"}},
        {"au", {SF_FORMAT_AU, "AU"}},       {"snd", {SF_FORMAT_AU, "AU"}},
        {"rf64", {SF_FORMAT_RF64, "RF64"}}, {"mp3", {SF_FORMAT_MPEG, "MP3"}},
    };
    return table;
}

const char* containerName(int major) {
    for (const auto& [extension, container] : containers())
        if (container.major == major)
            return container.name;
    return "audio";
}

int containerFor(const std::string& path, const std::string& type) {
    const std::string extension = type.empty() ? extensionOf(path) : lowerCase(type);
    if (extension.empty())
        return SF_FORMAT_WAV;
    const auto found = containers().find(extension);
    if (found == containers().end()) {
        std::string known;
        for (const auto& entry : containers())
            known += (known.empty() ? "" : " ") + entry.first;
        throw UsageError("cannot write " + (type.empty() ? path : "type " + type) + ": ." +
                         extension + " is not a type libsndfile writes (" + known + ")");
    }
    return found->second.major;
}

int encodingFor(SampleFormat format) {
    switch (format) {
    case SampleFormat::Pcm16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::Pcm32:
        return SF_FORMAT_PCM_32;
    case SampleFormat::Float32:
        return SF_FORMAT_FLOAT;
    case SampleFormat::Float64:
        return SF_FORMAT_DOUBLE;
    case SampleFormat::Keep:
        break;
    }
    return 0;
}

// Encodings a file can carry over from its input unchanged. Compressed ones (MP3, Vorbis, ADPCM)
// belong to their own containers: an input in one of them gets the output container's natural
// encoding instead.
bool isPlainEncoding(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

bool isIntegerEncoding(int encoding) {
    return isPlainEncoding(encoding) && encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE;
}

bool formatWorks(int format, int sampleRate, int channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    return sf_format_check(&info) != 0;
}

// The largest sample rate each container's header or codec holds, where libsndfile's format
// check does not know it.
int highestRate(int major) {
    switch (major) {
    case SF_FORMAT_FLAC:
        return 655350;
    case SF_FORMAT_MPEG:
        return 48000;
    default:
        return 0;
    }
}

const char* encodingName(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit";
    case SF_FORMAT_PCM_16:
        return "16-bit";
    case SF_FORMAT_PCM_24:
        return "24-bit";
    case SF_FORMAT_PCM_32:
        return "32-bit";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_VORBIS:
        return "Vorbis";
    case SF_FORMAT_OPUS:
        return "Opus";
    case SF_FORMAT_MPEG_LAYER_III:
        return "layer III";
    case SF_FORMAT_ULAW:
        return "u-law";
    case SF_FORMAT_ALAW:
        return "A-law";
    default:
        return "encoded";
    }
}

// libsndfile notes a chunk that the file is too short for as "data : 1411200 (should be 199956)"
// in its log; the first number is what the header says, the second what the file holds.
std::string headerShortfall(SNDFILE* file) {
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto mark = line.find("(should be ");
        if (mark == std::string::npos || (line.rfind("data", 0) != 0 && line.rfind("SSND", 0) != 0))
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon > mark)
            continue;
        const std::string claimed = line.substr(colon + 1, mark - colon - 1);
        const std::string held = line.substr(mark + 11, line.find(')', mark) - mark - 11);
        const auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        return "its header gives " + trim(claimed) + " bytes of audio, the file holds " +
               trim(held);
    }
    return "";
}

std::string secondsText(std::size_t frames, int sampleRate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / sampleRate);
    return text;
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path(path) {
    if (path == kStandardStream) {
        if (isatty(STDIN_FILENO))
            throw RenderError("standard input is a terminal, not audio (pipe a file into it)");
        const StandardInput input = openStandardInput();
        struct stat status {};
        fromPipe = fstat(input.descriptor, &status) != 0 || !S_ISREG(status.st_mode);
        file.reset(
            sf_open_fd(input.descriptor, SFM_READ, &info, input.spooled ? SF_TRUE : SF_FALSE));
        if (!file)
            throw RenderError("standard input is not audio that libsndfile reads (" +
                              std::string(sf_strerror(nullptr)) + ")");
    } else {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0)
            throw RenderError("cannot open input " + path + ": " + systemCause(errno));
        if (!S_ISREG(status.st_mode))
            throw RenderError("input " + path + " is not a regular file");
        // Opened here, so that a file the user may not read says so rather than "not audio".
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            throw RenderError("cannot open input " + path + ": " + systemCause(errno));
        file.reset(sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE));
        if (!file)
            throw RenderError("input " + path + " is not an audio file that libsndfile reads (" +
                              sf_strerror(nullptr) + ")");
    }
    if (info.channels < 1 || info.channels > 2)
        throw RenderError("input " + path + " has " + std::to_string(info.channels) +
                          " channels; only mono and stereo are played");
    if (info.samplerate < 1)
        throw RenderError("input " + path + " has no sample rate");
}

std::optional<std::size_t> AudioFileReader::expectedFrames() const {
    // A pipe's length is unknown to libsndfile until it ends.
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX)
        return std::nullopt;
    return static_cast<std::size_t>(info.frames);
}

std::size_t AudioFileReader::read(float* left, float* right, std::size_t frames) {
    if (ended)
        return 0;
    const auto channelCount = static_cast<std::size_t>(info.channels);
    interleaved.resize(frames * channelCount);
    const sf_count_t got =
        sf_readf_float(file.get(), interleaved.data(), static_cast<sf_count_t>(frames));
    if (got <= 0) {
        ended = true;
        return 0;
    }
    const auto count = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = interleaved[i * channelCount];
        right[i] = interleaved[i * channelCount + channelCount - 1];
    }
    framesRead += count;
    return count;
}

std::string AudioFileReader::shortfall() const {
    const std::string header = headerShortfall(file.get());
    const auto expected = expectedFrames();
    const bool fewerThanCounted =
        expected && framesRead < *expected && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    if (header.empty() && !fewerThanCounted)
        return "";
    std::string text = "input " + path + " ends before its header says";
    if (!header.empty())
        text += " (" + header + ")";
    else
        text += " (" + secondsText(*expected, info.samplerate) + ")";
    return text + "; rendered the " + secondsText(framesRead, info.samplerate) + " that were read";
}

AudioFileWriter::AudioFileWriter(int descriptor, std::string name, const OutputFormat& format)
    : name(std::move(name)), output(format),
      clips(isIntegerEncoding(format.format & SF_FORMAT_SUBMASK)) {
    SF_INFO info{};
    info.samplerate = output.sampleRate;
    info.channels = output.channels;
    info.format = output.format;
    if (CheckedDescriptor::canSeek(descriptor)) {
        checked = std::make_unique<CheckedDescriptor>(descriptor);
        file.reset(sf_open_virtual(checked->calls(), SFM_WRITE, &info, checked.get()));
    } else {
        file.reset(sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE));
    }
    if (checked && !checked->failure().empty())
        throwWriteFailure();
    if (!file) {
        struct stat status {};
        const bool pipe = fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode);
        throw RenderError("cannot write " + this->name + " as " + describeFormat(output.format) +
                          (pipe ? " to a pipe (au, flac and ogg can be: see --type)" : "") + ": " +
                          sf_strerror(nullptr));
    }
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void AudioFileWriter::write(const float* left, const float* right, std::size_t frames) {
    const auto channelCount = static_cast<std::size_t>(output.channels);
    interleaved.resize(frames * channelCount);
    float peakHere = peakLevel;
    std::size_t clippedHere = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (channelCount == 1) {
            interleaved[i] = 0.5f * (left[i] + right[i]);
        } else {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
    }
    for (const float sample : interleaved) {
        const float magnitude = std::fabs(sample);
        peakHere = std::max(peakHere, magnitude);
        clippedHere += magnitude > 1.0f;
    }
    peakLevel = peakHere;
    if (clips)
        clipped += clippedHere;
    const auto count = static_cast<sf_count_t>(frames);
    if (sf_writef_float(file.get(), interleaved.data(), count) != count ||
        (checked && !checked->failure().empty()))
        throwWriteFailure();
    framesWritten += frames;
}

void AudioFileWriter::finish() {
    const int closed = sf_close(file.release());
    if (closed != 0 || (checked && !checked->failure().empty()))
        throwWriteFailure();
}

void AudioFileWriter::throwWriteFailure() const {
    const std::string cause = checked && !checked->failure().empty()
                                  ? checked->failure()
                                  : std::string(sf_strerror(file.get()));
    throw RenderError("cannot write " + name + ": " + cause);
}

int outputFormatFor(const std::string& path, const std::string& type, int sourceFormat,
                    SampleFormat encoding, int sampleRate, int channels) {
    const int container = containerFor(path, type);
    int format = 0;
    if (encoding != SampleFormat::Keep) {
        format = container | encodingFor(encoding);
        if (!formatWorks(format, 44100, 2))
            throw RenderError("a " + std::string(containerName(container)) +
                              " file cannot hold the sample format chosen with --format");
    } else {
        // Keep the input's encoding where the container holds it; otherwise the container's
        // natural full-quality encoding (24-bit for FLAC, Vorbis for Ogg, float elsewhere).
        const int sourceEncoding = sourceFormat & SF_FORMAT_SUBMASK;
        const int kept = container | sourceEncoding;
        if (isPlainEncoding(sourceEncoding) && formatWorks(kept, 44100, 2))
            format = kept;
        else
            format = container | (container == SF_FORMAT_FLAC   ? SF_FORMAT_PCM_24
                                  : container == SF_FORMAT_OGG  ? SF_FORMAT_VORBIS
                                  : container == SF_FORMAT_MPEG ? SF_FORMAT_MPEG_LAYER_III
                                                                : SF_FORMAT_FLOAT);
    }
    const int highest = highestRate(container);
    if (!formatWorks(format, sampleRate, channels) || (highest > 0 && sampleRate > highest))
        throw RenderError("a " + describeFormat(format) + " file cannot hold " +
                          std::to_string(sampleRate) + " Hz " +
                          (channels == 1 ? "mono" : "stereo") + " audio" +
                          (highest > 0 ? " (at most " + std::to_string(highest) + " Hz)" : ""));
    return format;
}

std::string describeFormat(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int encoding = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_MPEG)
        return "MP3";
    return std::string(containerName(major)) + " " + encodingName(encoding);
}
