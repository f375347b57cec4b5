// A traffic cone of one colour: the template the cone pool copies, and every copy in play.
// It switches its own body and collider between frozen (carried, stored, pooled) and free (placed).
#pragma once

#include "platform/data/FieldRegistry.h"
#include "player/IStackableItem.h"

namespace shoreline {

class Collider;

class Cone : public IStackableItem {
    SHORELINE_COMPONENT_TYPE(Cone)
public:
    Ref<Rigidbody> m_RB;
    Ref<Collider> m_Collider;
    ConeType m_ConeType = ConeType::ORANGE;

    static void Describe(Fields<Cone>& f) {
        f("m_RB", &Cone::m_RB)("m_Collider", &Cone::m_Collider)("m_ConeType", &Cone::m_ConeType);
    }

    Rigidbody* GetRB() const override { return m_RB.Get(); }
    void ActivateRB() override;
    void DeactivateRB() override;
    ConeType GetConeType() const override { return m_ConeType; }

protected:
    void OnEnable() override;
};

} // namespace shoreline
