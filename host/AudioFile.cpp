#include "host/AudioFile.h"

#include "host/AtomicOutputFile.h"
#include "host/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

std::string extensionOf(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

int containerFor(const std::string& path) {
    static const std::map<std::string, int> containers = {
        {"wav", SF_FORMAT_WAV},   {"aif", SF_FORMAT_AIFF}, {"aiff", SF_FORMAT_AIFF},
        {"flac", SF_FORMAT_FLAC}, {"ogg", SF_FORMAT_OGG},  {"caf", SF_FORMAT_CAF},
        {"w64", SF_FORMAT_W64},   {"au", SF_FORMAT_AU},    {"snd", SF_FORMAT_AU},
        {"rf64", SF_FORMAT_RF64}};
    const auto found = containers.find(extensionOf(path));
    return found == containers.end() ? SF_FORMAT_WAV : found->second;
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

bool formatWorks(int format, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

} // namespace

AudioFileContent readAudioFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw RenderError("cannot open input " + path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw RenderError("input " + path + " is not a regular file");
    SF_INFO info{};
    SoundFile file(sf_open(path.c_str(), SFM_READ, &info), &sf_close);
    if (!file)
        throw RenderError("input " + path + " is not an audio file that libsndfile reads (" +
                          sf_strerror(nullptr) + ")");
    if (info.channels < 1 || info.channels > 2)
        throw RenderError("input " + path + " has " + std::to_string(info.channels) +
                          " channels; only mono and stereo are played");
    AudioFileContent content;
    content.sampleRate = info.samplerate;
    content.channels = info.channels;
    content.format = info.format;
    const auto frames = static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0));
    std::vector<float> interleaved(frames * static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
    if (read < 0 || static_cast<std::size_t>(read) != frames)
        throw RenderError("input " + path + " is damaged: only " + std::to_string(read) + " of " +
                          std::to_string(frames) + " frames could be read");
    content.audio.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        content.audio.left[i] = interleaved[i * static_cast<std::size_t>(info.channels)];
        content.audio.right[i] = interleaved[i * static_cast<std::size_t>(info.channels) +
                                             static_cast<std::size_t>(info.channels - 1)];
    }
    return content;
}

int outputFormatFor(const std::string& path, int sourceFormat, SampleFormat encoding) {
    const int container = containerFor(path);
    if (encoding != SampleFormat::Keep) {
        const int format = container | encodingFor(encoding);
        if (!formatWorks(format, 44100))
            throw RenderError("the file type of " + path +
                              " cannot hold the sample format chosen with --format");
        return format;
    }
    // Keep the input's encoding where the container holds it; otherwise the container's
    // natural full-quality encoding (24-bit for FLAC, Vorbis for Ogg, float elsewhere).
    const int kept = container | (sourceFormat & SF_FORMAT_SUBMASK);
    if ((sourceFormat & SF_FORMAT_SUBMASK) != 0 && formatWorks(kept, 44100))
        return kept;
    const int fallback = container == SF_FORMAT_FLAC  ? SF_FORMAT_PCM_24
                         : container == SF_FORMAT_OGG ? SF_FORMAT_VORBIS
                                                      : SF_FORMAT_FLOAT;
    return container | fallback;
}

void writeAudioFile(const std::string& path, const StereoAudio& audio, int sampleRate,
                    int sourceFormat, SampleFormat encoding) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = outputFormatFor(path, sourceFormat, encoding);
    if (!formatWorks(info.format, sampleRate))
        throw RenderError("the file type of " + path + " cannot hold " +
                          std::to_string(sampleRate) + " Hz stereo audio");
    AtomicOutputFile output(path);
    {
        SoundFile file(sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE), &sf_close);
        if (!file)
            throw RenderError("cannot write " + path + ": " + sf_strerror(nullptr));
        sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
        std::vector<float> interleaved(audio.frames() * 2);
        for (std::size_t i = 0; i < audio.frames(); ++i) {
            interleaved[2 * i] = audio.left[i];
            interleaved[2 * i + 1] = audio.right[i];
        }
        const auto frames = static_cast<sf_count_t>(audio.frames());
        if (sf_writef_float(file.get(), interleaved.data(), frames) != frames)
            throw RenderError("cannot write " + path + ": " + sf_strerror(file.get()));
        if (sf_close(file.release()) != 0)
            throw RenderError("cannot finish " + path);
    }
    output.commit();
}
