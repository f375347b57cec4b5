// A count of every cone by where it is (pool, storage, a stack, a placeholder, in flight between them),
// with the faults that would lose or duplicate one; soak runs and tests compare two counts over time.
#pragma once

#include "platform/data/Enum.h"
#include "player/ConeType.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace shoreline {

class ConePool;

// MACHINE: waiting in, inside or converted by a convertor.
SHORELINE_ENUM(ConePlace, POOL, STORAGE, STACK, PLACEHOLDER, FLIGHT, MACHINE)

class ConeCensus {
public:
    using Counts = std::array<int, 6>; // indexed by ConePlace

    // Scans the pool's inventory and every storage, player stack, placeholder and convertor of the loaded
    // scenes.
    static ConeCensus Take(const ConePool& pool);

    int Count(ConeType colour, ConePlace place) const;
    int Total(ConeType colour) const;
    const std::map<ConeType, Counts>& byColour() const { return m_ByColour; }
    // Faults seen in this count alone: a cone held twice, a held cone the pool counts as free,
    // a destroyed or foreign cone, a cone filed under the wrong colour.
    const std::vector<std::string>& problems() const { return m_Problems; }
    // This count's faults, plus every colour whose total changed since `before` other than by whole
    // pool batches.
    std::vector<std::string> ProblemsSince(const ConeCensus& before) const;
    // Logs every fault of ProblemsSince and asserts in debug builds; true when there was none.
    bool Verify(const ConeCensus& before) const;
    // One line per colour, e.g. "ORANGE: pool 42, storage 8, stack 0, placeholder 0, flight 0, machine 0".
    std::string Summary() const;

private:
    std::map<ConeType, Counts> m_ByColour;
    std::vector<std::string> m_Problems;
};

} // namespace shoreline
