// What the autoplay bot sees of the school in one frame, as a player would read the screen: where the
// stations, customers and coins are and what they show. Filled by SceneObserver, read by AutoplayBrain.
#pragma once

#include "core/Upgradable.h"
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
    // A map block's unlock trigger on show, with the price on its label.
    struct BlockOffer {
        Id id = 0;
        glm::vec3 position{0.f};
        int price = 0;
        // The block's place in the map's list: blocks are bought in this order.
        int saleOrder = 0;
    };
    // A station's own upgrade patch (storage, convertor) that still sells a level.
    struct StationZone {
        Id id = 0;
        glm::vec3 position{0.f};
        int price = 0;
        int level = 1;
    };
    // One row of the upgrade shop as its labels read: price ("MAX" is -1) and level.
    struct ShopRow {
        Upgradable upgradable = Upgradable::PLAYER_SPEED;
        int price = -1;
        int level = 1;
        bool interactable = false;
        // The centre of the row's coin button, in screen pixels.
        glm::vec2 button{0.f};
    };
    struct Shop {
        bool present = false; // its counter is open on the map
        Id id = 0;
        glm::vec3 position{0.f}; // the floor zone that opens it
        bool open = false;       // the popup is up
        std::vector<ShopRow> rows;
    };
    struct Convertor {
        Id id = 0;
        ConeType takes = ConeType::ORANGE;
        ConeType makes = ConeType::BLUE;
        glm::vec3 position{0.f}; // the machine's drop zone, for the nearest one
        glm::vec3 dropZone{0.f};
        glm::vec3 pickupZone{0.f};
        int dropped = 0; // waiting in the drop zone
        int dropCapacity = 0;
        int ready = 0; // converted, in the pickup zone
        bool converting = false;
        int dropRoom() const { return dropCapacity > dropped ? dropCapacity - dropped : 0; }
        // Cones of its colour on the way: waiting, inside and ready.
        int inMachine() const { return dropped + ready + (converting ? 1 : 0); }
    };
    // The tutorial's current marker, while it is on show at an open station.
    struct Marker {
        bool shown = false;
        Id id = 0;
        glm::vec3 position{0.f};
    };

    float time = 0.f;
    bool hasPlayer = false;
    glm::vec3 player{0.f};
    // The coin counter at the top of the screen.
    int coins = 0;

    // The back stack, by colour.
    std::array<int, 4> carried{};
    bool stackFull = false;
    int customersFollowing = 0;
    int customerCapacity = 0;

    std::vector<Storage> storages;
    // Only the slots that are empty now.
    std::vector<Placeholder> emptyPlaceholders;
    // Every slot of the open lanes, by colour: what a full set of cones takes.
    std::array<int, 4> slots{};
    // Customers open for pickup.
    std::vector<Customer> waitingCustomers;
    std::vector<DropPoint> dropPoints;
    std::vector<Counter> counters;
    std::vector<BlockOffer> blockOffers;
    std::vector<StationZone> stationZones;
    Shop shop;
    std::vector<Convertor> convertors;
    Marker marker;

    int Carried(ConeType colour) const { return carried[static_cast<size_t>(colour) & 3]; }
    int CarriedTotal() const { return carried[0] + carried[1] + carried[2] + carried[3]; }
    int Slots(ConeType colour) const { return slots[static_cast<size_t>(colour) & 3]; }

    // Empties every list and keeps its storage, so a frame's observation allocates nothing.
    void Clear() {
        time = 0.f;
        hasPlayer = false;
        player = glm::vec3(0.f);
        coins = 0;
        carried = {};
        stackFull = false;
        customersFollowing = customerCapacity = 0;
        storages.clear();
        emptyPlaceholders.clear();
        slots = {};
        waitingCustomers.clear();
        dropPoints.clear();
        counters.clear();
        blockOffers.clear();
        stationZones.clear();
        shop.present = shop.open = false;
        shop.id = 0;
        shop.position = glm::vec3(0.f);
        shop.rows.clear();
        convertors.clear();
        marker = Marker{};
    }
};

} // namespace shoreline
