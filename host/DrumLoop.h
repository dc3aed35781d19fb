// SPDX-License-Identifier: MIT
// A drum loop synthesized from nothing, for the demo: kick, snare and hi-hats in a one-bar
// pattern of sixteenth notes. Deterministic: the same arguments give the same samples.
#pragma once

#include "host/AudioStream.h"

StereoAudio synthesizeDrumLoop(int sampleRate, double bpm, int bars);
