// JSON scene and prefab loading.
// Objects are created first, references are resolved once the whole file exists, and everything is built
// inside an engine batch so that every Awake runs after the file is complete.
#include "platform/data/SceneLoader.h"

#include "platform/data/FieldJson.h"
#include "platform/object/Engine.h"
#include "platform/object/PhysicsLayers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace shoreline {

using nlohmann::json;

namespace {

// Carries a finished message with file and object in it, unlike FieldError, which speaks of the
// value alone. The public entry points catch it separately so that they do not add the file name
// twice.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ids are local to a file: a scene, or one instance of a prefab.
struct Scope {
    // The pointers do not own; the engine creates and destroys the objects.
    std::map<std::string, GameObject*> ids;
    Scope* outer = nullptr;
};

// A field read that waits for ResolvePending. The JSON is a copy because the parsed document is a
// local of the function that built the file and is gone by then. `dst` points into a component on
// the heap, which stays where it is when its unique_ptr moves into the GameObject.
struct PendingField {
    Scope* scope;
    json value;
    const TypeDesc* type;
    void* dst;
    std::string where; // "file: path: Component.field"
};

// Holds the state of one load. BuildFile creates the objects, fills plain fields and queues the
// reference fields; ResolvePending then fills those. Either step may throw, and the caller answers
// with DiscardCreated. Scopes and templates belong to the builder, so two loads share neither.
class Builder {
public:
    Builder(Engine& engine, std::filesystem::path assets) : m_engine(engine), m_assets(std::move(assets)) {}

    void BuildFile(const std::filesystem::path& file, Transform* parent, std::vector<GameObject*>* roots) {
        json doc = ReadJson(file);
        Scope& scope = NewScope(nullptr);
        std::string fileName = file.filename().string();
        // Two layouts are accepted: an "objects" array, or a document that is itself one object. A
        // document that is no JSON object at all takes the second path, where BuildObject rejects
        // it.
        if (doc.contains("objects")) {
            if (!doc["objects"].is_array()) throw LoadError(fileName + ": \"objects\" must be an array");
            for (auto& o : doc["objects"]) {
                GameObject& go = BuildObject(o, fileName, scope, parent, "", false);
                if (roots) roots->push_back(&go);
            }
        } else {
            GameObject& go = BuildObject(doc, fileName, scope, parent, "", true);
            if (roots) roots->push_back(&go);
        }
    }

    // A prefab instance has ids of its own (a scope inside outer), unless it is the base of a variant, which
    // shares the variant's: the variant is the same object with a few fields changed.
    GameObject& BuildPrefabInstance(const std::string& name, Transform* parent, Scope* outer,
                                    const std::string& where, Scope* shared = nullptr) {
        // A prefab inside itself would recurse until the stack ran out.
        if (std::find(m_nesting.begin(), m_nesting.end(), name) != m_nesting.end()) {
            std::string chain;
            for (auto& n : m_nesting)
                chain += n + " -> ";
            throw LoadError(where + ": prefab \"" + name + "\" contains itself (" + chain + name + ")");
        }
        // The check runs before the push, so 16 levels build and the 17th is refused. The file
        // that BuildFile opened is not counted: if prefab "a" is the opened file and contains
        // itself, it is caught one level later, with the chain "a -> a".
        if (m_nesting.size() >= kMaxPrefabNesting)
            throw LoadError(where + ": prefabs nested more than " + std::to_string(kMaxPrefabNesting) +
                            " deep");
        std::filesystem::path file = PrefabPath(name);
        json doc = ReadJson(file);
        // With a shared scope the base's ids land among the variant's own, so references in the
        // variant can name objects of the base.
        Scope& scope = shared ? *shared : NewScope(outer);
        // A throw while building skips the pop; the callers then run just DiscardCreated, which
        // does not look at the nesting list.
        m_nesting.push_back(name);
        GameObject& go = BuildObject(doc, file.filename().string(), scope, parent, "", true);
        m_nesting.pop_back();
        return go;
    }

