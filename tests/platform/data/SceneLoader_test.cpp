// Scene and prefab loading: the happy path with prefabs, variants, overrides and references, and tables of
// errors.
#include "platform/data/DataAsset.h"
#include "platform/data/Records.h"
#include "platform/data/SceneLoader.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace shoreline {
namespace {

// Writes scene and prefab JSON into a temporary directory, loads it into an Engine and checks
// either the objects that come out or the error text. Item and Holder describe their fields to the
// loader and between them cover numbers, text, an enum, a vector, object and component references,
// a prefab template and lists. The fixture writes the crate prefab before each test, so scenes can
// name it. The error tables load each broken file into a fresh Engine and expect a message and
// nothing left behind. The last two tests leave scenes aside and use the same Describe functions
// for save records and data files.
SHORELINE_ENUM(Colour, RED, GREEN, BLUE)

struct Item {
    int count = 0;
    Colour colour = Colour::RED;
    // The strings are the keys looked up in the JSON and the names quoted in errors, as in
    // "Holder.items: [0]: colour: unknown value".
    static void Describe(Fields<Item>& f) { f("count", &Item::count)("colour", &Item::colour); }
};

class Holder : public Component {
    SHORELINE_COMPONENT_TYPE(Holder)
public:
    float speed = 1.f;
    std::string label;
    glm::vec3 offset{0.f};
    Ref<GameObject> target;
    // Written in JSON as an object's id, or an id and a child's name. The object found must carry
    // a Holder, or the load fails with its own message.
    Ref<Holder> other;
    // Same type as target, but the JSON gives {"prefab": "name"} instead of an id. It then points
    // at an inactive instance kept as a source for Instantiate.
    Ref<GameObject> prefabTemplate;
    std::vector<Ref<Transform>> points;
    std::vector<Item> items;
    static void Describe(Fields<Holder>& f) {
        f("speed", &Holder::speed)("label", &Holder::label)("offset", &Holder::offset)("target",
                                                                                       &Holder::target);
        f("other", &Holder::other)("prefabTemplate", &Holder::prefabTemplate)("points", &Holder::points);
        f("items", &Holder::items);
    }
    // Tells three cases apart: -1 means Awake has not run, 0 that it ran with target still empty,
    // 1 that it ran with target set. It is left out of Describe, so no JSON can set it.
    int awakeSawTarget = -1;
    void Awake() override { awakeSawTarget = target ? 1 : 0; }
};
// Makes "Holder" known as a component type to the loader. The "Nope" case in the error table shows
// what a name without this gives.
SHORELINE_REGISTER_COMPONENT(Holder);

// Has no fields of its own and is not on the crate prefab, so the tables can override it to name a
// component that is missing, and a variant can add it on a new child.
class Marker : public Component {
    SHORELINE_COMPONENT_TYPE(Marker)
};
SHORELINE_REGISTER_COMPONENT(Marker);

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is reached through static calls, so without the reset a test would start from
        // whatever the one before it left.
        Time::Reset();
        // An ofstream does not create missing directories and fails without a sound, so both must
        // exist before the first Write into them.
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        // One Holder sits on the root and one on the child, so an override that lands on the wrong
        // object shows up. References use the child's id "lid", while override paths use its name
        // "Lid".
        Write("prefabs/crate.json", R"({"name": "Crate", "components": [{"type": "Holder", "speed": 2}],
            "children": [{"id": "lid", "name": "Lid", "components": [{"type": "Holder", "label": "lid"}]}]})");
    }
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before a loader opens it. Writing to an existing name replaces the content, which the
    // tables rely on to reuse s.json and v.json.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Loads into the fixture's engine, so the objects stay alive for the checks after the call.
    // The file is called s.json each time, which is why expected messages start with that name.
    bool Load(const std::string& sceneJson, std::string& error) {
        Write("scenes/s.json", sceneJson);
        SceneLoader loader(dir);
        return loader.LoadScene(engine, "s", error);
    }
    // Declared before the engine and so destroyed after it: the directory object outlives
    // everything loaded from it.
    test::TempDir dir{"loader"};
    Engine engine;
};

