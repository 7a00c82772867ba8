/*
 * Splits a line into words and turns single words into numbers, names or key arguments. The Words
 * constructor keeps only offsets into the caller's text, the reading methods fetch their word
 * through operator[], and each fault they find ends in Fail, which throws with the line number.
 * operator[] does not check its index, so the word count has to be settled before a word is read,
 * as ReadKeyArguments does with ExpectCount.
 */
#include "ScriptWords.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Replay {

const CommandWord* FindWord(std::string_view name)
{
    for (const CommandWord& w : CommandWords)
        if (w.Name == name)
            return &w;
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Quoted(std::string_view text)
{
    // The three dots count towards the limit: 81 characters come out as the first 77 plus the
    // dots, 80 in all.
    const bool cut = text.size() > MaxQuotedLength;
    std::string quoted(1, '\'');
    for (const char c : text.substr(0, cut ? MaxQuotedLength - 3 : text.size()))
        quoted += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    if (cut)
        quoted += "...";
    return quoted + '\'';
}

std::string FormatFloat(float value)
{
    char buffer[32];
    // to_chars writes no terminating null, so the string has to end at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Words::Words(std::string_view text, int line) : text_(text.substr(0, text.find(CommentSign))), line_(line)
{
    size_t i = 0;
    while (i < text_.size()) {
        while (i < text_.size() && IsBlank(text_[i]))
            ++i;
        const size_t start = i;
        while (i < text_.size() && !IsBlank(text_[i]))
            ++i;
        // Blanks at the end of the line leave i at start, and no empty word is stored.
        if (i > start)
            words_.push_back({start, i - start});
    }
}

void Words::Fail(const std::string& message) const { throw WordError(line_, message); }

void Words::ExpectCount(size_t least, size_t most) const
{
    if (words_.size() < least || words_.size() > most)
        Fail("wrong number of arguments for " + Quoted((*this)[0]));
}

int64_t Words::Integer(size_t i, int64_t low, int64_t high) const
{
    const std::string_view w = (*this)[i];
    int64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    // from_chars stops at the first character that does not fit: "12x" gives 12, but end falls
    // short of the word's end and the word is refused.
    if (error != std::errc() || end != w.data() + w.size() || value < low || value > high)
        Fail(Quoted(w) + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

int64_t Words::Integer(size_t i, int64_t low, int64_t high, int64_t fallback) const
{
    return i < words_.size() ? Integer(i, low, high) : fallback;
}

float Words::Number(size_t i, float low) const { return ParseNumber((*this)[i], low); }

float Words::Number(size_t i) const { return Number(i, -std::numeric_limits<float>::max()); }

float Words::ParseNumber(std::string_view w, float low) const
{
    float value = 0.0f;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    // from_chars also reads "inf" and "nan", hence the isfinite test.
    if (error != std::errc() || end != w.data() + w.size() || !std::isfinite(value))
        Fail(Quoted(w) + " is not a number");
    if (value < low)
        Fail(Quoted(w) + " is below " + FormatFloat(low));
    return value;
}

double Words::Real(size_t i) const
{
    const std::string_view w = (*this)[i];
    double value = 0.0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (error != std::errc() || end != w.data() + w.size() || !std::isfinite(value))
        Fail(Quoted(w) + " is not a number");
    return value;
}

std::string Words::Rest(size_t i) const
{
    if (i >= words_.size())
        Fail(Quoted((*this)[0]) + " needs a name");
    const size_t start = words_[i].first;
    // Measured to the end of the last word, so blanks inside the name stay and trailing ones go.
    const size_t end = words_.back().first + words_.back().second;
    return std::string(text_.substr(start, end - start));
}

KeyArguments ReadKeyArguments(const Words& w)
{
    w.ExpectCount(2, 5);
    KeyArguments key;
    key.Code = static_cast<uint16_t>(w.Integer(1, 0, 65535));
    size_t next = 2;
    key.Repeat = next < w.Count() && w[next] == "repeat";
    next += key.Repeat ? 1 : 0;
    // In "key 13 repeat computer 1" next is 3 and the count 5, so the pair fits exactly;
    // "computer" without its number matches neither branch's count and fails.
    if (next + 2 == w.Count() && w[next] == "computer")
        key.Computer = static_cast<int>(w.Integer(next + 1, 0, 1));
    else if (next != w.Count())
        w.Fail("'key' takes a code, then optionally 'repeat' and 'computer P'");
    return key;
}

} // namespace Replay
