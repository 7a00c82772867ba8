#pragma once

#include <map>
#include <string>
#include <vector>

// Command lines read against a table of options, so that a new option is
// one more row.
namespace CommandLine {

enum class Value { None, Required, Optional };

struct Option {
    const char* name;            // "--datadir"
    Value value = Value::None;
    const char* valueName = "";  // "DIR", shown in the usage
    const char* help = "";
    // Spelled in any case; for the old single-dash words.
    bool ignoreCase = false;
};

struct Parsed {
    // Option name as in the table -> its value ("" for a flag or an
    // optional value left out). A repeated option keeps the last value.
    std::map<std::string, std::string> values;
    // Empty when every word was understood.
    std::string error;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    std::string Get(const std::string& name) const;
};

// Words after the program's name. "--name=value" and "--name value" both
// give a value; an optional value is taken only from a next word that does
// not start with "-".
Parsed Parse(const std::vector<Option>& table, const std::vector<std::string>& words);

// "Usage: program [OPTION]..." and one line per option.
std::string Usage(const std::string& program, const std::string& summary, const std::vector<Option>& table);

} // namespace CommandLine
