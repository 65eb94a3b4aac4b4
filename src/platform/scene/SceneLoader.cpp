/*
 * Turns scene JSON into a tree of game objects and finds scenes by name. SceneCatalog maps a name
 * to a file or to text held in memory, and its build() passes the text on to buildScene, which
 * makes a SceneBuilder for it. The builder creates objects and components while queueing their
 * field values, then assigns the queue, serving as the resolver for object paths in those values.
 * Problems in the scene are collected as labelled messages, and a single one is enough to withhold
 * the scene.
 */
#include "platform/scene/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {

namespace {

using nlohmann::json;

// Converts JSON to the engine's Value, recursing into lists. Objects have no direct counterpart:
// two forms are recognised by their keys, a reference and a button action.
Value toValue(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return {};
        case json::value_t::boolean:
            return Value(j.get<bool>());
        case json::value_t::number_integer:
            return Value(j.get<int64_t>());
        // The parser gives non-negative integers this type, so a plain 42 comes through here and
        // ends up as int64_t. Above INT64_MAX the cast would turn negative, so such a number
        // becomes a double and may lose its low digits.
        case json::value_t::number_unsigned: {
            auto u = j.get<uint64_t>();
            return u > uint64_t(INT64_MAX) ? Value(double(u)) : Value(int64_t(u));
        }
        case json::value_t::number_float:
            return Value(j.get<double>());
        case json::value_t::string:
            return Value(j.get<std::string>());
        case json::value_t::array: {
            Value::List l;
            for (auto& x : j)
                l.push_back(toValue(x));
            return Value(std::move(l));
        }
        case json::value_t::object: {
            // Tested first, so an object with both a text "ref" and an "operation" is a reference.
            // The path is resolved later, once the tree exists.
            if (j.contains("ref") && j["ref"].is_string())
                return Value(PathRef{j["ref"].get<std::string>()});
            if (j.contains("operation")) {
                // A button action: [target, component type, operation, argument].
                Value::List l;
                // A missing part still takes its slot, so the list has four items in fixed
                // positions. {"target": "/Menu", "operation": "Play"} becomes [reference to /Menu,
                // "", "Play", null].
                l.push_back(j.contains("target") && j["target"].is_string()
                                ? Value(PathRef{j["target"].get<std::string>()})
                                : Value());
                l.push_back(j.value("component", std::string()));
                l.push_back(j["operation"].is_string() ? Value(j["operation"].get<std::string>())
                                                       : Value());
                // The argument is converted recursively, so it can be a reference or a list
                // itself.
                l.push_back(j.contains("arg") ? toValue(j["arg"]) : Value());
                return Value(std::move(l));
            }
            // Any other object is reduced to this marker text; its members are not carried over.
            return Value("<object>");
        }
        default:
            return {};
    }
}

}  // namespace

// Builds a scene in two passes: the object tree with its components, then the fields (which
// may refer to any object of the tree). Nothing runs until the engine installs the result.
class SceneBuilder : public RefResolver {
public:
    SceneBuilder(const std::string& label, const Registry& registry)
        : label_(label), registry_(registry) {}

