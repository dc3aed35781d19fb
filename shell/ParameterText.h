// The texts a host shows for parameter values. A menu parameter shows the name of the entry its
// value selects (by the rule the engine plays it by), or nothing for a value that selects none;
// the repeat and reverse switches show On or Off; every other parameter its value with five
// decimals, in the seven characters of a VST parameter text.
#pragma once

#include "shell/ControlTable.h"

#include <cstddef>
#include <cstdint>

// Writes the display text of parameter `index` at `value` into text, cut to size - 1
// characters (the five-decimal numbers to 7).
void parameterDisplayText(const ControlSlot& slot, int32_t index, float value, char* text,
                          std::size_t size);
