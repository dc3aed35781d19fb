// SPDX-License-Identifier: MIT
// Parsers for the command line's trigger texts: note lists ("50@1:2,52@2.5s:3s") and pad
// gestures ("0.5,0.2,1@4:6"). Times are beats, or seconds with an 's' suffix. Each parser
// throws RenderError naming the part of the text that is wrong.
#pragma once

#include "host/RenderJob.h"

#include <string_view>
#include <vector>

// A finite decimal number, the whole text and nothing else; throws RenderError naming what.
double parseNumber(std::string_view text, std::string_view what);
// A decimal integer, the whole text and nothing else.
long parseInteger(std::string_view text, std::string_view what);

std::vector<NoteTrigger> parseNoteList(std::string_view text);
PadGesture parsePadGesture(std::string_view text);