    SceneLoadResult build(const std::string& text) {
        SceneLoadResult result;
        // The last argument turns parse exceptions off: malformed text yields a discarded value,
        // which the next line tests.
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            // With no object at the top there is nothing to walk, so this error ends the build at
            // once; later ones are collected while the build goes on.
            error("", "the file is not a JSON object");
            result.errors = std::move(errors_);
            return result;
        }
        auto scene = std::make_unique<BuiltScene>();
        if (!doc.contains("name") || !doc["name"].is_string() ||
            doc["name"].get<std::string>().empty())
            error("", "the scene needs a \"name\"");
        else
            scene->name = doc["name"].get<std::string>();
        // buildObject appends roots through this pointer and resolveObject searches them, so it
        // must be set before either runs.
        roots_ = &scene->roots;
        if (doc.contains("objects")) {
            if (!doc["objects"].is_array())
                error("", "\"objects\" must be a list");
            else
                for (auto& o : doc["objects"])
                    buildObject(o, nullptr, "");
        }
        // Also runs when the first pass found errors, so that one load reports the mistakes of
        // both passes.
        for (auto& pending : fields_)
            applyField(pending);
        // All or nothing: after any error the partly built tree is destroyed on return and the
        // messages are handed over instead.
        if (!errors_.empty()) {
            result.errors = std::move(errors_);
            return result;
        }
        result.scene = std::move(scene);
        return result;
    }

    // Finds an object by its path from the roots; leading slashes are optional. "/Car/Wheel/Hub"
    // splits into the root name "Car" and the rest "Wheel/Hub", which findChild looks up below
    // that root.
    GameObject* resolveObject(const std::string& path, std::string& e) override {
        std::string_view p = path;
        while (!p.empty() && p.front() == '/')
            p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (auto& r : *roots_)
            if (r->name() == first) {
                // No rest means that the root itself is wanted, as for "/Car" or "/Car/".
                if (rest.empty())
                    return r.get();
                // A miss does not end the search: roots may share a name, and a later one may hold
                // the child.
                if (GameObject* found = r->findChild(rest))
                    return found;
            }
        e = "no object at path '" + path + "'";
        return nullptr;
    }

    // Returns the first component on the object that the callback accepts, in the order they were
    // added. When the object itself is missing, the message from resolveObject is kept.
    Component* resolveComponent(const std::string& path, bool (*matches)(Component*),
                                const char* typeName, std::string& e) override {
        GameObject* o = resolveObject(path, e);
        if (!o)
            return nullptr;
        for (auto& c : o->components())
            if (matches(c.get()))
                return c.get();
        (void)typeName;
        e = "object '" + path + "' has no component of the field's type";
        return nullptr;
    }

    Component* componentByTypeName(GameObject* object, const std::string& typeName) override {
        return object->componentByTypeName(typeName);
    }

