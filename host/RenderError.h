// SPDX-License-Identifier: MIT
// The one error type of kestra-render: a message for the user that names what was wrong.
// Thrown by the readers, parsers and the session, caught once in main.
#pragma once

#include <cstring>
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

// The system's reason for an error number as it reads inside a message: "no space left on
// device", "permission denied".
inline std::string systemCause(int errorNumber) {
    std::string text = std::strerror(errorNumber);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}
