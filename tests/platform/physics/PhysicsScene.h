// Test fixture for physics: an engine, builders for bodies and colliders, and a trigger recorder.
// Every frame is exactly one fixed step, so tests count steps directly.
#pragma once

#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline::test {

// Writes "enter <self> <other> <other tag>" / "exit ..." for every trigger call its object receives.
class TriggerRecorder : public Component {
    SHORELINE_COMPONENT_TYPE(TriggerRecorder)
public:
    std::vector<std::string>* log = nullptr;
    int enters = 0;
    int exits = 0;
    std::function<void(Collider&)> onEnter;

    void OnTriggerEnter(Collider& other) override {
        ++enters;
        if (log)
            log->push_back("enter " + gameObject().name + " " + other.gameObject().name + " " +
                           other.gameObject().tag);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        if (log) log->push_back("exit " + gameObject().name + " " + other.gameObject().name);
    }
};

enum class BodyKind { None, Kinematic, Dynamic };

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }

    PhysicsWorld& world() { return PhysicsWorld::Get(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(Time::fixedDeltaTime);
    }

    GameObject& Object(const std::string& name, glm::vec3 pos, int layer = 0, Transform* parent = nullptr) {
        GameObject& go = engine.CreateGameObject(name, parent);
        go.transform().localPosition = pos;
        go.layer = layer;
        return go;
    }
    Rigidbody& AddBody(GameObject& go, BodyKind kind, bool gravity = true) {
        auto& rb = go.AddComponent<Rigidbody>();
        rb.isKinematic = kind == BodyKind::Kinematic;
        rb.useGravity = gravity;
        return rb;
    }
    BoxCollider& AddBox(GameObject& go, glm::vec3 size, bool trigger = false) {
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    SphereCollider& AddSphere(GameObject& go, float radius, bool trigger = false) {
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    TriggerRecorder& Record(GameObject& go) {
        auto& r = go.AddComponent<TriggerRecorder>();
        r.log = &log;
        return r;
    }
    // A static floor whose top face is at y = 0.
    GameObject& Ground(float half = 20.f) {
        GameObject& g = Object("Ground", {0.f, -0.5f, 0.f});
        AddBox(g, {2.f * half, 1.f, 2.f * half});
        return g;
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log; // outlives the engine, whose teardown still sends exits
    Engine engine;
};

} // namespace shoreline::test
