/*
 * Compares the scene names that a built scene's buttons would load with those in the catalog,
 * without running any action. unknownSceneNames starts walk at each root; walk goes down through
 * the children and hands the bindings of each object to check, which appends to one shared list of
 * messages.
 */
#include "app/SceneNameCheck.h"

#include <array>
#include <string_view>

#include "gameplay/HoldButtonActions.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace mudlark {

namespace {

// The operations whose one argument is a scene name.
constexpr std::array<std::string_view, 3> LoadsByName = {"LoadExampleLevel", "LoadLevel",
                                                         "LoadAsynchronously"};

void check(const std::vector<platform::ActionBinding>& bindings, const std::string& where,
           const platform::SceneCatalog& catalog, std::vector<std::string>& errors) {
    for (const auto& b : bindings) {
        bool byName = false;
        for (std::string_view op : LoadsByName)
            byName = byName || op == b.operation;
        // The string test has to come before asString; a binding whose argument is of another type
        // is passed over.
        if (!byName || !b.argument.isString() || catalog.has(b.argument.asString()))
            continue;
        errors.push_back(where + ": " + b.operation + " names the scene '" + b.argument.asString() +
                         "', which no scene file carries");
    }
}

// Visits an object before its children, whether or not it is active.
void walk(const platform::GameObject& object, const std::string& label,
          const platform::SceneCatalog& catalog, std::vector<std::string>& errors) {
    const std::string where = "scene: [" + label + "] " + object.path();
    for (auto* button : object.getComponents<platform::Button>())
        check(button->onClick, where, catalog, errors);
    // Hold buttons carry two separate lists, and either can hold a load.
    for (auto* actions : object.getComponents<HoldButtonActions>()) {
        check(actions->onPress, where, catalog, errors);
        check(actions->onRelease, where, catalog, errors);
    }
    for (const auto& child : object.children())
        walk(*child, label, catalog, errors);
}

}  // namespace

std::vector<std::string> unknownSceneNames(const platform::BuiltScene& scene,
                                           const std::string& label,
                                           const platform::SceneCatalog& catalog) {
    std::vector<std::string> errors;
    for (const auto& root : scene.roots)
        walk(*root, label, catalog, errors);
    return errors;
}

}  // namespace mudlark
