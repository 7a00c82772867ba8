/*
 * Turns JSON text into a tree of values by recursive descent, then looks values up in that tree or
 * writes it back without whitespace. Parsing moves one cursor forward over the text; a nested
 * array or object is one more level of recursion, and broken structure ends in std::runtime_error.
 * Scalars stay the text they were, so comparisons are between spellings: 1.0 and 1 differ.
 */
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The tests' one JSON reader: just enough JSON to look values up in
// dworpsim's state lines by a dotted path ("players.0.field.13") and compare
// them in their compact spelling.
namespace MiniJson {

// Which field counts depends on kind: items for arrays, members for objects, text for the rest.
// The map sorts members by key and forgets their source order.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    // A string keeps its quotes and its undecoded escapes, so Compact can emit it as it stands.
    std::string text; // compact spelling of scalars
    std::vector<Value> items;
    std::map<std::string, Value> members;
};

class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    Value Parse()
    {
        Value v = ParseValue();
        Skip();
        if (i_ != s_.size())
            throw std::runtime_error("trailing text in JSON");
        return v;
    }

private:
    void Skip()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }

    char Peek()
    {
        Skip();
        if (i_ >= s_.size())
            throw std::runtime_error("JSON ends early");
        return s_[i_];
    }

    void Expect(char c)
    {
        if (Peek() != c)
            throw std::runtime_error(std::string("JSON: expected ") + c);
        ++i_;
    }

    std::string ParseString()
    {
        const size_t start = i_;
        Expect('"');
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. If that carries the cursor past the end, Expect throws through Peek.
        while (i_ < s_.size() && s_[i_] != '"')
            i_ += s_[i_] == '\\' ? 2 : 1;
        Expect('"');
        return s_.substr(start, i_ - start);
    }

    Value ParseValue()
    {
        Value v;
        const char c = Peek();
        if (c == '{') {
            v.kind = Value::Kind::Object;
            ++i_;
            if (Peek() == '}') {
                ++i_;
                return v;
            }
            for (;;) {
                std::string key = ParseString();
                key = key.substr(1, key.size() - 2);
                Expect(':');
                // A repeated key overwrites the earlier value.
                v.members[key] = ParseValue();
                if (Peek() == ',') {
                    ++i_;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::Kind::Array;
            ++i_;
            if (Peek() == ']') {
                ++i_;
                return v;
            }
            for (;;) {
                v.items.push_back(ParseValue());
                if (Peek() == ',') {
                    ++i_;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::Kind::String;
            v.text = ParseString();
            return v;
        }
        const size_t start = i_;
        // A bare word runs up to a comma, a closing bracket or brace, or whitespace; what is not
        // true, false or null becomes Number with no check of its digits.
        while (i_ < s_.size() && std::string(",]} \t\r\n").find(s_[i_]) == std::string::npos)
            ++i_;
        v.text = s_.substr(start, i_ - start);
        v.kind = v.text == "true" || v.text == "false" ? Value::Kind::Bool : v.text == "null" ? Value::Kind::Null : Value::Kind::Number;
        return v;
    }

    // Only a reference is held, so the text must outlive the parser.
    const std::string& s_;
    size_t i_ = 0;
};

inline Value Parse(const std::string& text) { return Parser(text).Parse(); }

inline std::string Compact(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Array: {
        std::string out = "[";
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out += ',';
            out += Compact(v.items[i]);
        }
        out += ']';
        return out;
    }
    case Value::Kind::Object: {
        std::string out = "{";
        bool first = true;
        // Keys come out in map order: {"b":1,"a":2} gives {"a":2,"b":1}.
        for (const auto& [key, member] : v.members) {
            if (!first)
                out += ',';
            out += '"';
            out += key;
            out += "\":";
            out += Compact(member);
            first = false;
        }
        out += '}';
        return out;
    }
    default:
        return v.text;
    }
}

// The value at a dotted path, or nullptr.
inline const Value* Find(const Value& root, const std::string& path)
{
    // The result points into root, so it lasts only as long as that tree is alive and unchanged.
    const Value* v = &root;
    size_t start = 0;
    // The bound includes path.size(), so an empty path or one ending in a dot still looks up an
    // empty part instead of returning the value reached so far.
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (v->kind == Value::Kind::Object) {
            auto it = v->members.find(part);
            if (it == v->members.end())
                return nullptr;
            v = &it->second;
        } else if (v->kind == Value::Kind::Array) {
            const size_t index = std::strtoul(part.c_str(), nullptr, 10);
            if (index >= v->items.size())
                return nullptr;
            v = &v->items[index];
        } else {
            return nullptr;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return v;
}

} // namespace MiniJson