    void ResolvePending() {
        // Resolving may load templates (which adds more pending fields), so loop by index.
        for (size_t i = 0; i < m_pending.size(); ++i) {
            // Copied, not referenced: ReadField may build a template, whose own reference fields
            // are pushed to m_pending and can reallocate it.
            PendingField p = m_pending[i];
            try {
                ReadField(p.value, *p.type, p.dst, Resolver(p.scope));
            } catch (const FieldError& e) {
                throw LoadError(p.where + ": " + e.what());
            }
        }
        m_pending.clear();
    }

private:
    // Scopes sit behind unique_ptr because pending fields and callers keep their addresses while
    // m_scopes grows.
    Scope& NewScope(Scope* outer) {
        m_scopes.push_back(std::make_unique<Scope>());
        m_scopes.back()->outer = outer;
        return *m_scopes.back();
    }

    std::filesystem::path PrefabPath(const std::string& name) const {
        std::filesystem::path p = m_assets / "prefabs" / (name + ".json");
        return p;
    }

    json ReadJson(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw LoadError(file.string() + ": cannot open the file");
        std::stringstream buffer;
        buffer << in.rdbuf();
        // An empty file also ends here, since the parser rejects empty input.
        try {
            return json::parse(buffer.str());
        } catch (const json::exception& e) { // out_of_range too: a number beyond double
            throw LoadError(file.filename().string() + ": not valid JSON: " + e.what());
        }
    }

    // Needs no resolver, as a vec3 holds no references. It turns the FieldError into a LoadError
    // that names the place.
    static glm::vec3 ReadVec3(const json& j, const std::string& where) {
        glm::vec3 v;
        try {
            ReadField(j, TypeOf<glm::vec3>(), &v, {});
        } catch (const FieldError& e) {
            throw LoadError(where + ": " + e.what());
        }
        return v;
    }

    // Keys an object may have besides its components.
    static bool IsObjectKey(const std::string& k) {
        // Any other key is an error, so a misspelt "postion" stops the load instead of being
        // ignored. Some accepted keys, such as "comment", are not read by the builder. A new
        // object key has to be added here as well as in BuildObject.
        static const char* keys[] = {"id",       "name",   "tag",        "layer",    "active", "position",
                                     "rotation", "scale",  "components", "children", "prefab", "overrides",
                                     "comment",  "format", "version",    "variantOf"};
        for (auto* key : keys)
            if (k == key) return true;
        return false;
    }

