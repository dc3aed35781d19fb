#include "engine/HostValues.h"

std::atomic<int32_t> gSampleRate{44100};
std::atomic<float> gTempo{120.0f};
