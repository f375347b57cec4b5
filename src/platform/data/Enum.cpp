// Name parsing for SHORELINE_ENUM.
// Runs once per enum type, at first use.
#include "platform/data/Enum.h"

namespace shoreline {

// Cuts the text at commas and keeps what stands before any '=', trimmed of spaces and newlines, so
// "A, B = 1" gives "A" and "B".
std::vector<std::string> ParseEnumNames(std::string_view list) {
    std::vector<std::string> names;
    size_t start = 0;
    // The last item sets comma to list.size(), so start passes the size and the loop ends.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = list.substr(start, comma - start);
        size_t eq = item.find('=');
        if (eq != std::string_view::npos) item = item.substr(0, eq);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n'))
            item.remove_suffix(1);
        // A trailing comma leaves an empty item, which is no name.
        if (!item.empty()) names.emplace_back(item);
        start = comma + 1;
    }
    return names;
}

} // namespace shoreline