    // fileRoot: o is the whole file (a prefab, or a scene of one object), the only place a variant may start.
    GameObject& BuildObject(const json& o, const std::string& file, Scope& scope, Transform* parent,
                            const std::string& parentPath, bool fileRoot) {
        if (!o.is_object())
            throw LoadError(file + ": " + (parentPath.empty() ? "<root>" : parentPath) +
                            ": an object must be a JSON object");
        for (auto& [k, v] : o.items())
            if (!IsObjectKey(k))
                throw LoadError(file + ": " + parentPath + ": unknown object key \"" + k + "\"");
        // The name is checked before it goes into the path that every message names.
        const std::string parentWhere = file + ": " + (parentPath.empty() ? "<root>" : parentPath);
        // These types are checked before the value() calls below, which would throw a JSON type
        // error that names neither file nor object.
        for (const char* key : {"name", "id", "prefab", "variantOf"})
            if (o.contains(key) && !o[key].is_string())
                throw LoadError(parentWhere + ": \"" + key + "\" must be a string, got " +
                                DescribeJsonType(o[key]));
        // The fallback goes name, id, prefab, "Object". It serves the messages first: {"prefab":
        // "cone", "id": "c1"} is reported as "c1", while the instance keeps the name the prefab
        // gave it, because go->name is replaced just when "name" is present.
        std::string name = o.value("name", o.value("id", o.value("prefab", std::string("Object"))));
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string where = file + ": " + path;

        GameObject* go;
        if (o.contains("variantOf")) {
            go = &BuildVariantBase(o, file, scope, parent, parentWhere, fileRoot);
            if (o.contains("name")) go->name = name;
            // Without a "name" the variant takes its base's name, which is known once the base is
            // built, so the path for later messages is formed again.
            path = parentPath.empty() ? go->name : parentPath + "/" + go->name;
            where = file + ": " + path;
        } else if (o.contains("prefab")) {
            go = &BuildPrefabInstance(o["prefab"].get<std::string>(), parent, &scope, where);
            if (o.contains("name")) go->name = name;
        } else {
            go = &m_engine.CreateGameObject(name, parent);
            // Prefab and variant objects are recorded by the nested BuildObject call that creates
            // them, so each handle enters the list once.
            m_created.push_back(go->handle());
        }
        if (o.contains("id")) {
            std::string id = o["id"].get<std::string>();
            // For a prefab instance this is the scope of the enclosing file, not the instance's
            // own, so two instances may contain equal ids. A variant shares its base's scope: if
            // the base root has id "cone", repeating "cone" in the variant is a duplicate.
            if (scope.ids.count(id)) throw LoadError(where + ": duplicate id \"" + id + "\"");
            scope.ids[id] = go;
            // A prefab root may already carry a dataId from its own file. The id given to an
            // instance replaces it, while a variant keeps the one from its base.
            if (go->dataId.empty() || o.contains("prefab")) go->dataId = id;
        }
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) throw LoadError(where + ": \"tag\" must be a string");
            go->tag = o["tag"].get<std::string>();
        }
        if (o.contains("layer") && o["layer"].is_string()) {
            // By name from the one layer table; numbers below still read for older files.
            const std::string layerName = o["layer"].get<std::string>();
            const int layer = PhysicsLayerFromName(layerName);
            if (layer < 0)
                throw LoadError(where + ": \"layer\" \"" + layerName + "\" is not a layer; the layers are " +
                                PhysicsLayerNames());
            go->layer = layer;
        } else if (o.contains("layer")) {
            const json& layer = o["layer"];
            // Unsigned first: get<int>() would wrap 4294967297 to 1.
            const bool ok =
                layer.is_number_unsigned()
                    ? layer.get<uint64_t>() <= 31
                    : layer.is_number_integer() && layer.get<int64_t>() >= 0 && layer.get<int64_t>() <= 31;
            // A number written as 3.0 is neither integer kind and is refused too. The range test
            // comes before the narrowing to int below.
            if (!ok) throw LoadError(where + ": \"layer\" must be an integer 0-31");
            go->layer = static_cast<int>(layer.get<int64_t>());
        }
        // Each value is written just when its key is present, so a prefab instance keeps the
        // prefab's local position, rotation or scale for the keys it leaves out.
        Transform& t = go->transform();
        if (o.contains("position")) t.localPosition = ReadVec3(o["position"], where + ": position");
        if (o.contains("rotation"))
            t.localRotation = Transform::EulerToQuaternion(ReadVec3(o["rotation"], where + ": rotation"));
        if (o.contains("scale")) t.localScale = ReadVec3(o["scale"], where + ": scale");