private:
    // A field value waiting for the second pass. The component is owned by its object in the tree;
    // the path and type name serve the error messages.
    struct PendingField {
        Component* component;
        std::string objectPath;
        std::string typeName;
        std::string field;
        json value;
    };

    // Records a problem without stopping the build. With the label "menu" and the path "/Car" the
    // message starts: scene: [menu] /Car: and an empty path leaves that part out.
    void error(const std::string& objectPath, const std::string& text) {
        errors_.push_back("scene: [" + label_ + "] " +
                          (objectPath.empty() ? "" : objectPath + ": ") + text);
    }

    // Reads exactly three numbers, else returns the fallback. ok is cleared on failure but never
    // set to true, so the caller must set it before the call.
    static Vec3 readVec3(const json& j, Vec3 fallback, bool& ok) {
        if (!j.is_array() || j.size() != 3) {
            ok = false;
            return fallback;
        }
        for (auto& x : j)
            if (!x.is_number()) {
                ok = false;
                return fallback;
            }
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }

    // Creates one object, queues the fields of its components, then recurses into its children.
    // Mistakes in a property are recorded and the walk continues, since the scene is dropped at
    // the end anyway.
    void buildObject(const json& j, GameObject* parent, const std::string& parentPath) {
        if (!j.is_object()) {
            error(parentPath, "an object must be a JSON object");
            return;
        }
        std::string name =
            j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        // Roots are called with an empty parent path, so "Car" gives "/Car" and its child "Wheel"
        // gives "/Car/Wheel".
        std::string path = parentPath + "/" + name;
        if (name.empty())
            error(path, "an object needs a \"name\"");
        GameObject* o;
        if (parent) {
            o = parent->createChild(name);
        } else {
            // The list holds pointers, so o stays valid when later roots make the vector grow.
            roots_->push_back(std::make_unique<GameObject>(name));
            o = roots_->back().get();
        }
        static const char* known[] = {"name",     "tag",   "active",     "position",
                                      "rotation", "scale", "components", "children"};
        // Rejecting unknown keys turns a misspelling such as "postion" into an error instead of an
        // object left silently at its default place.
        for (auto& [key, v] : j.items()) {
            bool ok = false;
            for (const char* k : known)
                ok |= key == k;
            if (!ok)
                error(path, "unknown object property '" + key + "'");
            (void)v;
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                o->setTag(j["tag"].get<std::string>());
            else
                error(path, "\"tag\" must be a text");
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                o->active_ = j["active"].get<bool>();
            else
                error(path, "\"active\" must be true or false");
        }
        bool ok = true;
        if (j.contains("position"))
            o->transform().setLocalPosition(readVec3(j["position"], {}, ok));
        if (!ok)
            error(path, "\"position\" must be [x, y, z]");
        // Reset before each property, or a bad position would be reported again as a bad rotation
        // and a bad scale.
        ok = true;
        if (j.contains("rotation"))
            o->transform().setLocalEulerAngles(readVec3(j["rotation"], {}, ok));
        if (!ok)
            error(path, "\"rotation\" must be [x, y, z] in degrees");
        ok = true;
        // The fallback is one rather than zero here, so a malformed scale leaves the object at its
        // natural size.
        if (j.contains("scale"))
            o->transform().setLocalScale(readVec3(j["scale"], Vec3::one(), ok));
        if (!ok)
            error(path, "\"scale\" must be [x, y, z]");

        if (j.contains("components")) {
            if (!j["components"].is_array()) {
                error(path, "\"components\" must be a list");
            } else {
                for (auto& cj : j["components"])
                    buildComponent(cj, *o, path);
            }
        }
        if (j.contains("children")) {
            if (!j["children"].is_array())
                error(path, "\"children\" must be a list");
            else
                for (auto& ch : j["children"])
                    buildObject(ch, o, path);
        }
    }

    // Creates a component by its registered name and attaches it to the object. Without a usable
    // type it is skipped, along with its fields, and the build goes on with the next one.
    void buildComponent(const json& cj, GameObject& o, const std::string& path) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            error(path, "a component needs a \"type\"");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        auto c = registry_.create(type);
        if (!c) {
            error(path, "unknown component type '" + type + "'");
            return;
        }
        for (auto& [key, v] : cj.items()) {
            if (key != "type" && key != "fields" && key != "enabled")
                error(path, type + ": unknown component property '" + key + "'");
            (void)v;
        }
        if (cj.contains("enabled")) {
            if (cj["enabled"].is_boolean())
                c->enabled_ = cj["enabled"].get<bool>();
            else
                error(path, type + ": \"enabled\" must be true or false");
        }
        c->object_ = &o;
        // Taken before the move, which leaves c null. The component itself stays where it is on
        // the heap, so the pointer kept in the queue remains valid.
        Component* raw = c.get();
        o.components_.push_back(std::move(c));
        if (cj.contains("fields")) {
            if (!cj["fields"].is_object()) {
                error(path, type + ": \"fields\" must be an object");
                return;
            }
            // The values are queued rather than assigned because a path may name an object that is
            // not built yet. nlohmann::json iterates keys in sorted order, so fields are applied
            // in that order, not as written in the file.
            for (auto& [key, v] : cj["fields"].items())
                fields_.push_back(PendingField{raw, path, type, key, v});
        }
    }

    // Assigns one queued value by letting the component visit a finder that looks for the field's
    // name. The finder then tells whether the field exists, whether it is class-wide and whether
    // the value was accepted.
    void applyField(const PendingField& f) {
        Value v = toValue(f.value);
        FieldFinder finder(f.field);
        // The finder holds a pointer to v, so v must outlive the visit.
        finder.assign = &v;
        finder.resolver = this;
        f.component->visit(finder);
        if (!finder.found) {
            error(f.objectPath, f.typeName + ": unknown field '" + f.field + "'");
            return;
        }
        if (finder.kind == FieldKind::ClassWide) {
            // Class-wide fields belong to no scene; writing one from a file is a mistake.
            error(f.objectPath, f.typeName + ": field '" + f.field +
                                    "' is class-wide and cannot be set in a scene");
            return;
        }
        if (!finder.assignOk)
            error(f.objectPath, f.typeName + ": field '" + f.field + "': " + finder.error);
    }

    std::string label_;
    const Registry& registry_;
    std::vector<std::unique_ptr<GameObject>>* roots_ = nullptr;
    std::vector<PendingField> fields_;
    std::vector<std::string> errors_;
};

