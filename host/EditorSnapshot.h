// SPDX-License-Identifier: MIT
// Pictures a plug-in's editor without a screen: opens it in Kestra's headless window backend at
// the instance's current parameters and keeps the picture as a PNG file.
#pragma once

#include <string>

class AtomicOutputFile;
class PluginHost;

// Opens the editor, lets it draw once and closes it, and writes the picture into file. Throws
// RenderError when the plug-in has no editor or writes no picture (a plug-in other than Kestra
// does not know the headless backend).
void writeEditorSnapshot(PluginHost& host, AtomicOutputFile& file);
