// Small scenes for the navigation tests, built from box colliders: ground slabs on layer 0, walls on
// layer 1, a surface object, and agents.
#pragma once

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace shoreline::navtest {

constexpr int kWallLayer = 1;

class NavTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }

    // A slab whose top face is at `top`.
    GameObject& Ground(const std::string& name, glm::vec3 center, glm::vec2 size, float top = 0.f) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.transform().localPosition = {center.x, top - 0.25f, center.z};
        go.AddComponent<BoxCollider>().size = {size.x, 0.5f, size.y};
        engine.EndBatch();
        return go;
    }
    // A wall standing on the ground at y = 0.
    GameObject& Wall(const std::string& name, glm::vec3 center, glm::vec3 size, float yawDegrees = 0.f) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.layer = kWallLayer;
        go.transform().localPosition = {center.x, size.y * 0.5f, center.z};
        go.transform().SetEulerAngles({0.f, yawDegrees, 0.f});
        go.AddComponent<BoxCollider>().size = size;
        engine.EndBatch();
        return go;
    }
    NavMeshSurface& Surface() {
        if (!m_surface) {
            engine.BeginBatch();
            m_surface = &engine.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
            engine.EndBatch();
        }
        return *m_surface;
    }
    void Build() { Surface().BuildNavMesh(); }
    NavMeshAgent& Agent(const std::string& name, glm::vec3 at) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.transform().localPosition = at;
        NavMeshAgent& a = go.AddComponent<NavMeshAgent>();
        engine.EndBatch();
        return a;
    }
    NavigationWorld& World() { return engine.GetModule<NavigationWorld>(); }

    void Frame() { engine.Step(1.f / 60.f); }
    // Steps until done() or the time runs out; returns the game seconds it took, or -1.
    float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60.f); ++i) {
            Frame();
            if (done()) return (i + 1) / 60.f;
        }
        return -1.f;
    }

    // The arrival test the game's characters poll each frame.
    static bool IsMoving(const NavMeshAgent& a) {
        if (a.pathPending()) return true;
        if (a.remainingDistance() > a.stoppingDistance) return true;
        if (!a.hasPath()) return false;
        return a.velocity() != glm::vec3(0.f);
    }

    Engine engine;

private:
    NavMeshSurface* m_surface = nullptr;
};

inline float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

} // namespace shoreline::navtest
