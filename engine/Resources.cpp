#include "Resources.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Resources {
namespace {

std::string Key(const std::string& kind, const std::string& name)
{
    std::string key = kind + '/' + name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

// A function-local table, so registrations from static objects of other
// translation units find it built.
std::map<std::string, TBlob>& Table()
{
    static std::map<std::string, TBlob> table;
    return table;
}

} // namespace

void Register(const std::string& kind, const std::string& name, const void* data, size_t size)
{
    Table()[Key(kind, name)] = TBlob{static_cast<const uint8_t*>(data), size};
}

TBlob Find(const std::string& kind, const std::string& name)
{
    const auto it = Table().find(Key(kind, name));
    return it == Table().end() ? TBlob{} : it->second;
}

} // namespace Resources
