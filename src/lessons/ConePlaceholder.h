// One slot of a driving course where a cone of one colour must stand before the lane can give lessons.
// It flies a placed cone onto its mark, pays the player's reward, lets the car knock it, and shrinks it back.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"
#include "player/IConeSlot.h"
#include "player/IStackableItem.h"

#include <glm/glm.hpp>

namespace shoreline {

class ConePool;
class CurrencyManager;
class MeshRenderer;

class ConePlaceholder : public IConeSlot {
    SHORELINE_COMPONENT_TYPE(ConePlaceholder)
public:
    using OnConeAddedDelegate = Event<>;

    ConeType m_ConeTypeRequired = ConeType::ORANGE;
    // The marker under the slot; each "sprite" is the colour it is painted.
    Ref<MeshRenderer> m_ColorSpriteRenderer;
    glm::vec4 m_GreenSprite{0.25f, 0.8f, 0.3f, 1.f};
    glm::vec4 m_RedSprite{0.9f, 0.2f, 0.2f, 1.f};
    glm::vec4 m_GreySprite{0.6f, 0.6f, 0.6f, 1.f};
    glm::vec4 m_OrangeSprite{1.f, 0.5f, 0.1f, 1.f};
    glm::vec4 m_BlueSprite{0.15f, 0.45f, 1.f, 1.f};
    glm::vec4 m_YellowSprite{1.f, 0.85f, 0.1f, 1.f};
    Ref<Transform> m_Arrangement;
    int m_MoneyRewardCount = 1;

    // Raised on every fill, before the cone lands.
    OnConeAddedDelegate OnConeAddedDelegateEvent;

    static void Describe(Fields<ConePlaceholder>& f) {
        f("m_ConeTypeRequired", &ConePlaceholder::m_ConeTypeRequired);
        f("m_ColorSpriteRenderer", &ConePlaceholder::m_ColorSpriteRenderer);
        f("m_GreenSprite", &ConePlaceholder::m_GreenSprite)("m_RedSprite", &ConePlaceholder::m_RedSprite);
        f("m_GreySprite", &ConePlaceholder::m_GreySprite)("m_OrangeSprite", &ConePlaceholder::m_OrangeSprite);
        f("m_BlueSprite", &ConePlaceholder::m_BlueSprite)("m_YellowSprite", &ConePlaceholder::m_YellowSprite);
        f("m_Arrangement", &ConePlaceholder::m_Arrangement);
        f("m_MoneyRewardCount", &ConePlaceholder::m_MoneyRewardCount);
    }

    bool HasConeInPlace() const override { return m_HasConeInPlace; }
    ConeType GetConeTypeRequired() const override { return m_ConeTypeRequired; }
    // The cone standing, flying or shrinking on this slot, if any.
    IStackableItem* ConeInPlace() const { return m_ConeInPlace.Get(); }
    bool WasConeHitByCar() const { return m_WasConeHitByCar; }

    // The caller makes sure the slot is empty and picks the cone.
    void AddConeInPlace(IStackableItem& cone, bool playerCheck) override;
    // hitDirection: unit vector from the car to the slot.
    void OnCarHit(const glm::vec3& hitDirection);
    void OnCarClear();
    void ReturnConeToPool();

    static constexpr float PLACE_TIME = 0.3f;
    static constexpr float PLACE_RISE = 3.5f;
    static constexpr float HIT_FORCE = 10.f;
    static constexpr float SHRINK_TIME = 0.2f;

protected:
    void Start() override;

private:
    void TweenConeInPlace(IStackableItem& cone);
    void OnConeLanded(const Ref<IStackableItem>& cone);
    void OnConeShrunk(const Ref<IStackableItem>& cone);
    void GiveMoneyReward();
    void SetOriginalSprite();
    void SetSprite(const glm::vec4& sprite);

    Ref<CurrencyManager> m_CurrencyManager;
    Ref<ConePool> m_ConePool;
    Ref<IStackableItem> m_ConeInPlace;
    bool m_HasConeInPlace = false;
    bool m_WasConeHitByCar = false;
    bool m_PlayerCheck = false;
};

} // namespace shoreline
