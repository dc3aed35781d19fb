// SPDX-License-Identifier: MIT
// Path building in the fixed 260-character buffers the plug-in keeps its paths in.
#pragma once

#include "platform/os/ModulePath.h"

#include <initializer_list>

// Writes directory followed by names, the names joined by kPathSeparator, into out. The
// directory is taken as it is: it already ends with its separator. A path that does not fit
// in kMaxPath - 1 characters is refused: out is left empty and the answer is false, so a
// caller never opens a file by a path cut short.
bool joinPath(char (&out)[kMaxPath], const char* directory,
              std::initializer_list<const char*> names);

// Ends path right after its last kPathSeparator, leaving the directory with its separator. A
// path without a separator stays whole; cutting twice changes nothing.
void cutAfterLastSeparator(char* path);

// A module directory inside a plug-in bundle (".../Contents/<platform>/", with its separator)
// becomes the bundle's resource directory (".../Contents/Resources/"); any other directory is
// left as it is.
void useBundleResources(char (&directory)[kMaxPath]);
