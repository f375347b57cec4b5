// Enums whose value names are known at run time: save keys, scene data and tools use the names.
// SHORELINE_ENUM(ConeType, ORANGE, BLUE) declares `enum class ConeType : int { ORANGE, BLUE }`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shoreline {

// Splits "A, B, C" into names; values are positional from 0.
std::vector<std::string> ParseEnumNames(std::string_view list);

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { ShorelineEnumNames(e) } -> std::same_as<const std::vector<std::string>&>;
};

template <NamedEnum E> const std::vector<std::string>& EnumNames() { return ShorelineEnumNames(E{}); }

template <NamedEnum E> std::string EnumName(E value) {
    const auto& names = EnumNames<E>();
    auto i = static_cast<size_t>(value);
    return i < names.size() ? names[i] : std::to_string(static_cast<int>(value));
}

template <NamedEnum E> int EnumCount() { return static_cast<int>(EnumNames<E>().size()); }

} // namespace shoreline

#define SHORELINE_ENUM(Name, ...)                                                                            \
    enum class Name : int { __VA_ARGS__ };                                                                   \
    inline const std::vector<std::string>& ShorelineEnumNames(Name) {                                        \
        static const std::vector<std::string> names = ::shoreline::ParseEnumNames(#__VA_ARGS__);             \
        return names;                                                                                        \
    }