TEST_F(SceneLoaderTest, BuildsObjectsPrefabsOverridesAndReferences) {
    std::string error;
    // Object "a" comes first but refers to "b" and "crate1" further down, so ids can be resolved
    // only once the later objects exist.
    ASSERT_TRUE(Load(R"({"objects": [
        {"id": "a", "name": "A", "tag": "Player", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Holder", "speed": 4.5, "label": "hi", "offset": 2, "target": "b",
                         "other": "crate1/Lid", "prefabTemplate": {"prefab": "crate"},
                         "points": ["b", "crate1"], "items": [{"count": 3, "colour": "BLUE"}, {"count": 1}]}]},
        {"id": "b", "name": "B", "active": false},
        {"id": "crate1", "prefab": "crate", "name": "Crate1", "position": [5, 0, 0],
         "overrides": [{"type": "Holder", "speed": 7}, {"path": "Lid", "type": "Holder", "label": "open"}]}
    ]})",
                     error))
        << error;
    GameObject* a = engine.FindByPath("A");
    ASSERT_NE(a, nullptr);
    auto* h = a->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 9);
    // A yaw of 90 degrees turns forward from +z to +x. The length of the difference is compared
    // with a tolerance because the rotation leaves rounding errors.
    EXPECT_NEAR(glm::length(a->transform().forward() - glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(h->speed, 4.5f);
    // A single number in the JSON fills the whole vector: 2 becomes (2, 2, 2).
    EXPECT_EQ(h->offset, glm::vec3(2.f));
    EXPECT_EQ(h->awakeSawTarget, 1) << "references are set before Awake";
    ASSERT_TRUE(h->target);
    EXPECT_EQ(h->target->name, "B");
    EXPECT_FALSE(h->target->activeSelf());
    // "crate1/Lid" is an object's id followed by a child's name. It leads into the prefab
    // instance, where the scene's override has changed the label from "lid" to "open".
    ASSERT_TRUE(h->other);
    EXPECT_EQ(h->other->label, "open") << "override on a prefab child";
    EXPECT_EQ(engine.FindByPath("Crate1")->GetComponent<Holder>()->speed, 7.f);
    EXPECT_EQ(engine.FindByPath("Crate1")->transform().position(), glm::vec3(5, 0, 0));
    ASSERT_EQ(h->points.size(), 2u);
    // The JSON names an object, but the list holds Transforms, so the loader takes the Transform
    // of that object. The name is the scene's "Crate1", which replaced the prefab's "Crate".
    EXPECT_EQ(h->points[1]->gameObject().name, "Crate1");
    ASSERT_EQ(h->items.size(), 2u);
    EXPECT_EQ(h->items[0].colour, Colour::BLUE);
    EXPECT_EQ(h->items[1].count, 1);
    ASSERT_TRUE(h->prefabTemplate);
    EXPECT_FALSE(h->prefabTemplate->activeInHierarchy()) << "templates stay out of play";
    GameObject& copy = engine.Instantiate(*h->prefabTemplate);
    EXPECT_TRUE(copy.activeInHierarchy());
    // The 2 comes from crate.json. The override to 7 belongs to the crate1 instance and does not
    // reach a template made from the same prefab.
    EXPECT_EQ(copy.GetComponent<Holder>()->speed, 2.f);
}

// The name labels the case in failure output, and the message is a part to be found in the error,
// not the whole of it. The variant table further down reuses the type with a prefab file as the
// scene text.
struct ErrorCase {
    const char* name;
    const char* scene;
    const char* message;
};

// Messages name the file, the path of object names ("A/B" for B under A), then component, field
// and list index. An object with no name goes by its id or its prefab, as "a" and "crate" do here,
// and by <root> when it has neither to offer.
TEST_F(SceneLoaderTest, ErrorsNameFileObjectAndField) {
    // The large numbers fail at different stages. 71e400 does not fit a double, so the file
    // already fails as JSON. 1e39 fits a double but not a float, so the field refuses it.
    // 4294967297 is 2^32 + 1: cut to 32 bits before the range check it would become 1 and pass as
    // a valid layer or count.
    const ErrorCase cases[] = {
        {"bad json", R"({"objects": [)", "s.json: not valid JSON"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "s.json: A: unknown component \"Nope\""},
        {"unknown field",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "sped": 1}]}]}]})",
         "s.json: A/B: Holder.sped: unknown field"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "speed": "fast"}]}]})",
         "s.json: A: Holder.speed: expected a number, got a string"},
        {"missing reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "ghost"}]}]})",
         "s.json: A: Holder.target: no object with id \"ghost\""},
        {"reference without the component",
         R"({"objects": [{"id": "x", "name": "X"}, {"name": "A", "components": [{"type": "Holder", "other": "x"}]}]})",
         "s.json: A: Holder.other: no object with id \"x\" that has the referenced component"},
        {"bad enum",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "items": [{"colour": "PINK"}]}]}]})",
         "s.json: A: Holder.items: [0]: colour: unknown value \"PINK\" (one of RED, GREEN, BLUE)"},
        {"unknown prefab", R"({"objects": [{"prefab": "nothing"}]})", "nothing.json: cannot open the file"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "s.json: a: duplicate id \"a\""},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})",
         "s.json: A: \"layer\" must be an integer 0-31"},
        {"override of a missing component",
         R"({"objects": [{"prefab": "crate", "overrides": [{"path": "Lid", "type": "Holder", "label": "x"}, {"type": "Marker", "enabled": false}]}]})",
         "s.json: crate: override of Marker but Crate has none"},
        // Files that once crashed the loader or loaded as something else.
        {"number beyond double",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "speed": 71e400}]}]})",
         "s.json: not valid JSON"},
        {"name not a string", R"({"objects": [{"name": "A", "children": [{"name": 5}]}]})",
         "s.json: A: \"name\" must be a string, got an integer"},
        {"id not a string", R"({"objects": [{"id": ["a"]}]})",
         "s.json: <root>: \"id\" must be a string, got an array"},
        {"override path not a string",
         R"({"objects": [{"prefab": "crate", "overrides": [{"path": 3, "type": "Holder"}]}]})",
         "s.json: crate: override \"path\" must be a string, got an integer"},
        {"brace reference that is not JSON",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "{oops"}]}]})",
         "s.json: A: Holder.target: a reference starting with { must be {\"prefab\": \"name\"}"},
        {"prefab inside itself", R"({"objects": [{"prefab": "loop"}]})",
         "prefab \"loop\" contains itself (loop -> loop2 -> loop)"},
        {"layer beyond 32 bits", R"({"objects": [{"name": "A", "layer": 4294967297}]})",
         "s.json: A: \"layer\" must be an integer 0-31"},
        {"int beyond int",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "items": [{"count": 4294967297}]}]}]})",
         "s.json: A: Holder.items: [0]: count: integer 4294967297 is out of range"},
        {"float beyond float",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "speed": 1e39}]}]})",
         "s.json: A: Holder.speed: number 1e+39 is out of range"},
        {"navigation cell of no size",
         R"({"objects": [{"name": "A", "components": [{"type": "NavMeshSurface", "cellSize": 0}]}]})",
         "s.json: A: NavMeshSurface.cellSize: must be greater than 0"},
        {"negative navigation cell",
         R"({"objects": [{"name": "A", "components": [{"type": "NavMeshSurface", "cellSize": -0.3}]}]})",
         "s.json: A: NavMeshSurface.cellSize: must be greater than 0"},
    };
    // Each of the two prefabs holds the other as a child, so expanding them would go on without
    // end. The loader must notice "loop" coming round again, and its message spells out the chain.
    Write("prefabs/loop.json", R"({"name": "Loop", "children": [{"prefab": "loop2"}]})");
    Write("prefabs/loop2.json", R"({"name": "Loop2", "children": [{"prefab": "loop"}]})");
    for (const auto& c : cases) {
        std::string error;
        // A new engine for each case, so the search for leftovers cannot find objects from an
        // earlier one.
        Engine local;
        Write("scenes/s.json", c.scene);
        SceneLoader loader(dir);
        EXPECT_FALSE(loader.LoadScene(local, "s", error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": got \"" << error << "\"";
        // Runs a frame on the engine whose load failed, so the search below sees its state after
        // an update and not just right after the call.
        local.Step(1.f / 60.f);
        EXPECT_EQ(local.FindObjectOfType<Holder>(true), nullptr)
            << c.name << ": a failed file leaves nothing behind";
    }
}

// A variant is its base with a few fields changed: it shares the base's ids, can add to it, and leaves the
// base as it was for everyone else.
TEST_F(SceneLoaderTest, PrefabVariantsOverrideTheirBase) {
    // Gives no name, so its root stays "Crate", and its children list adds Sticker beside the
    // base's Lid. The override sets target to "lid", an id that appears only in crate.json.
    Write("prefabs/crate_red.json", R"({"comment": "a red crate", "variantOf": "crate", "tag": "Red",
        "overrides": [{"type": "Holder", "speed": 9, "target": "lid"}, {"path": "Lid", "type": "Holder", "label": "red"}],
        "children": [{"name": "Sticker", "components": [{"type": "Marker"}]}]})");
    // A variant of a variant, named: the changes stack up.
    Write("prefabs/crate_red_big.json", R"({"variantOf": "crate_red", "name": "BigCrate",
        "overrides": [{"path": "Lid", "type": "Holder", "offset": [0, 2, 0]}]})");
    std::string error;
    // The base, a variant, a variant of that variant and a template are all loaded in one scene,
    // so a variant that altered data shared with its base would show on the plain crate.
    ASSERT_TRUE(Load(R"({"objects": [
        {"prefab": "crate"},
        {"prefab": "crate_red", "name": "Red", "overrides": [{"path": "Lid", "type": "Holder", "speed": 3}]},
        {"prefab": "crate_red_big"},
        {"name": "User", "components": [{"type": "Holder", "prefabTemplate": {"prefab": "crate_red"}}]}
    ]})",
                     error))
        << error;

    GameObject* plain = engine.FindByPath("Crate");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<Holder>()->speed, 2.f) << "the base is untouched";
    EXPECT_EQ(plain->transform().Find("Lid")->gameObject().GetComponent<Holder>()->label, "lid");
    EXPECT_EQ(plain->transform().Find("Sticker"), nullptr);

    GameObject* red = engine.FindByPath("Red");
    ASSERT_NE(red, nullptr);
    auto* redHolder = red->GetComponent<Holder>();
    // The scene's override for Red is aimed at the Lid, so the root keeps the variant's 9, which
    // itself replaced the base's 2.
    EXPECT_EQ(redHolder->speed, 9.f);
    EXPECT_EQ(red->tag, "Red");
    ASSERT_TRUE(redHolder->target) << "an override may name the base's ids";
    EXPECT_EQ(redHolder->target->name, "Lid");
    EXPECT_EQ(redHolder->target->transform().parent(), &red->transform())
        << "its own lid, not another crate's";
    auto* redLid = red->transform().Find("Lid")->gameObject().GetComponent<Holder>();
    // Three layers meet on this component: crate.json gives the label "lid", crate_red changes it
    // to "red", and the scene sets the speed without touching the label.
    EXPECT_EQ(redLid->label, "red");
    EXPECT_EQ(redLid->speed, 3.f) << "the scene's override comes on top of the variant's";
    EXPECT_NE(red->transform().Find("Sticker"), nullptr);

    GameObject* big = engine.FindByPath("BigCrate");
    ASSERT_NE(big, nullptr);
    // crate_red_big says nothing about the root's Holder, so the 9 must come through from
    // crate_red, one step down the chain.
    EXPECT_EQ(big->GetComponent<Holder>()->speed, 9.f);
    auto* bigLid = big->transform().Find("Lid")->gameObject().GetComponent<Holder>();
    EXPECT_EQ(bigLid->label, "red");
    EXPECT_EQ(bigLid->offset, glm::vec3(0, 2, 0));

    auto* user = engine.FindByPath("User")->GetComponent<Holder>();
    ASSERT_TRUE(user->prefabTemplate);
    GameObject& copy = engine.Instantiate(*user->prefabTemplate);
    EXPECT_EQ(copy.GetComponent<Holder>()->speed, 9.f) << "a variant works as a template";
    EXPECT_EQ(copy.transform().Find("Lid")->gameObject().GetComponent<Holder>()->label, "red");
}

