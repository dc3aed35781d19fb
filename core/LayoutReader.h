// SPDX-License-Identifier: MIT
// The layout file: param.txt in the skins folder, which fills the control table's descriptors.
//
// A record is read as the format "%d %s %s %d %d %d %[^$]$ %d %d %d %d\n" reads it: slot index,
// name, type name, page, x, y, a description running up to the next '$' (blanks and line breaks
// included), then cc, min, max and rand. Records may span lines and share lines. Words and
// descriptions are read whole and stored cut to their fields.
#pragma once

#include "core/ControlTable.h"
#include "core/SkinCatalogue.h"

#include <cstdio>

constexpr const char* kLayoutFileName = "param.txt";

// Reads records from the stream into the table until the stream ends or a record is short. A
// record for a slot outside 0..249 is skipped. A short record (a field that does not match,
// the end of the stream within it, or an empty description) is applied with the fields it
// yielded, the others keeping the previous record's values, and ends the reading.
void readLayout(std::FILE* stream, ControlTable& table);

// Reads baseDirectory + "KestraSkins/param.txt" into the table. A file that cannot be opened,
// or a path that does not fit, leaves every slot as it is; the answer says whether it was read.
bool loadLayout(ControlTable& table, const char* baseDirectory);