        if (o.contains("components")) {
            if (!o["components"].is_array()) throw LoadError(where + ": \"components\" must be an array");
            // On a prefab instance or variant these are added to the components it already has;
            // changing existing ones is the job of "overrides".
            for (auto& c : o["components"])
                AddComponent(*go, c, scope, where);
        }
        // Runs after "components" and before "children": an override can reach a component added
        // by this same object, but not a child listed beside it, which does not exist yet.
        if (o.contains("overrides")) ApplyOverrides(*go, o["overrides"], scope, where);
        if (o.contains("children")) {
            if (!o["children"].is_array()) throw LoadError(where + ": \"children\" must be an array");
            // The children pass false for fileRoot, so "variantOf" in a child is refused.
            for (auto& child : o["children"])
                BuildObject(child, file, scope, &t, path, false);
        }
        // Deactivate last, so children are built under the right parent either way.
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) throw LoadError(where + ": \"active\" must be true or false");
            go->SetActive(o["active"].get<bool>());
        }
        return *go;
    }

    // {"variantOf": "cone", "overrides": [...]}: the cone prefab with the fields the overrides name changed.
    GameObject& BuildVariantBase(const json& o, const std::string& file, Scope& scope, Transform* parent,
                                 const std::string& where, bool fileRoot) {
        const std::string base = o["variantOf"].get<std::string>();
        if (!fileRoot) throw LoadError(where + ": \"variantOf\" belongs at the root of a prefab file");
        if (o.contains("prefab"))
            throw LoadError(where +
                            ": \"variantOf\" and \"prefab\" do not go together (a variant is its base)");
        // Checked here so that the message names the variant and its base; otherwise ReadJson
        // would just report a file it cannot open.
        if (!std::filesystem::exists(PrefabPath(base)))
            throw LoadError(where + ": variant of \"" + base + "\", but there is no prefab " + base +
                            ".json");
        // The outer scope is null because the shared one is used instead. A base may itself be a
        // variant: it is built as a file root too, and the whole chain then shares this scope. A
        // variant that leads back to itself is caught by the nesting check.
        return BuildPrefabInstance(base, parent, nullptr, file + ": variant of " + base, &scope);
    }

    void AddComponent(GameObject& go, const json& c, Scope& scope, const std::string& where) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw LoadError(where + ": a component needs a \"type\"");
        std::string typeName = c["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Get().Find(typeName);
        if (!type) throw LoadError(where + ": unknown component \"" + typeName + "\"");
        std::unique_ptr<Component> comp = type->create();
        Component* raw = comp.get();
        // Fields are read while `comp` still owns the component, so a bad field destroys it before
        // it reaches the object. Pointers queued for pending references stay valid after the move
        // below, because the move hands over ownership and not the component's storage.
        ReadComponentFields(*raw, *type, c, scope, where);
        go.AttachComponent(std::move(comp));
    }

    void ReadComponentFields(Component& comp, const ComponentType& type, const json& c, Scope& scope,
                             const std::string& where) {
        // Serves new components and overrides alike. The JSON keys drive the loop, so a field not
        // mentioned keeps its present value: the constructor's default for a new component, the
        // prefab's value for an override.
        for (auto& [key, value] : c.items()) {
            if (key == "type") continue;
            std::string fieldWhere = where + ": " + type.name + "." + key;
            // "enabled" belongs to every component and goes through SetEnabled. It is handled
            // before the field lookup, so a described field of that name could not be reached from
            // JSON.
            if (key == "enabled") {
                if (!value.is_boolean()) throw LoadError(fieldWhere + ": expected true or false");
                comp.SetEnabled(value.get<bool>());
                continue;
            }
            const FieldDesc* f = type.FindField(key);
            if (!f) throw LoadError(fieldWhere + ": unknown field");
            // The accessor casts from void* back to Component*, so it must be given the base
            // pointer, as here, and not a pointer to the derived class.
            void* dst = f->access(&comp);
            if (ContainsRef(*f->type)) {
                // References wait until every object of the file exists.
                m_pending.push_back({&scope, value, f->type, dst, fieldWhere});
                continue;
            }
            try {
                ReadField(value, *f->type, dst, {});
                CheckLimits(*f, dst);
            } catch (const FieldError& e) {
                throw LoadError(fieldWhere + ": " + e.what());
            }
        }
    }

    // "overrides": [{"path": "Body/Wheel", "type": "MeshRenderer", "color": [...]}]: fields of components
    // already on the instance; "path" is relative to the instance root ("" or absent = the root).
    void ApplyOverrides(GameObject& root, const json& list, Scope& scope, const std::string& where) {
        if (!list.is_array()) throw LoadError(where + ": \"overrides\" must be an array");
        for (auto& ov : list) {
            if (!ov.is_object() || !ov.contains("type") || !ov["type"].is_string())
                throw LoadError(where + ": an override needs a \"type\"");
            if (ov.contains("path") && !ov["path"].is_string())
                throw LoadError(where + ": override \"path\" must be a string, got " +
                                DescribeJsonType(ov["path"]));
            std::string path = ov.value("path", std::string());
            GameObject* target = &root;
            if (!path.empty()) {
                // The path is searched from the instance root and does not include the root's own
                // name.
                Transform* t = root.transform().Find(path);
                if (!t) throw LoadError(where + ": override path \"" + path + "\" not found in the prefab");
                target = &t->gameObject();
            }
            std::string typeName = ov["type"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            if (!type) throw LoadError(where + ": unknown component \"" + typeName + "\"");
            Component* comp = nullptr;
            int found = 0;
            for (auto& c : target->components())
                if (c->TypeName() == type->name) {
                    comp = c.get();
                    ++found;
                }
            // Named from the instance, not the scene root: a template's full path says nothing useful.
            const std::string targetName = path.empty() ? root.name : root.name + "/" + path;
            if (!comp)
                throw LoadError(where + ": override of " + typeName + " but " + targetName + " has none");
            // With two of a kind on one object, an override would change the last and leave the reader
            // guessing.
            if (found > 1)
                throw LoadError(where + ": override of " + typeName + " but " + targetName + " has " +
                                std::to_string(found) + " of them");
            // Works on a copy so that "path" can be removed, as ReadComponentFields would report
            // it as an unknown field. "type" stays, since that method skips it; a size of 1
            // therefore means nothing but "type" is left, as in {"path": "Body", "type":
            // "MeshRenderer"}.
            json fields = ov;
            fields.erase("path");
            if (fields.size() == 1)
                throw LoadError(where + ": override of " + typeName +
                                (path.empty() ? "" : " at \"" + path + "\"") + " names no field");
            ReadComponentFields(*comp, *type, fields, scope, where + (path.empty() ? "" : "/" + path));
        }
    }

    // Looks through vectors and structs, so a vector of structs with one Ref member counts as a
    // reference field.
    static bool ContainsRef(const TypeDesc& t) {
        if (t.kind == FieldKind::Ref) return true;
        if (t.kind == FieldKind::Vector) return ContainsRef(*t.element);
        if (t.kind == FieldKind::Struct)
            for (auto& f : t.fields)
                if (ContainsRef(*f.type)) return true;
        return false;
    }

    RefResolver Resolver(Scope* scope) {
        // The lambda keeps a raw scope pointer, which holds because m_scopes owns the scopes for
        // the builder's lifetime.
        return [this, scope](const std::string& ref, const TypeDesc& type) -> Object* {
            GameObject* go = nullptr;
            if (!ref.empty() && ref.front() == '{') {
                // {"prefab": "name"}: a template, built once under the hidden prefab root.
                json j = json::parse(ref, nullptr, /*allow_exceptions=*/false);
                if (j.is_discarded() || !j.is_object() || !j.contains("prefab") || !j["prefab"].is_string())
                    throw FieldError("a reference starting with { must be {\"prefab\": \"name\"}, got " +
                                     ref);
                go = &Template(j["prefab"].get<std::string>());
            } else {
                // "door/Handle/Knob" gives the id "door" and the child path "Handle/Knob". Without
                // a slash, substr(0, npos) takes the whole string as the id.
                size_t slash = ref.find('/');
                std::string head = ref.substr(0, slash);
                // The innermost scope is searched first, so an id inside a prefab hides the same
                // id in the file around it. The first match settles it: if the child path then
                // fails below, outer scopes are not tried.
                for (Scope* s = scope; s && !go; s = s->outer) {
                    auto it = s->ids.find(head);
                    if (it != s->ids.end()) go = it->second;
                }
                if (go && slash != std::string::npos) {
                    Transform* t = go->transform().Find(ref.substr(slash + 1));
                    go = t ? &t->gameObject() : nullptr;
                }
            }
            if (!go) return nullptr;
            // Null also when the object exists but has no component of the wanted class.
            return RefFindOn(type, *go);
        };
    }

    // Each template is built once per builder and shared by the references that name it. Its scope
    // has no outer one, so it cannot refer to ids of the scene that uses it.
    GameObject& Template(const std::string& name) {
        auto it = m_templates.find(name);
        if (it != m_templates.end()) return *it->second;
        if (!m_templateRoot) {
            m_templateRoot = &m_engine.CreateGameObject("[Templates]");
            // Switched off before any template is put beneath it.
            m_templateRoot->SetActive(false);
            m_created.push_back(m_templateRoot->handle());
        }
        GameObject& go = BuildPrefabInstance(name, &m_templateRoot->transform(), nullptr, "template " + name);
        // Cached once built, while its reference fields are still pending. A template that refers
        // to itself by {"prefab": ...} therefore finds this entry when they resolve and is not
        // built again.
        m_templates[name] = &go;
        return go;
    }

public:
    // A file that failed half-way must not come to life: nothing of it gets Awake.
    void DiscardCreated() {
        // Handles and not pointers, because destroying one object may already have taken others in
        // the list with it; those that no longer resolve are skipped. The cast relies on m_created
        // holding handles of GameObjects alone.
        for (Handle h : m_created)
            if (auto* o = static_cast<GameObject*>(ObjectSlots::Resolve(h))) m_engine.Destroy(*o);
    }

private:
    Engine& m_engine;
    std::filesystem::path m_assets;
    std::vector<Handle> m_created;
    std::vector<std::unique_ptr<Scope>> m_scopes;
    std::vector<PendingField> m_pending;
    std::map<std::string, GameObject*> m_templates;
    std::vector<std::string> m_nesting; // prefabs being built, outermost first
    static constexpr size_t kMaxPrefabNesting = 16;
    GameObject* m_templateRoot = nullptr;
};

} // namespace

