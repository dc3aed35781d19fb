// The one error type of kestra-render: a message for the user that names what was wrong.
// Thrown by the readers, parsers and the session, caught once in main.
#pragma once

#include <stdexcept>
#include <string>

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};
