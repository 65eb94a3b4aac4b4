/*
 * Turns scene JSON into a tree of objects and components, and keeps a catalog that finds scenes by
 * name. The catalog only learns names when it is constructed; build then passes the text or file
 * to buildScene, where a SceneBuilder first creates the objects and then writes the component
 * fields through FieldWriter. The builder is also the resolver those fields use to turn paths into
 * objects, which is why the tree must be complete first. Problems are collected as error lines,
 * and a result carries a scene only when there were none.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/core/Text.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneName.h"

namespace mudlark::platform {

namespace {

// Scene files are the game's own, but a damaged or hostile one must still cost bounded
// memory and stack: the reader's default limits hold (nesting at MaxJsonDepth).
JsonParseResult parseSceneText(const std::string& text) {
    return JsonValue::parse(text);
}

// A file's worth of errors stays readable: one error line is cut at this many bytes.
constexpr size_t MaxErrorLine = 600;

// Converts recursively, so lists may hold references or actions. Integers are tested before
// general numbers so that they stay integers, and JSON null ends up as the empty Value on the last
// line.
Value toValue(const JsonValue& j) {
    if (j.isBool())
        return Value(*j.asBool());
    if (j.isInteger())
        return Value(*j.asInt());
    if (j.isNumber())
        return Value(*j.asNumber());
    if (j.isString())
        return Value(*j.asString());
    if (j.isArray()) {
        Value::List l;
        l.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            l.push_back(toValue(j.at(i)));
        return Value(std::move(l));
    }
    if (j.isObject()) {
        // A "ref" with a text wins over the other forms: {"ref": "/Yard/Gate"} becomes a PathRef,
        // which stays a path until a field's set() resolves it.
        if (j["ref"].isString())
            return Value(PathRef{*j["ref"].asString()});
        if (j.has("operation")) {
            // A button action: [target, component type, operation, argument].
            Value::List l;
            // The list has four entries whatever the file leaves out, so each part keeps its
            // position: a missing target, operation or argument is an empty Value, a missing
            // component an empty text.
            l.push_back(j["target"].isString() ? Value(PathRef{*j["target"].asString()}) : Value());
            l.push_back(j["component"].asString().value_or(std::string()));
            l.push_back(j["operation"].isString() ? Value(*j["operation"].asString()) : Value());
            l.push_back(j.has("arg") ? toValue(j["arg"]) : Value());
            return Value(std::move(l));
        }
        return Value("<object>");
    }
    return {};
}

// A file's field values written into one component in one visit of its fields. A field is
// written by the first of the component's fields of its name; a class-wide one is not written
// at all, since it belongs to no scene (the load fails with an error instead).
class FieldWriter : public Visitor {
public:
    // One entry of the file and what became of it during the visit. `target` and `sequence` are
    // there for applyFields, which uses them to notice two names that write the same member.
    struct Field {
        std::string_view name;
        JsonValue value;
        bool found = false;
        FieldKind kind = FieldKind::Public;
        bool written = false;
        std::string error;
        const void* target = nullptr;  // the member written
        int sequence = -1;             // when, in the visit's order
    };

    // Keeps a reference to the caller's list and reports through it, so the list must outlive the
    // visit and is read afterwards.
    FieldWriter(std::vector<Field>& fields, RefResolver* resolver)
        : fields_(fields), resolver_(resolver) {}

protected:
    // Called for a member the component visits; it looks for the file entry of that name. An entry
    // that no member claims keeps found == false, which applyFields reports as an unknown field.
    void onField(const char* name, FieldAccess& access, FieldKind kind) override {
        for (Field& f : fields_) {
            if (f.found || f.name != name)
                continue;
            f.found = true;
            f.kind = kind;
            if (kind == FieldKind::ClassWide)
                return;
            f.target = access.target();
            f.sequence = written_++;
            // Lists of floats skip the detour through a Value per element. When the quick read
            // refuses the data, set() gets the same value and supplies the error text.
            std::vector<float>* floats = access.floatList();
            if (floats && readFloats(f.value, *floats))
                f.written = true;
            else
                f.written = access.set(toValue(f.value), resolver_, f.error);
            return;
        }
    }

private:
    // Writes a list of numbers straight into a float list, as set() would write it; false, with
    // the list untouched, when `j` is anything else (set() then says what is wrong).
    static bool readFloats(const JsonValue& j, std::vector<float>& out) {
        if (!j.isArray())
            return false;
        // Read into a separate vector first, so a bad element halfway through leaves the
        // component's list as it was.
        std::vector<float> read(j.size());
        for (size_t i = 0; i < read.size(); ++i) {
            const std::optional<double> x = j.at(i).asNumber();
            if (!x)
                return false;
            read[i] = float(*x);
        }
        out = std::move(read);
        return true;
    }

    std::vector<Field>& fields_;
    RefResolver* resolver_;
    int written_ = 0;
};

}  // namespace

// Builds a scene in two passes: the object tree with its components, then the fields (which
// may refer to any object of the tree). Nothing runs until the engine installs the result.
class SceneBuilder : public RefResolver {
public:
    // The registry is held by reference and must outlive the builder; the label is copied and only
    // appears in error lines.
    SceneBuilder(const std::string& label, const Registry& registry)
        : label_(label), registry_(registry) {}

    // Stops early only when the text is not a JSON object. After that it carries on past errors,
    // so one load reports as many of them as it can, and the partly built scene is dropped at the
    // end if there were any.
    SceneLoadResult build(const std::string& text) {
        SceneLoadResult result;
        const JsonParseResult parsed = parseSceneText(text);
        if (!parsed.value) {
            error("", "not JSON: " + parsed.error);
            result.errors = std::move(errors_);
            return result;
        }
        const JsonValue& doc = *parsed.value;
        if (!doc.isObject()) {
            error("", "the file is not a JSON object");
            result.errors = std::move(errors_);
            return result;
        }
        auto scene = std::make_unique<BuiltScene>();
        if (doc["name"].asString().value_or("").empty())
            error("", "the scene needs a \"name\"");
        else
            scene->name = *doc["name"].asString();
        // Must be set before any field is applied, since resolveObject searches through it. It
        // points into the heap-allocated scene, so moving the owning pointer into the result does
        // not disturb it.
        roots_ = &scene->roots;
        if (doc.has("objects")) {
            const JsonValue objects = doc["objects"];
            if (!objects.isArray())
                error("", "\"objects\" must be a list");
            else
                for (size_t i = 0; i < objects.size(); ++i)
                    buildObject(objects.at(i), nullptr, "");
        }
        // Runs after the last object is built, so a field on the first object can refer to the
        // last one.
        for (const PendingFields& pending : fields_)
            applyFields(pending);
        if (!errors_.empty()) {
            result.errors = std::move(errors_);
            return result;
        }
        result.scene = std::move(scene);
        return result;
    }

    // Leading slashes are optional. "/Yard/Gate/Bar" splits into the root name "Yard" and the rest
    // "Gate/Bar", which findChild looks up below that root. Where several roots share a name, the
    // search moves on to the next one if the first has no such child.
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
                if (rest.empty())
                    return r.get();
                if (GameObject* found = r->findChild(rest))
                    return found;
            }
        e = "no object at path '" + path + "'";
        return nullptr;
    }

    // Takes the first component, in the object's order, that `matches` accepts. When the object
    // itself is missing, the message from resolveObject is passed on unchanged.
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
    // A component's "fields", written once the whole tree exists.
    struct PendingFields {
        // Not owned: the component belongs to its object's list, and the scene tree keeps it alive
        // until the fields are applied.
        Component* component;
        size_t path;  // in paths_
        std::string typeName;
        JsonValue fields;
    };

    void error(const std::string& objectPath, const std::string& text) {
        errors_.push_back(cappedText(
            "scene: [" + label_ + "] " + (objectPath.empty() ? "" : objectPath + ": ") + text,
            MaxErrorLine));
    }

    // One bad element rejects the whole vector in favour of the fallback. `ok` is only ever
    // cleared here, so the caller has to set it to true before each use.
    static Vec3 readVec3(const JsonValue& j, Vec3 fallback, bool& ok) {
        if (!j.isArray() || j.size() != 3) {
            ok = false;
            return fallback;
        }
        float xyz[3];
        for (size_t i = 0; i < 3; ++i) {
            const std::optional<double> x = j.at(i).asNumber();
            // A float holds no more; past it the transform would be infinite.
            if (!x || std::fabs(*x) > double(std::numeric_limits<float>::max())) {
                // For example 1e39 is a fine double but lies beyond the largest float, about
                // 3.4e38, so it counts as an error.
                ok = false;
                return fallback;
            }
            xyz[i] = float(*x);
        }
        return {xyz[0], xyz[1], xyz[2]};
    }

    // Creates the object, then its components, then its children, passing down a path such as
    // "/Yard/Gate" for error lines. Apart from a value that is not a JSON object, errors do not
    // end the work here, so the children are still checked.
    void buildObject(const JsonValue& j, GameObject* parent, const std::string& parentPath) {
        if (!j.isObject()) {
            error(parentPath, "an object must be a JSON object");
            return;
        }
        std::string name = j["name"].asString().value_or("");
        std::string path = parentPath + "/" + name;
        // The object is created even without a name, which lets the rest of its properties be
        // checked in the same load.
        if (name.empty())
            error(path, "an object needs a \"name\"");
        GameObject* o;
        if (parent) {
            o = parent->createChild(name);
        } else {
            // Roots are held by pointer, so `o` and the parent pointers stay valid while the list
            // grows.
            roots_->push_back(std::make_unique<GameObject>(name));
            o = roots_->back().get();
        }
        static constexpr std::string_view known[] = {"name",     "tag",   "active",     "position",
                                                     "rotation", "scale", "components", "children"};
        // A misspelt key such as "postion" would otherwise be ignored silently and leave the
        // default in place.
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string_view key = j.keyAt(i);
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                error(path, "unknown object property '" + std::string(key) + "'");
        }
        if (j.has("tag")) {
            if (j["tag"].isString())
                o->setTag(*j["tag"].asString());
            else
                error(path, "\"tag\" must be a text");
        }
        if (j.has("active")) {
            if (j["active"].isBool())
                o->active_ = *j["active"].asBool();
            else
                error(path, "\"active\" must be true or false");
        }
        bool ok = true;
        if (j.has("position"))
            o->transform().setLocalPosition(readVec3(j["position"], {}, ok));
        if (!ok)
            error(path, "\"position\" must be [x, y, z]");
        ok = true;
        if (j.has("rotation"))
            o->transform().setLocalEulerAngles(readVec3(j["rotation"], {}, ok));
        if (!ok)
            error(path, "\"rotation\" must be [x, y, z] in degrees");
        ok = true;
        if (j.has("scale"))
            o->transform().setLocalScale(readVec3(j["scale"], Vec3::one(), ok));
        if (!ok)
            error(path, "\"scale\" must be [x, y, z]");

        if (j.has("components")) {
            const JsonValue components = j["components"];
            if (!components.isArray()) {
                error(path, "\"components\" must be a list");
            } else {
                // Remembers the slot this object's path will take. Components are built before
                // children, so no other object can claim the slot in between.
                const size_t pathIndex = paths_.size();
                for (size_t i = 0; i < components.size(); ++i)
                    buildComponent(components.at(i), *o, path, pathIndex);
            }
        }
        if (j.has("children")) {
            const JsonValue children = j["children"];
            if (!children.isArray())
                error(path, "\"children\" must be a list");
            else
                for (size_t i = 0; i < children.size(); ++i)
                    buildObject(children.at(i), o, path);
        }
    }

    // `pathIndex` is where `path` goes in paths_ once a component of the object has fields.
    void buildComponent(const JsonValue& cj, GameObject& o, const std::string& path,
                        size_t pathIndex) {
        if (!cj["type"].isString()) {
            error(path, "a component needs a \"type\"");
            return;
        }
        std::string type = *cj["type"].asString();
        // Creation comes before the other checks because without a known type there is nothing to
        // attach; the remaining errors leave the component in place and the checks go on.
        auto c = registry_.create(type);
        if (!c) {
            error(path, "unknown component type '" + type + "'");
            return;
        }
        for (size_t i = 0; i < cj.size(); ++i) {
            const std::string_view key = cj.keyAt(i);
            if (key != "type" && key != "fields" && key != "enabled")
                error(path, type + ": unknown component property '" + std::string(key) + "'");
        }
        if (cj.has("enabled")) {
            if (cj["enabled"].isBool())
                c->enabled_ = *cj["enabled"].asBool();
            else
                error(path, type + ": \"enabled\" must be true or false");
        }
        // The component is linked to its object before its fields are visited in the second pass.
        // The raw pointer is taken first because the move into the list empties `c`.
        c->object_ = &o;
        Component* raw = c.get();
        o.components_.push_back(std::move(c));
        if (cj.has("fields")) {
            const JsonValue fields = cj["fields"];
            if (!fields.isObject()) {
                error(path, type + ": \"fields\" must be an object");
                return;
            }
            if (fields.size() == 0)
                return;
            // Stores the path once per object. With 3 paths stored, pathIndex is 3: the first
            // component with fields pushes the path and makes the size 4, and the next one sees 3
            // != 4 and reuses the entry.
            if (pathIndex == paths_.size())
                paths_.push_back(path);
            fields_.push_back(PendingFields{raw, pathIndex, std::move(type), fields});
        }
    }

    // Writes one component's fields in a single visit, repairs the order where two names share a
    // member, and then reports errors in file order.
    void applyFields(const PendingFields& p) {
        std::vector<FieldWriter::Field> fields(p.fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            // Entry i is the file's i-th key. The comparison of positions below relies on this.
            fields[i].name = p.fields.keyAt(i);
            fields[i].value = p.fields.valueAt(i);
        }
        FieldWriter writer(fields, this);
        p.component->visit(writer);
        // One member under two names (Image's "fill" and "fillAmount") is written in the visit's
        // order; as when each field is written in file order, the file's last one holds.
        const auto sameMember = [&](size_t i, size_t j) {
            // Only successful writes count, and a null target never matches, so fields that give
            // no member address are not taken for the same member.
            return fields[i].written && fields[j].written && fields[i].target &&
                   fields[i].target == fields[j].target;
        };
        // Suppose the visit offers "fill" before "fillAmount" and the file has fillAmount 0.2,
        // then fill 0.7. The visit leaves 0.2 in the member. Entry 1, "fill", is the last of its
        // member in the file but was written earlier (sequence 0 against 1), so it is written
        // again and 0.7 holds.
        for (size_t last = 0; last < fields.size(); ++last) {
            bool lastOfItsMember = true, overwritten = false;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i == last || !sameMember(i, last))
                    continue;
                lastOfItsMember &= i < last;
                overwritten |= fields[i].sequence > fields[last].sequence;
            }
            if (lastOfItsMember && overwritten) {
                // The second visit carries just this one entry, so the other members keep their
                // values. Its outcome is not looked at, because the same value was already
                // accepted once.
                std::vector<FieldWriter::Field> again(1);
                again[0].name = fields[last].name;
                again[0].value = fields[last].value;
                FieldWriter rewrite(again, this);
                p.component->visit(rewrite);
            }
        }
        const std::string& objectPath = paths_[p.path];
        for (const FieldWriter::Field& f : fields) {
            const std::string name(f.name);
            // The order of the tests matters: an unknown or class-wide field is also unwritten,
            // but has no text in `error`, so it must be recognised before the general case.
            if (!f.found)
                error(objectPath, p.typeName + ": unknown field '" + name + "'");
            else if (f.kind == FieldKind::ClassWide)
                // Class-wide fields belong to no scene; writing one from a file is a mistake.
                error(objectPath, p.typeName + ": field '" + name +
                                      "' is class-wide and cannot be set in a scene");
            else if (!f.written)
                error(objectPath, p.typeName + ": field '" + name + "': " + f.error);
        }
    }

    std::string label_;
    const Registry& registry_;
    std::vector<std::unique_ptr<GameObject>>* roots_ = nullptr;
    std::vector<PendingFields> fields_;
    std::vector<std::string> paths_;  // of objects whose components have fields
    std::vector<std::string> errors_;
};

SceneLoadResult buildScene(const std::string& jsonText, const std::string& fileLabel,
                           const Registry& registry) {
    // A builder serves one build, since its errors, paths and pending fields accumulate.
    SceneBuilder builder(fileLabel, registry);
    return builder.build(jsonText);
}

namespace {
// The largest scene the game makes is a few hundred kilobytes.
constexpr size_t MaxSceneBytes = size_t(64) << 20;

// A scene file names itself in its first bytes; the catalog reads no more of it than this unless
// the name is not there.
constexpr size_t NameScanBytes = 4096;

// Up to `bytes` bytes from the start of a file; empty when it cannot be read (the whole read then
// says why).
std::string readStart(const std::string& path, size_t bytes) {
    std::string text(bytes, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), std::streamsize(bytes));
    // A file shorter than `bytes` sets the stream's fail state, and gcount() then tells how much
    // arrived: a 300-byte file gives 300 bytes, one that did not open gives 0.
    text.resize(in ? bytes : size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

// `out` is replaced only on success; on failure `why` carries the reason for the caller's error
// line.
bool readFile(const std::string& path, std::string& out, std::string& why) {
    std::optional<std::string> text = readWholeFile(path, MaxSceneBytes, why);
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}
}  // namespace

SceneLoadResult buildSceneFile(const std::string& path, const Registry& registry) {
    std::string text;
    std::string why;
    if (!readFile(path, text, why)) {
        SceneLoadResult r;
        r.errors.push_back("scene: [" + path + "] " + why);
        return r;
    }
    return buildScene(text, path, registry);
}

// Lists the folder's .json files and maps each scene name to its path. A file that fails adds a
// line to scanErrors_ and is skipped, so the others remain usable.
SceneCatalog::SceneCatalog(std::string folder) : folder_(std::move(folder)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // When the folder cannot be opened, the iterator starts at its end and the loop does nothing;
    // `ec` is reported afterwards.
    for (auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (ec)
        scanErrors_.push_back("scene: [" + folder_ +
                              "] cannot list the scenes folder: " + ec.message());
    // Directory order is unspecified. Sorting makes the outcome repeatable, above all which of two
    // files with the same scene name is kept.
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        // The name alone is read here, from the file's start when it is there (scanning a
        // start finds the name the whole file would give, or none); the whole file is parsed
        // when the scene loads.
        std::error_code sizeError;
        const uintmax_t size = fs::file_size(p, sizeError);
        std::optional<std::string> scanned;
        // A file over the limit, or one whose size is unknown, skips the quick scan and goes to
        // readFile, which is given the same limit.
        if (!sizeError && size <= MaxSceneBytes)
            scanned = scanSceneName(readStart(p.string(), NameScanBytes));
        std::string text;
        std::string why;
        // Second attempt, with the whole text, when the first 4096 bytes did not yield the name.
        // `text` stays empty if they did, and the steps below are then skipped.
        if (!scanned && !readFile(p.string(), text, why)) {
            scanErrors_.push_back("scene: [" + p.string() + "] " + why);
            continue;
        }
        if (!scanned)
            scanned = scanSceneName(text);
        if (!scanned) {
            // Last resort: a full parse, which either finds the name or tells broken JSON apart
            // from JSON that has no scene name.
            const JsonParseResult parsed = parseSceneText(text);
            if (!parsed.value) {
                scanErrors_.push_back("scene: [" + p.string() + "] not JSON: " + parsed.error);
                continue;
            }
            scanned = (*parsed.value)["name"].asString();
            if (!scanned) {
                scanErrors_.push_back("scene: [" + p.string() +
                                      "] is not a scene file (no \"name\")");
                continue;
            }
        }
        std::string name = std::move(*scanned);
        // The first path in sorted order keeps the name; later ones are reported and left out.
        if (files_.count(name)) {
            scanErrors_.push_back("scene: [" + p.string() + "] repeats the scene name '" + name +
                                  "' of " + files_[name]);
            continue;
        }
        files_[name] = p.string();
    }
}

// Nothing is parsed until build. Scenes are looked up by the map's key, not by the "name" inside
// the text.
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

// Texts are tried before files. A file is read afresh on each call, so changes made to it after
// the catalog was set up take effect at the next build.
SceneLoadResult SceneCatalog::build(const std::string& name, const Registry& registry) const {
    if (auto it = texts_.find(name); it != texts_.end())
        return buildScene(it->second, name, registry);
    if (auto it = files_.find(name); it != files_.end())
        return buildSceneFile(it->second, registry);
    SceneLoadResult r;
    r.errors.push_back("scene: [" + name + "] no scene of that name in " +
                       (folder_.empty() ? std::string("the catalog") : folder_));
    return r;
}

// Searches upwards from the running program's folder, which it gets from Linux's /proc. For
// /opt/game/bin/app it tries bin/scenes, then bin/share/mudlark/scenes, then the same two under
// /opt/game and /opt, so the nearest folder wins. The root directory itself is not tried. If the
// link cannot be read or nothing matches, the source tree's folder is returned without checking
// that it exists.
std::string SceneCatalog::defaultFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_directory(dir / "scenes", ec))
                return (dir / "scenes").string();
            if (fs::is_directory(dir / "share/mudlark/scenes", ec))
                return (dir / "share/mudlark/scenes").string();
        }
    }
    return std::string(MUDLARK_SOURCE_DIR) + "/scenes";
}

}  // namespace mudlark::platform
