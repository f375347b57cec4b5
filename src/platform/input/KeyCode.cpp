// Key names for scripts, scene data and the debug bindings.
// Lookups are rare (parsing, tools), so a linear scan over the enum's names is plenty.
#include "platform/input/KeyCode.h"

#include <cctype>

namespace shoreline {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative values other than EOF, which a
    // plain char above 127 can become.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Alias {
    std::string_view name;
    KeyCode key;
};
constexpr Alias kAliases[] = {
    {"Up", KeyCode::UpArrow},       {"Down", KeyCode::DownArrow},   {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow}, {"Enter", KeyCode::Return},     {"Esc", KeyCode::Escape},
    {"Shift", KeyCode::LeftShift},  {"Ctrl", KeyCode::LeftControl}, {"Control", KeyCode::LeftControl},
};

} // namespace

KeyCode KeyFromName(std::string_view name) {
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    const auto& names = EnumNames<KeyCode>();
    // The index doubles as the key's value, so the enum must keep counting up from None = 0
    // without gaps. Real names are tried before the aliases, so an alias cannot hide a key.
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return static_cast<KeyCode>(i);
    for (const Alias& a : kAliases)
        if (SameName(a.name, name)) return a.key;
    return KeyCode::None;
}

const char* KeyName(KeyCode key) {
    const auto& names = EnumNames<KeyCode>();
    // A negative code turns into a huge size_t, so the one bounds check below catches both ends.
    auto i = static_cast<size_t>(key);
    return i < names.size() ? names[i].c_str() : names[0].c_str();
}

} // namespace shoreline
