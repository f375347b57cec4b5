// One builder for the player the scene tests need, built in code: a body tagged "Player" with its animator
// and whichever parts a test asks for (a cone stack, a customer stack, the controller, the stick-driven
// movement). The player, cone and customer scenes all build theirs here.
#pragma once

#include "lessons/CustomerStackManager.h"
#include "platform/anim/Animator.h"
#include "platform/object/Engine.h"
#include "platform/ui/Joystick.h"
#include "player/MovementHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace shoreline::test {

struct PlayerRig {
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    PlayerController* controller = nullptr;
    MovementHandler* handler = nullptr;
    Joystick* joystick = nullptr;
    PlayerStackManager* stack = nullptr;
    CustomerStackManager* customers = nullptr;
    // The "max" sign of the cone stack, or of the customer stack when there is no cone stack.
    GameObject* marker = nullptr;
};

// Where the cones go: the stack manager on the body with its stack parent as a child at `parentOffset`
// (as the cone scenes have it), or the manager on a child "Stack" that is its own stack parent.
struct ConeStackOptions {
    int startingCapacity = 4;
    float upwardsDelta = 0.5f;
    bool onBody = false;
    glm::vec3 parentOffset{0.f};
    bool maxSign = false; // an inactive "MaxText" under the stack parent
};

struct CustomerStackOptions {
    int startingCapacity = 2;
    float upwardsDelta = 0.5f;
};

// The on-screen stick (an object "Joystick" built first) and the movement it steers.
struct MovementOptions {
    float baseSpeed = 6.f;
    float rotationSpeed = 360.f;
};

class PlayerRigBuilder {
public:
    explicit PlayerRigBuilder(Engine& engine) : m_engine(engine) {}

    PlayerRigBuilder& At(glm::vec3 at) {
        m_at = at;
        return *this;
    }
    PlayerRigBuilder& WithConeStack(ConeStackOptions options = {}) {
        m_cones = options;
        return *this;
    }
    PlayerRigBuilder& WithCustomerStack(CustomerStackOptions options = {}) {
        m_customers = options;
        return *this;
    }
    // The controller, wired to every part built.
    PlayerRigBuilder& WithController() {
        m_controller = true;
        return *this;
    }
    // The controller with a stick and the movement handler it drives.
    PlayerRigBuilder& WithMovement(MovementOptions options = {}) {
        m_controller = true;
        m_movement = options;
        return *this;
    }

    // Inside one batch, so every part wakes with the others.
    PlayerRig Build() {
        PlayerRig r;
        m_engine.BeginBatch();
        if (m_movement) r.joystick = &m_engine.CreateGameObject("Joystick").AddComponent<Joystick>();
        r.body = &m_engine.CreateGameObject("Player");
        r.body->tag = "Player";
        r.body->transform().localPosition = m_at;
        if (m_movement) {
            r.handler = &r.body->AddComponent<MovementHandler>();
            r.handler->m_Joystick = r.joystick;
            r.handler->m_RotationSpeed = m_movement->rotationSpeed;
        }
        r.animator = &r.body->AddComponent<Animator>();
        if (m_cones) BuildConeStack(r, *m_cones);
        if (m_customers) BuildCustomerStack(r, *m_customers);
        if (m_controller) {
            r.controller = &r.body->AddComponent<PlayerController>();
            r.controller->m_PlayerAnimator = r.animator;
            if (m_movement) r.controller->m_BaseMoveSpeed = m_movement->baseSpeed;
            if (r.handler) r.controller->m_MovementHandler = r.handler;
            if (r.stack) r.controller->m_PlayerStackManager = r.stack;
            if (r.customers) r.controller->m_CustomerStackManager = Ref<ICustomerCarrier>(r.customers);
        }
        m_engine.EndBatch();
        return r;
    }

private:
    void BuildConeStack(PlayerRig& r, const ConeStackOptions& options) {
        Transform* parent = nullptr;
        if (options.onBody) {
            GameObject& stackParent = m_engine.CreateGameObject("StackParent", &r.body->transform());
            stackParent.transform().localPosition = options.parentOffset;
            parent = &stackParent.transform();
        }
        GameObject* sign = nullptr;
        if (options.maxSign && parent) {
            sign = &m_engine.CreateGameObject("MaxText", parent);
            sign->SetActive(false);
        }
        if (options.onBody) {
            r.stack = &r.body->AddComponent<PlayerStackManager>();
        } else {
            GameObject& stackObject = m_engine.CreateGameObject("Stack", &r.body->transform());
            stackObject.transform().localPosition = options.parentOffset;
            parent = &stackObject.transform();
            if (options.maxSign) {
                sign = &m_engine.CreateGameObject("MaxText", parent);
                sign->SetActive(false);
            }
            r.stack = &stackObject.AddComponent<PlayerStackManager>();
        }
        r.stack->m_StackParent = parent;
        r.stack->m_UpwardsDelta = options.upwardsDelta;
        r.stack->m_StartingCapacity = options.startingCapacity;
        if (sign) {
            r.stack->m_MaxText = sign;
            r.marker = sign;
        }
    }

    void BuildCustomerStack(PlayerRig& r, const CustomerStackOptions& options) {
        GameObject& stack = m_engine.CreateGameObject("CustomerStack", &r.body->transform());
        r.customers = &stack.AddComponent<CustomerStackManager>();
        r.customers->m_StartingCapacity = options.startingCapacity;
        r.customers->m_UpwardsDelta = options.upwardsDelta;
        GameObject& sign = m_engine.CreateGameObject("Max", &stack.transform());
        sign.SetActive(false);
        r.customers->m_MaxText = sign;
        if (!r.marker) r.marker = &sign;
    }

    Engine& m_engine;
    glm::vec3 m_at{0.f};
    std::optional<ConeStackOptions> m_cones;
    std::optional<CustomerStackOptions> m_customers;
    bool m_controller = false;
    std::optional<MovementOptions> m_movement;
};

} // namespace shoreline::test
