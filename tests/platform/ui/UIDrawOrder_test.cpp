// The UI's draw order (also the order presses are hit-tested in, from the top) is kept from the enabled
// elements alone; after any change to the tree it must equal a depth-first walk of every scene object.
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shoreline {
namespace {

// The plain walk the kept order stands in for: roots in scene order, the loaded scene before the
// persistent one, parents before children, components in order.
void Walk(const GameObject& go, std::vector<const UIElement*>& out) {
    // The test runs at each level on the way down, so an inactive or destroyed object takes its
    // whole subtree out of the list, whatever the children's own flags say.
    if (!go.activeSelf() || go.IsDestroyed()) return;
    for (const auto& c : go.components())
        if (const auto* e = dynamic_cast<const UIElement*>(c.get()); e && e->isActiveAndEnabled())
            out.push_back(e);
    for (const Transform* child : go.transform().children())
        Walk(child->gameObject(), out);
}

// Builds "object:kind" strings so that a mismatch prints readable names. The kind is needed
// because one object can carry two elements: Coin gives "Coin:image" and "Coin:text", and swapping
// them would go unnoticed with the object name alone. Whatever is not a Text is labelled "image".
std::vector<std::string> Names(const std::vector<const UIElement*>& elements) {
    std::vector<std::string> names;
    for (const UIElement* e : elements)
        names.push_back(e->gameObject().name + ":" + (dynamic_cast<const Text*>(e) ? "text" : "image"));
    return names;
}

class UIDrawOrderTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    GameObject& Object(const char* name, GameObject* parent = nullptr) {
        return engine.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
    GameObject& Element(const char* name, GameObject& parent, bool withText = false) {
        GameObject& go = Object(name, &parent);
        go.AddComponent<Image>();
        if (withText) go.AddComponent<Text>();
        return go;
    }
    // The order as the UI itself keeps it. The collected pointers are non-const, so a second
    // vector of const pointers is built from the range to fit Names.
    std::vector<std::string> Kept() {
        std::vector<UIElement*> order;
        UIElement::CollectInDrawOrder(order);
        return Names({order.begin(), order.end()});
    }
    std::vector<std::string> Walked() {
        std::vector<const UIElement*> order;
        // The loaded scene goes first, so a canvas moved to the persistent scene is expected after
        // everything in the loaded one.
        for (const Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
            for (const auto& o : scene->objects())
                if (!o->transform().parent()) Walk(*o, order);
        return Names(order);
    }
    Engine engine;
};

TEST_F(UIDrawOrderTest, KeptOrderMatchesAWalkOfTheWholeTreeAfterEveryChange) {
    engine.BeginBatch();
    Object("World"); // scene objects without UI around and between the canvases
    GameObject& hud = Object("Hud");
    hud.AddComponent<Canvas>();
    GameObject& panel = Element("Panel", hud);
    GameObject& coin = Element("Coin", panel, true);
    Element("Count", panel);
    GameObject& popup = Element("Popup", hud);
    GameObject& button = Element("Button", popup, true);
    Object("Props");
    GameObject& labels = Object("Labels");
    labels.AddComponent<Canvas>();
    GameObject& price = Element("Price", labels);
    engine.EndBatch();
    // Panel, Count, Popup and Price give one element each, Coin and Button two each: 4 + 4 = 8.
    // This guards against both lists being empty and so trivially equal.
    ASSERT_EQ(Kept().size(), 8u);

    // The changes build on each other and their order matters. Coin has already left Panel when
    // Panel is hidden, so only Panel and Count drop out and 8 entries become 6. Showing it gives 8
    // again, disabling Button's image 7, and destroying Price 6.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"as built", [] {}},
        {"a child moved under another parent", [&] { coin.transform().SetParent(&popup.transform()); }},
        {"a subtree hidden", [&] { panel.SetActive(false); }},
        {"the subtree shown again, back in its place", [&] { panel.SetActive(true); }},
        {"one of two components disabled", [&] { button.GetComponent<Image>()->SetEnabled(false); }},
        {"an element destroyed, before the frame ends", [&] { engine.Destroy(price); }},
        {"and after", [&] { engine.Step(1.f / 60.f); }},
        {"a new canvas made last",
         [&] {
             engine.BeginBatch();
             GameObject& late = Object("Late");
             late.AddComponent<Canvas>();
             Element("LateIcon", late);
             engine.EndBatch();
         }},
        {"a canvas kept across scene loads", [&] { engine.DontDestroyOnLoad(hud); }},
        {"a root put under another root", [&] { labels.transform().SetParent(&popup.transform()); }},
        {"the component enabled again", [&] { button.GetComponent<Image>()->SetEnabled(true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Both lists are taken right after the change with no frame in between, except where the
        // change itself steps the engine, so the kept order has to be up to date at once.
        EXPECT_EQ(Kept(), Walked());
    }
}

} // namespace
} // namespace shoreline
