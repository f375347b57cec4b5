// Every cone of the game: copies of one template per colour, made at scene creation and never destroyed.
// A copy is free exactly when its object is inactive in the hierarchy; a colour that runs out grows by a
// batch. Free copies are found through the engine's free marks, not by walking the inventory.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/object/PoolMembers.h"
#include "player/IStackableItem.h"

#include <map>
#include <vector>

namespace shoreline {

class ConePool : public Component {
    SHORELINE_COMPONENT_TYPE(ConePool)
public:
    static constexpr int BATCH_SIZE = 50;

    struct Config {
        Ref<IStackableItem> ConePrefab;
        shoreline::ConeType ConeType = shoreline::ConeType::ORANGE;
        // Every copy of this colour ever made, in creation order, free or in use.
        std::vector<Ref<IStackableItem>> PoolList;

        static void Describe(Fields<Config>& f) {
            f("ConePrefab", &Config::ConePrefab)("ConeType", &Config::ConeType);
        }
    };

    Ref<Transform> m_Parent;
    std::vector<Config> m_Configs;

    static void Describe(Fields<ConePool>& f) {
        f("m_Parent", &ConePool::m_Parent)("m_Configs", &ConePool::m_Configs);
    }

    // A free copy, still inactive, wherever it was left; the caller places and activates it.
    // Null only for a colour the scene gave no template.
    IStackableItem* GetItemFromPool(ConeType coneType);
    // Frozen, hidden and back to scale 1; its parent stays.
    void ReturnItemToPool(IStackableItem& item);

    // The whole inventory of a colour (empty for a colour without a template).
    const std::vector<Ref<IStackableItem>>& Inventory(ConeType coneType) const;
    static bool IsFree(const IStackableItem& item) { return !item.gameObject().activeInHierarchy(); }
    // The scene's pool through the registry (WorldPool), or the first one in the scene without it.
    static ConePool* FromScene();

protected:
    void Awake() override;

private:
    void Fill(Config& config);

    std::map<ConeType, Config*> m_ConeDictionary;
    // Free marks per colour, index for index with the colour's PoolList.
    std::map<ConeType, PoolMembers> m_Free;
};

} // namespace shoreline