TEST_F(SceneLoaderTest, VariantsAndOverridesNamingNothingAreErrors) {
    // These texts are prefab files, written to v.json. Once the base is read, errors call the
    // object by the base's name "Crate"; when the trouble is in variantOf itself, they say <root>.
    const ErrorCase cases[] = {
        {"variant of no prefab", R"({"variantOf": "crat", "overrides": []})",
         "v.json: <root>: variant of \"crat\", but there is no prefab crat.json"},
        {"override path naming nothing",
         R"({"variantOf": "crate", "overrides": [{"path": "Lip", "type": "Holder", "label": "x"}]})",
         "v.json: Crate: override path \"Lip\" not found in the prefab"},
        {"override field naming nothing",
         R"({"variantOf": "crate", "overrides": [{"type": "Holder", "sped": 1}]})",
         "v.json: Crate: Holder.sped: unknown field"},
        {"override of a component the base lacks",
         R"({"variantOf": "crate", "overrides": [{"type": "Marker", "enabled": false}]})",
         "v.json: Crate: override of Marker but Crate has none"},
        {"override naming no field",
         R"({"variantOf": "crate", "overrides": [{"path": "Lid", "type": "Holder"}]})",
         "v.json: Crate: override of Holder at \"Lid\" names no field"},
        {"override of one of two", R"({"variantOf": "twins", "overrides": [{"type": "Holder", "speed": 1}]})",
         "v.json: Twins: override of Holder but Twins has 2 of them"},
        {"variant of itself", R"({"variantOf": "v", "overrides": []})",
         "prefab \"v\" contains itself (v -> v)"},
        {"variant and prefab at once", R"({"variantOf": "crate", "prefab": "crate"})",
         "v.json: <root>: \"variantOf\" and \"prefab\" do not go together"},
        {"variant below the root", R"({"name": "Box", "children": [{"variantOf": "crate"}]})",
         "v.json: Box: \"variantOf\" belongs at the root of a prefab file"},
        {"variant name not a string", R"({"variantOf": 7})",
         "v.json: <root>: \"variantOf\" must be a string, got an integer"},
        {"id the base has already", R"({"variantOf": "crate", "id": "lid"})",
         "v.json: Crate: duplicate id \"lid\""},
    };
    // An override picks its component by type, and two Holders on one object leave that choice
    // open. The loader has to refuse rather than take the first.
    Write("prefabs/twins.json",
          R"({"name": "Twins", "components": [{"type": "Holder"}, {"type": "Holder"}]})");
    for (const auto& c : cases) {
        Write("prefabs/v.json", c.scene);
        // The same broken prefab is reached as a scene object and then as a template named in a
        // component field. Both must report the error of v.json itself. In the template form the
        // scene's own object A carries a Holder too, so the search below also proves that a sound
        // object goes when the load fails.
        for (bool asTemplate : {false, true}) {
            std::string error;
            Engine local;
            Write(
                "scenes/s.json",
                asTemplate
                    ? R"({"objects": [{"name": "A", "components": [{"type": "Holder", "prefabTemplate": {"prefab": "v"}}]}]})"
                    : R"({"objects": [{"prefab": "v"}]})");
            SceneLoader loader(dir);
            EXPECT_FALSE(loader.LoadScene(local, "s", error)) << c.name;
            EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": got \"" << error << "\"";
            local.Step(1.f / 60.f);
            EXPECT_EQ(local.FindObjectOfType<Holder>(true), nullptr)
                << c.name << ": a failed file leaves nothing behind";
        }
        std::string error;
        Engine direct;
        SceneLoader loader(dir);
        // The third way in needs no scene at all: the prefab is asked for directly, failure shows
        // as a null result, and the error text must be the same.
        EXPECT_EQ(loader.InstantiatePrefab(direct, "v", nullptr, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.name << " (instantiated): got \"" << error << "\"";
    }
}

// The defaults (1, true, "x") differ from the values stored in the test (4, false, "y"), so a
// field lost on the way there or back would be noticed.
struct Payload {
    int CurrentLevel = 1;
    bool InteractionStatus = true;
    std::string Note = "x";
    static void Describe(Fields<Payload>& f) {
        f("CurrentLevel", &Payload::CurrentLevel)("InteractionStatus",
                                                  &Payload::InteractionStatus)("Note", &Payload::Note);
    }
};

TEST_F(SceneLoaderTest, RecordsRoundTripAndKeepDefaultsForMissingFields) {
    Payload p{4, false, "y"};
    SaveValue record = ToRecord(p);
    ASSERT_TRUE(record.IsRecord());
    EXPECT_EQ(record.FindField("CurrentLevel")->AsInt(), 4);
    Payload back;
    ASSERT_TRUE(FromRecord(record, back));
    EXPECT_EQ(back.CurrentLevel, 4);
    EXPECT_FALSE(back.InteractionStatus);
    EXPECT_EQ(back.Note, "y");

    // Carries one good field, one of the wrong type and no Note at all.
    SaveValue partial = SaveValue::MakeRecord();
    partial.SetField("CurrentLevel", SaveValue(7));
    partial.SetField("InteractionStatus", SaveValue(3)); // wrong type: keeps the default
    Payload fresh;
    // Still true: a missing field or one of the wrong type leaves that member alone and does not
    // fail the call.
    ASSERT_TRUE(FromRecord(partial, fresh));
    EXPECT_EQ(fresh.CurrentLevel, 7);
    EXPECT_TRUE(fresh.InteractionStatus);
    // A value that is not a record has no fields to read, so here the call does fail.
    EXPECT_FALSE(FromRecord(SaveValue(5), fresh));
}

TEST_F(SceneLoaderTest, DataAssetsAreStrict) {
    Write("item.json", R"({"count": 2, "colour": "GREEN"})");
    Item item;
    std::string error;
    ASSERT_TRUE(LoadDataAsset(dir / "item.json", item, &error)) << error;
    EXPECT_EQ(item.count, 2);
    EXPECT_EQ(item.colour, Colour::GREEN);
    // Where FromRecord skips a value of the wrong type, a data file is refused for it: 2.5 is not
    // rounded to fit the int.
    Write("bad.json", R"({"count": 2.5})");
    EXPECT_FALSE(LoadDataAsset(dir / "bad.json", item, &error));
    // The message starts with the bare file name, although the full path was passed in.
    EXPECT_EQ(error, "bad.json: count: expected an integer, got a number");
}

} // namespace
} // namespace shoreline
