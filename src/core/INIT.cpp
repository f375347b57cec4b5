// Boot: analytics first, the game scene shortly after.
#include "core/INIT.h"

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/SecondaryAnalyticsClient.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"

namespace shoreline {

// Initialises both analytics clients in Awake, then has Start schedule the scene change through
// Invoke, so the clients are brought up before the game scene replaces this one.
SHORELINE_REGISTER_COMPONENT(INIT);

void INIT::Awake() {
    AnalyticsClient::Initialize();
    SecondaryAnalyticsClient::Initialize();
}

void INIT::Start() {
    Invoke(
        "LateLoad", [this] { LateLoad(); }, kLoadDelay);
}

void INIT::LateLoad() { SceneManager::LoadScene(kGameSceneBuildIndex); }

} // namespace shoreline
