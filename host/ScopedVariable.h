// SPDX-License-Identifier: MIT
// An environment variable set for the life of the object, then restored as it was.
#pragma once

#include <cstdlib>
#include <string>

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            previous = old;
            hadValue = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};
