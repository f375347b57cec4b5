// The game's small rewards for the ear and the eye that no station plays itself: a pop, a thunk
// and a tap when a cone lands on its placeholder, a pop as the player takes a cone, and the puff,
// bounce and fanfare of a block that opens (BlockOpened, for the map's blocks to call).
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <vector>

namespace shoreline {

class ConePlaceholder;

class FeedbackCues : public Component {
    SHORELINE_COMPONENT_TYPE(FeedbackCues)
public:
    // How much a placeholder's marker swells when its cone lands, and for how long.
    float m_PlacePop = 0.35f;
    float m_PlacePopTime = 0.25f;
    // A block's bounce as it opens.
    float m_BlockBounce = 0.18f;
    float m_BlockBounceTime = 0.45f;

    static void Describe(Fields<FeedbackCues>& f) {
        f("m_PlacePop", &FeedbackCues::m_PlacePop)("m_PlacePopTime", &FeedbackCues::m_PlacePopTime);
        f("m_BlockBounce", &FeedbackCues::m_BlockBounce)("m_BlockBounceTime", &FeedbackCues::m_BlockBounceTime);
    }

    // A block has opened at `block`: confetti puff at its place, a bounce of its root, the fanfare.
    // Works without a FeedbackCues in the scene (sound and puff only, default bounce).
    static void BlockOpened(Transform& block);
    static FeedbackCues* Instance();

    // The cone's hop onto the placeholder is over: pop, sound and a light tap.
    void ConeLanded(ConePlaceholder& placeholder);
    int ConesLanded() const { return m_ConesLanded; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<Ref<ConePlaceholder>> m_Placeholders;
    int m_LastStackCount = -1;
    int m_ConesLanded = 0;
};

} // namespace shoreline