SceneLoader::SceneLoader(std::filesystem::path assetsDir) : m_assets(std::move(assetsDir)) {}

bool SceneLoader::LoadScene(Engine& engine, const std::string& nameOrPath, std::string& error) {
    // A plain name such as "harbor" becomes scenes/harbor.json under the assets folder. Anything
    // ending in .json is used as the path it is.
    std::filesystem::path file = nameOrPath;
    if (file.extension() != ".json") file = m_assets / "scenes" / (nameOrPath + ".json");
    // Set before the file is read, so the scene has this name during the load and also after a
    // failed one.
    engine.activeScene().name = file.stem().string();
    engine.BeginBatch();
    bool ok = true;
    Builder builder(engine, m_assets);
    try {
        builder.BuildFile(file, nullptr, nullptr);
        builder.ResolvePending();
    } catch (const LoadError& e) {
        error = e.what();
        builder.DiscardCreated();
        ok = false;
    } catch (const std::exception& e) {
        // Whatever a check above missed still ends as a load error, never as a crash.
        error = file.filename().string() + ": " + e.what();
        builder.DiscardCreated();
        ok = false;
    }
    // Both handlers fall through to here, so the batch is closed after a failure too. The discard
    // has to come before it, because closing the batch is what lets the Awake calls run.
    engine.EndBatch();
    return ok;
}

