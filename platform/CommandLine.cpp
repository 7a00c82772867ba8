/*
 * Turns the program's words into a map of option values by looking each one up in a caller's
 * table, and prints the same table as a usage text. Parse stops at the first word it cannot accept
 * and sets error, leaving the values read before it in the result, so callers should look at error
 * first.
 */
#include "CommandLine.h"

#include <algorithm>
#include <strings.h>

namespace CommandLine {
namespace {

const Option* Find(const std::vector<Option>& table, const std::string& name)
{
    // The first matching row wins, so the table's order decides between rows that match the same
    // word.
    for (const Option& option : table) {
        const bool same = option.ignoreCase ? strcasecmp(option.name, name.c_str()) == 0 : name == option.name;
        if (same)
            return &option;
    }
    return nullptr;
}

std::string Shown(const Option& option)
{
    std::string text = option.name;
    if (option.value == Value::Required)
        text += std::string(" ") + option.valueName;
    else if (option.value == Value::Optional)
        text += std::string(" [") + option.valueName + "]";
    return text;
}

} // namespace

std::string Parsed::Get(const std::string& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

Parsed Parse(const std::vector<Option>& table, const std::vector<std::string>& words)
{
    Parsed parsed;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Only words with two dashes are split, and at the first '=': "--datadir=/a=b" gives the
        // name "--datadir" and the value "/a=b". For other words npos makes substr keep the whole
        // word.
        const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const Option* option = Find(table, name);
        if (!option) {
            parsed.error = word.empty() || word.front() != '-' ? "unexpected argument '" + word + "'"
                                                               : "unknown option '" + name + "'";
            return parsed;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (option->value == Value::None) {
                parsed.error = "option '" + name + "' takes no value";
                return parsed;
            }
            value = word.substr(equals + 1);
        } else if (option->value == Value::Required) {
            if (i + 1 >= words.size()) {
                parsed.error = "option '" + name + "' needs " + option->valueName;
                return parsed;
            }
            // Taken whatever it starts with, unlike an optional value; moving i on keeps the value
            // from being read as an option.
            value = words[++i];
        } else if (option->value == Value::Optional && i + 1 < words.size() && !words[i + 1].empty() &&
            words[i + 1].front() != '-') {
            value = words[++i];
        }
        // Stored under the table's spelling, so Get finds an option that was typed in another
        // case.
        parsed.values[option->name] = value;
    }
    return parsed;
}

std::string Usage(const std::string& program, const std::string& summary, const std::vector<Option>& table)
{
    std::string text = "Usage: " + program + " [OPTION]...\n" + summary + "\n\nOptions:\n";
    size_t width = 0;
    for (const Option& option : table)
        if (*option.help)
            width = std::max(width, Shown(option).size());
    for (const Option& option : table) {
        if (!*option.help)
            continue;
        const std::string shown = Shown(option);
        // Lines the help texts up: with a width of 13, "--help" gets 13 - 6 + 2 = 9 spaces. The
        // subtraction cannot go below zero because the first loop measured the same rows.
        text += "  " + shown + std::string(width - shown.size() + 2, ' ') + option.help + "\n";
    }
    return text;
}

} // namespace CommandLine
