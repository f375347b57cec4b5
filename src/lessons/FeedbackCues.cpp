// Listens to every cone placeholder of the scene (blocks not yet open included) and watches the
// player's cone stack; plays through the audio module, the haptics service and the tweens.
#include "lessons/FeedbackCues.h"

#include "lessons/ConePlaceholder.h"
#include "platform/audio/Audio.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"
#include "presentation/HapticManager.h"
#include "presentation/ParticlesManager.h"

namespace shoreline {

// Turns events and counts owned by other components into sound, haptics and tweens. Cone landings
// arrive through delegates subscribed in Start, each answered by a delayed ConeLanded, while
// pickups are found in Update by comparing the player's stack count with the last one seen.
// BlockOpened is static and uses no member state, so it does not depend on either path.
SHORELINE_REGISTER_COMPONENT(FeedbackCues);

namespace {
FeedbackCues* g_instance = nullptr;
}

FeedbackCues* FeedbackCues::Instance() { return g_instance; }

void FeedbackCues::Awake() {
    if (!g_instance) g_instance = this;
}

void FeedbackCues::OnDestroy() {
    // The handlers capture this, so they must go before the component does. The Ref check skips
    // placeholders that were destroyed earlier.
    for (auto& ref : m_Placeholders)
        if (ConePlaceholder* p = ref.Get()) p->OnConeAddedDelegateEvent.Remove(this);
    if (g_instance == this) g_instance = nullptr;
}

void FeedbackCues::Start() {
    for (ConePlaceholder* placeholder : Engine::Current().FindObjectsOfType<ConePlaceholder>(true)) {
        m_Placeholders.emplace_back(*placeholder);
        Ref<ConePlaceholder> ref(*placeholder);
        // The lambda holds a Ref, not the raw pointer, because the placeholder may be destroyed
        // during the PLACE_TIME delay; the landing is then neither counted nor played.
        placeholder->OnConeAddedDelegateEvent.Add(this, [this, ref] {
            // The event comes as the hop starts; the cues belong to its landing.
            Invoke(
                "ConeLanded",
                [this, ref] {
                    if (ConePlaceholder* p = ref.Get()) ConeLanded(*p);
                },
                ConePlaceholder::PLACE_TIME);
        });
    }
}

void FeedbackCues::ConeLanded(ConePlaceholder& placeholder) {
    ++m_ConesLanded;
    Audio::Play(Sound::ConePlace);
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayHaptic(HapticKind::LightImpact);
    Transform* marker = nullptr;
    if (MeshRenderer* r = placeholder.m_ColorSpriteRenderer.Get()) marker = &r->transform();
    Transform& target = marker ? *marker : placeholder.transform();
    // Ends a punch still running on this transform before starting another, so two quick landings
    // do not both drive its scale.
    Tweens::Kill(target, true);
    Tweens::PunchScale(Ref<Transform>(target), glm::vec3(m_PlacePop), m_PlacePopTime, 2, 1.f);
}

void FeedbackCues::Update() {
    PlayerController* player = PlayerController::Instance();
    PlayerStackManager* stack = player ? player->PlayerStackManager() : nullptr;
    if (!stack) return;
    const int count = stack->CurrentStackCounter();
    // The initial -1 makes the first reading a silent baseline. A first count of 2 plays nothing,
    // 2 to 3 plays one pop, 3 to 5 still only one, and a fall to 0 is silent but lets the next
    // cone sound.
    if (m_LastStackCount >= 0 && count > m_LastStackCount) Audio::Play(Sound::ConePickup, 0.6f);
    m_LastStackCount = count;
}

void FeedbackCues::BlockOpened(const glm::vec3& where) {
    Audio::Play(Sound::BlockOpen);
    if (ParticlesManager* particles = ParticlesManager::Instance())
        particles->SpawnParticle(Particles::CONFETTI, where);
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayHaptic(HapticKind::Success);
}

} // namespace shoreline
