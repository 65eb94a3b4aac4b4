// Scene files: JSON in scenes/, one scene each.
//
//   { "name": "Main Menu",
//     "objects": [ { "name": "Canvas", "tag": "Untagged", "active": true,
//                    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "Slider", "fields": { "value": 0.5 } } ],
//                    "children": [ ... ] } ] }
//
// A field that refers to an object or a component is written {"ref": "Canvas/Loading"} (a
// path of names from the scene root; the component is found by the field's type). A button
// action is {"target": "Canvas/Menu", "component": "CashText", "operation": "ShowExit",
// "arg": 1}. Loading checks everything before anything becomes live: unknown types, fields,
// operations and paths are errors naming the file, the object and the field.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace mudlark::platform {

class Registry;

struct BuiltScene {
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
};

struct SceneLoadResult {
    std::unique_ptr<BuiltScene> scene;  // null on error
    std::vector<std::string> errors;    // "scene: [file] /Obj/Path: field 'x': reason"
};

// Builds a scene from JSON text; `fileLabel` names it in errors. Components are constructed and
// their fields set, but no hook runs.
SceneLoadResult buildScene(const std::string& jsonText, const std::string& fileLabel,
                           const Registry& registry);
SceneLoadResult buildSceneFile(const std::string& path, const Registry& registry);

// The scene files of a folder, by scene name.
class SceneCatalog {
public:
    // Reads the "name" of every *.json in `folder`. Files that cannot be read are reported by
    // scanErrors() and left out.
    explicit SceneCatalog(std::string folder);
    // A catalog of scenes held in memory (tests): name -> JSON text.
    static std::unique_ptr<SceneCatalog> fromTexts(std::map<std::string, std::string> texts);

    bool has(const std::string& name) const;
    std::vector<std::string> names() const;
    SceneLoadResult build(const std::string& name, const Registry& registry) const;
    const std::vector<std::string>& scanErrors() const { return scanErrors_; }
    const std::string& folder() const { return folder_; }

    // The scenes folder of this checkout or install.
    static std::string defaultFolder();

private:
    SceneCatalog() = default;
    std::string folder_;
    std::map<std::string, std::string> files_;  // name -> path
    std::map<std::string, std::string> texts_;  // name -> JSON (in-memory catalogs)
    std::vector<std::string> scanErrors_;
};

}  // namespace mudlark::platform
