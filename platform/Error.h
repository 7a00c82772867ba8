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

// Rethrows the error being handled as the same kind of error with
// "fileName: " in front, unless its text names the file already: a reader
// deep in a stream knows only "Stream read error", its loader knows the file.
// Call inside a catch block.
[[noreturn]] inline void RethrowNamingFile(const std::string& fileName)
{
    try {
        throw;
    } catch (const DworpError& error) {
        const std::string what = error.what();
        if (what.find(fileName) != std::string::npos)
            throw;
        const std::string text = fileName + ": " + what;
        try {
            throw;
        } catch (const RangeError&) {
            throw RangeError(text);
        } catch (const OverflowError&) {
            throw OverflowError(text);
        } catch (const InOutError&) {
            throw InOutError(text);
        } catch (const ConvertError&) {
            throw ConvertError(text);
        } catch (const DworpError&) {
            throw DworpError(text);
        }
    }
}

// Runs body(); a DworpError from it comes back naming fileName (RethrowNamingFile).
template <typename Body>
decltype(auto) NamingFile(const std::string& fileName, Body&& body)
{
    try {
        return body();
    } catch (const DworpError&) {
        RethrowNamingFile(fileName);
    }
}
