// SPDX-License-Identifier: MIT
// kestra-render's work for one command line: the demo, --info, presets, or a file render.
#pragma once

#include "host/RenderJob.h"

void runRenderJob(const RenderJob& job);
void runDemo(const RenderJob& job);
