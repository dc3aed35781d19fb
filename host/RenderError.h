// SPDX-License-Identifier: MIT
// The one error type of kestra-render: a message for the user that names what was wrong.
// Thrown by the readers, parsers and the session, caught once in main.
#pragma once

#include <stdexcept>
#include <string>

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

// A command line that cannot be carried out as written (exit code 2, where a failure of the work
// itself gives 1).
class UsageError : public RenderError {
public:
    explicit UsageError(const std::string& message) : RenderError(message) {}
};
