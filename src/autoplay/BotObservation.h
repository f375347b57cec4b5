// What the autoplay bot sees of the school in one frame, as a player would read the screen: where the
// stations, customers and coins are and what they show. Filled by SceneObserver, read by AutoplayBrain.
#pragma once

#include "player/ConeType.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace shoreline {

struct BotObservation {
    // Stable per scene object, so the brain can keep walking to the same one.
    using Id = uint64_t;

    struct Storage {
        Id id = 0;
        glm::vec3 position{0.f};
        ConeType colour = ConeType::ORANGE;
        int cones = 0;
        bool refilling = false;
    };
    struct Placeholder {
        Id id = 0;
        glm::vec3 position{0.f};
        ConeType colour = ConeType::ORANGE;
    };
    struct Customer {
        Id id = 0;
        glm::vec3 position{0.f};
        // How long it has stood there, as a player sees who came first.
        float waited = 0.f;
    };
    struct DropPoint {
        Id id = 0;
        glm::vec3 position{0.f};
        int queued = 0;
        int capacity = 0;
        int room() const { return capacity > queued ? capacity - queued : 0; }
    };
    struct Counter {
        Id id = 0;
        glm::vec3 position{0.f};
        int coins = 0;
    };

    float time = 0.f;
    bool hasPlayer = false;
    glm::vec3 player{0.f};

    // The back stack, by colour.
    std::array<int, 4> carried{};
    bool stackFull = false;
    int customersFollowing = 0;
    int customerCapacity = 0;

    std::vector<Storage> storages;
    // Only the slots that are empty now.
    std::vector<Placeholder> emptyPlaceholders;
    // Customers open for pickup.
    std::vector<Customer> waitingCustomers;
    std::vector<DropPoint> dropPoints;
    std::vector<Counter> counters;

    int Carried(ConeType colour) const { return carried[static_cast<size_t>(colour) & 3]; }
    int CarriedTotal() const { return carried[0] + carried[1] + carried[2] + carried[3]; }
};

} // namespace shoreline