GameObject* SceneLoader::InstantiatePrefab(Engine& engine, const std::string& name, Transform* parent,
                                           std::string& error) {
    std::filesystem::path file = m_assets / "prefabs" / (name + ".json");
    std::vector<GameObject*> roots;
    engine.BeginBatch();
    Builder builder(engine, m_assets);
    try {
        // Goes through BuildFile to collect the roots, so a prefab file may use either layout;
        // with an "objects" array every root is built but just the first is returned.
        builder.BuildFile(file, parent, &roots);
        builder.ResolvePending();
    } catch (const LoadError& e) {
        error = e.what();
        builder.DiscardCreated();
        // The pointers refer to objects that were just discarded; emptying the list makes the
        // result null.
        roots.clear();
    } catch (const std::exception& e) {
        error = file.filename().string() + ": " + e.what();
        builder.DiscardCreated();
        roots.clear();
    }
    engine.EndBatch();
    return roots.empty() ? nullptr : roots.front();
}

bool SceneLoader::ReadBuildTable(std::vector<std::string>& scenes, std::string& error) const {
    std::filesystem::path file = m_assets / "scenes" / "build.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the build table";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions off, a syntax error yields a discarded value, which the next check reports
    // like any other wrong shape.
    json j = json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = "build.json: expected {\"scenes\": [\"name\", ...]}";
        return false;
    }
    // Cleared after the table's shape is accepted, so earlier failures leave the caller's list
    // alone. An entry that is no string leaves it partly filled, with a false result.
    scenes.clear();
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            error = "build.json: scene names must be strings";
            return false;
        }
        scenes.push_back(s.get<std::string>());
    }
    return true;
}

bool SceneLoader::LoadBuildIndex(Engine& engine, int buildIndex, std::string& error) {
    std::vector<std::string> scenes;
    if (!ReadBuildTable(scenes, error)) return false;
    // With three scenes, indexes 0 to 2 pass. The lower bound also guards the cast to size_t
    // below, which would turn -1 into a huge index.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
        error = "build.json: no scene with build index " + std::to_string(buildIndex);
        return false;
    }
    // Set before loading so that the index is already in place while the scene is built.
    engine.activeScene().buildIndex = buildIndex;
    return LoadScene(engine, scenes[static_cast<size_t>(buildIndex)], error);
}

void SceneLoader::Install(Engine& engine) {
    // The callback captures this loader, so the loader must outlive the engine's use of it. The
    // Scene argument is not used, since LoadScene works on the engine's active scene.
    engine.sceneLoader = [this](Engine& e, int index, Scene&) {
        std::string error;
        // The app reports it once and stops.
        if (!LoadBuildIndex(e, index, error)) m_lastError = error;
    };
}

} // namespace shoreline
