// Classifying every pooled cone by its holder and spotting the faults that lose or duplicate cones.
#include "lessons/ConeCensus.h"

#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorMachine.h"
#include "lessons/ConePlaceholder.h"
#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "player/PlayerStackManager.h"

#include <unordered_map>

namespace shoreline {

namespace {
// Takes a snapshot in two passes. The first asks each storage, stack, convertor and placeholder
// for its cones and notes one Holding per cone; the second walks the pool's inventory and files
// each cone under its holder's place, under POOL if it is free, or otherwise under FLIGHT. Faults
// are collected as text along the way. Two snapshots are then compared by their totals per colour,
// since cones may move between places but must not vanish or appear singly.
struct Holding {
    ConePlace place;
    std::string holder;
};

std::string Name(const IStackableItem& cone) { return cone.gameObject().Path(); }
} // namespace

ConeCensus ConeCensus::Take(const ConePool& pool) {
    ConeCensus census;
    std::unordered_map<const IStackableItem*, Holding> held;
    // Records a cone's first holder; emplace leaves that entry alone when a second one claims it.
    // A cone in both a storage and a stack is thus reported once and counted as STORAGE. Null
    // entries, such as an empty placeholder's, are skipped.
    auto hold = [&](const IStackableItem* cone, ConePlace place, const std::string& holder) {
        if (!cone) return;
        auto [it, added] = held.emplace(cone, Holding{place, holder});
        if (!added)
            census.m_Problems.push_back(Name(*cone) + " is held by " + it->second.holder + " and by " +
                                        holder);
    };

    Engine& engine = Engine::Current();
    for (ConeStorage* storage : engine.FindObjectsOfType<ConeStorage>(true))
        for (const auto& ref : storage->ConesInStorage())
            hold(ref.Get(), ConePlace::STORAGE, "storage " + storage->gameObject().Path());
    for (PlayerStackManager* stack : engine.FindObjectsOfType<PlayerStackManager>(true))
        for (const auto& ref : stack->m_ActiveStackList)
            hold(ref.Get(), ConePlace::STACK, "stack " + stack->gameObject().Path());
    // A convertor's three spots all count as MACHINE, but each has its own holder text, so a cone
    // left in two of them at once shows up as held twice.
    for (ConvertorMachine* machine : engine.FindObjectsOfType<ConvertorMachine>(true)) {
        const std::string holder = "convertor " + machine->gameObject().Path();
        for (const auto& ref : machine->ConesInDropZone())
            hold(ref.Get(), ConePlace::MACHINE, holder + " drop zone");
        hold(machine->GetActiveBottle(), ConePlace::MACHINE, holder);
        for (const auto& ref : machine->ConesInPickupZone())
            hold(ref.Get(), ConePlace::MACHINE, holder + " pickup zone");
    }
    for (ConePlaceholder* placeholder : engine.FindObjectsOfType<ConePlaceholder>(true))
        hold(placeholder->ConeInPlace(), ConePlace::PLACEHOLDER,
             "placeholder " + placeholder->gameObject().Path());

    // Counts the held cones that turn up in the inventory. Falling short of held.size() means that
    // some holder has a cone the pool doesn't know.
    size_t inventoried = 0;
    for (int c = 0; c < EnumCount<ConeType>(); ++c) {
        const auto colour = static_cast<ConeType>(c);
        const auto& inventory = pool.Inventory(colour);
        // A colour without cones gets no entry at all; Count and Total then answer 0 for it.
        if (inventory.empty()) continue;
        Counts& counts = census.m_ByColour[colour];
        counts.fill(0);
        for (const Ref<IStackableItem>& ref : inventory) {
            const IStackableItem* cone = ref.Get();
            // A destroyed cone is left out of the counts, so 50 pooled cones with one destroyed
            // total 49. Against an earlier 50, ProblemsSince reports the drop as well.
            if (!cone) {
                census.m_Problems.push_back("a " + EnumName(colour) + " cone of the pool was destroyed");
                continue;
            }
            // The cone is still counted under the colour it is pooled as, not under its own.
            if (cone->GetConeType() != colour)
                census.m_Problems.push_back(Name(*cone) + " is " + EnumName(cone->GetConeType()) +
                                            " but pooled as " + EnumName(colour));
            const bool free = ConePool::IsFree(*cone);
            // FLIGHT is what remains: a cone that is not free and that no holder claims, such as
            // one on its way between two places. A holder found below overrides either value.
            ConePlace place = free ? ConePlace::POOL : ConePlace::FLIGHT;
            if (auto it = held.find(cone); it != held.end()) {
                ++inventoried;
                place = it->second.place;
                // The pool would hand it out again while its holder still counts it.
                if (free)
                    census.m_Problems.push_back(Name(*cone) + " is held by " + it->second.holder +
                                                " but free in the pool");
            }
            counts[static_cast<size_t>(place)] += 1;
        }
    }
    // The search through the inventories is needed only when the numbers differ. A foreign cone is
    // reported but joins no count, so it can't hide the loss of a pooled one.
    if (inventoried != held.size()) {
        for (const auto& [cone, holding] : held) {
            const auto& inventory = pool.Inventory(cone->GetConeType());
            bool known = false;
            for (const auto& ref : inventory)
                known = known || ref.Get() == cone;
            if (!known)
                census.m_Problems.push_back(Name(*cone) + " (held by " + holding.holder +
                                            ") is not from the pool");
        }
    }
    return census;
}

int ConeCensus::Count(ConeType colour, ConePlace place) const {
    auto it = m_ByColour.find(colour);
    return it == m_ByColour.end() ? 0 : it->second[static_cast<size_t>(place)];
}

int ConeCensus::Total(ConeType colour) const {
    auto it = m_ByColour.find(colour);
    if (it == m_ByColour.end()) return 0;
    int total = 0;
    for (int n : it->second)
        total += n;
    return total;
}

// Starts from this count's own faults; those of `before` are not repeated, only its totals are
// used. If BATCH_SIZE were 10, going from 40 to 60 would pass, while 45 or 39 would be reported.
std::vector<std::string> ConeCensus::ProblemsSince(const ConeCensus& before) const {
    std::vector<std::string> out = m_Problems;
    for (int c = 0; c < EnumCount<ConeType>(); ++c) {
        const auto colour = static_cast<ConeType>(c);
        const int was = before.Total(colour);
        const int now = Total(colour);
        // The pool only ever grows, a whole batch at a time.
        if (now < was || (now - was) % ConePool::BATCH_SIZE != 0)
            out.push_back(EnumName(colour) + " cones went from " + std::to_string(was) + " to " +
                          std::to_string(now));
    }
    return out;
}

// Every fault is logged before the assertion, so the log is complete even if the assertion halts
// the program.
bool ConeCensus::Verify(const ConeCensus& before) const {
    const std::vector<std::string> problems = ProblemsSince(before);
    for (const std::string& p : problems)
        Log::Error("ConeCensus: " + p);
    SHORELINE_ASSERT(problems.empty(), "cones were lost or duplicated; see the log");
    return problems.empty();
}

// Colours come out in enum order because the map is sorted by key.
std::string ConeCensus::Summary() const {
    std::string out;
    for (const auto& [colour, counts] : m_ByColour) {
        out += EnumName(colour) + ":";
        for (int p = 0; p < EnumCount<ConePlace>(); ++p) {
            std::string place = EnumName(static_cast<ConePlace>(p));
            // The cast to unsigned char matters because tolower is undefined for negative values
            // other than EOF.
            for (char& ch : place)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            out += (p ? ", " : " ") + place + " " + std::to_string(counts[static_cast<size_t>(p)]);
        }
        out += "\n";
    }
    return out;
}

} // namespace shoreline