SceneLoadResult buildScene(const std::string& jsonText, const std::string& fileLabel,
                           const Registry& registry) {
    // A fresh builder for each text: build() does not clear fields_, so a second run would apply
    // the old queue again.
    SceneBuilder builder(fileLabel, registry);
    return builder.build(jsonText);
}

namespace {
bool readFile(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes as they are in the file, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
}  // namespace

// Uses the path as the label, so messages about the scene name the file to open.
SceneLoadResult buildSceneFile(const std::string& path, const Registry& registry) {
    std::string text;
    if (!readFile(path, text)) {
        SceneLoadResult r;
        r.errors.push_back("scene: [" + path + "] cannot be read");
        return r;
    }
    return buildScene(text, path, registry);
}

// Scans the folder for .json files and records which scene name belongs to which path. A bad file
// is noted in scanErrors_ and skipped, so it does not hide the others.
SceneCatalog::SceneCatalog(std::string folder) : folder_(std::move(folder)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (ec)
        scanErrors_.push_back("scene: [" + folder_ +
                              "] cannot list the scenes folder: " + ec.message());
    // Directory order is unspecified; sorting makes the outcome repeatable when names clash. If
    // a.json and b.json both hold "Menu", a.json keeps the name and b.json is reported.
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        std::string text;
        if (!readFile(p.string(), text)) {
            scanErrors_.push_back("scene: [" + p.string() + "] cannot be read");
            continue;
        }
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("name") ||
            !doc["name"].is_string()) {
            scanErrors_.push_back("scene: [" + p.string() + "] is not a scene file (no \"name\")");
            continue;
        }
        std::string name = doc["name"].get<std::string>();
        if (files_.count(name)) {
            scanErrors_.push_back("scene: [" + p.string() + "] repeats the scene name '" + name +
                                  "' of " + files_[name]);
            continue;
        }
        // The parsed document is dropped and just the path is kept; build() reads the file again,
        // so edits made after the scan take effect, apart from the name it is listed under.
        files_[name] = p.string();
    }
}

// Makes a catalog from scene texts in memory, keyed by scene name; these keys are what has() and
// build() look up, not the "name" inside the text.
std::unique_ptr<SceneCatalog> SceneCatalog::fromTexts(std::map<std::string, std::string> texts) {
    auto c = std::unique_ptr<SceneCatalog>(new SceneCatalog());
    c->texts_ = std::move(texts);
    return c;
}

bool SceneCatalog::has(const std::string& name) const {
    return files_.count(name) || texts_.count(name);
}

std::vector<std::string> SceneCatalog::names() const {
    std::vector<std::string> out;
    for (auto& [n, p] : files_)
        out.push_back(n);
    for (auto& [n, t] : texts_)
        out.push_back(n);
    return out;
}

SceneLoadResult SceneCatalog::build(const std::string& name, const Registry& registry) const {
    // Texts in memory come before files. Their label in messages is the scene name, as there is no
    // path to show.
    if (auto it = texts_.find(name); it != texts_.end())
        return buildScene(it->second, name, registry);
    if (auto it = files_.find(name); it != files_.end())
        return buildSceneFile(it->second, registry);
    SceneLoadResult r;
    r.errors.push_back("scene: [" + name + "] no scene of that name in " +
                       (folder_.empty() ? std::string("the catalog") : folder_));
    return r;
}

// Looks for the scenes folder next to the running program and then in each parent directory,
// stopping short of the root. For /opt/game/bin/app it tries bin/scenes, bin/share/mudlark/scenes,
// then the same two under /opt/game and /opt.
std::string SceneCatalog::defaultFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable, so the search does not depend on
    // the working directory. Where it cannot be read, the search is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            // The overload with ec returns false for a missing or unreadable directory instead of
            // throwing, so the climb continues.
            if (fs::is_directory(dir / "scenes", ec))
                return (dir / "scenes").string();
            if (fs::is_directory(dir / "share/mudlark/scenes", ec))
                return (dir / "share/mudlark/scenes").string();
        }
    }
    // The last resort is the source tree whose path was built into the program; its existence is
    // not checked here, so a missing folder shows up as a scan error in the catalog.
    return std::string(MUDLARK_SOURCE_DIR) + "/scenes";
}

}  // namespace mudlark::platform
