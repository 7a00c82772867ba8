#pragma once

#include <stdexcept>
#include <string>

// The one base class of every error the project raises. The message is the
// text shown to the player ("TClass->Method->detail").
class DworpError : public std::runtime_error {
public:
    explicit DworpError(const std::string& message) : std::runtime_error(message) {}
};

// A value outside the range its type or a bounds check allows.
class RangeError : public DworpError {
public:
    explicit RangeError(const std::string& message = "Range check error") : DworpError(message) {}
};

// An arithmetic result that does not fit.
class OverflowError : public DworpError {
public:
    explicit OverflowError(const std::string& message = "Arithmetic overflow") : DworpError(message) {}
};

// A file that cannot be opened, read or written.
class InOutError : public DworpError {
public:
    explicit InOutError(const std::string& message) : DworpError(message) {}
};

// Text that does not convert to the number it should hold.
class ConvertError : public DworpError {
public:
    explicit ConvertError(const std::string& message) : DworpError(message) {}
};
