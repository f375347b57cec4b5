// Scene registry of the cone pool, so every station reaches the same pool.
#pragma once

#include "cones/ConePool.h"
#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class WorldPool : public Component, public SceneSingleton<WorldPool> {
    SHORELINE_COMPONENT_TYPE(WorldPool)
public:
    Ref<ConePool> m_ConePool;

    static void Describe(Fields<WorldPool>& f) { f("m_ConePool", &WorldPool::m_ConePool); }

    ConePool* GetConePool() const { return m_ConePool.Get(); }

protected:
    void Awake() override { RegisterInstance(*this); }
};

} // namespace shoreline
