// Stations that react to the player themselves (not through its contact routing) know it by its tag, on
// the collider's object or on the body the collider belongs to.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <string_view>

namespace shoreline {

inline constexpr std::string_view kPlayerTag = "Player";

inline bool IsPlayerBody(Collider& other) {
    if (other.gameObject().CompareTag(kPlayerTag)) return true;
    Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject().CompareTag(kPlayerTag);
}

} // namespace shoreline
