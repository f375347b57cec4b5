// The game's small rewards for the ear and the eye that no station plays itself: a pop, a thunk
// and a tap when a cone lands on its placeholder, a pop as the player takes a cone, and the puff and
// fanfare of a block that opens (BlockOpened, which a block calls as its display pops in).
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/vec3.hpp>

#include <vector>

namespace shoreline {

class ConePlaceholder;

class FeedbackCues : public Component {
    SHORELINE_COMPONENT_TYPE(FeedbackCues)
public:
    // How much a placeholder's marker swells when its cone lands, and for how long.
    float m_PlacePop = 0.35f;
    float m_PlacePopTime = 0.25f;

    static void Describe(Fields<FeedbackCues>& f) {
        f("m_PlacePop", &FeedbackCues::m_PlacePop)("m_PlacePopTime", &FeedbackCues::m_PlacePopTime);
    }

    // A block has opened at `where`: a confetti puff there, the fanfare and a tap. The bounce is the
    // block's own pop-in, which overshoots its size. Works without a FeedbackCues in the scene.
    static void BlockOpened(const glm::vec3& where);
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
