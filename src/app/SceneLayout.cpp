/*
 * Gathers, for a built scene, the texts its labels can be given and the objects that take turns on
 * screen, then has the platform's layout check measure them on three screen shapes.
 * checkSceneLayouts builds each scene and calls layoutSubject, which walks its objects and lets
 * describe add what each known component type contributes. Typewriters wait until the walk is
 * over, and the menu's dialog group is put together last, because both need what other components
 * have added. A LayoutSubject holds raw pointers into the scene, so the scene must outlive it.
 */
#include "app/SceneLayout.h"

#include <algorithm>
#include <optional>

#include "gameplay/ControlHint.h"
#include "gameplay/GameOver.h"
#include "gameplay/HudCameraScript.h"
#include "menus/CarChange.h"
#include "menus/CashText.h"
#include "menus/GameSettingsManager.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MenuCommon.h"
#include "menus/ModeSelection.h"
#include "menus/Typing1.h"
#include "platform/scene/Registry.h"
#include "state/LoadingManager.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Text;
using platform::window::LayoutSubject;

namespace {

// The most cash a label is laid out for.
constexpr int MostCash = 9'999'999;

std::vector<std::string> cashValues() {
    return {menus::cashLabel(MostCash, menus::CashSuffixCapital),
            menus::cashLabel(MostCash, menus::CashSuffixSmall)};
}

// Every action bound to the bindable key whose name is longest.
platform::KeyBindings longestKeys() {
    // These start as default-constructed bindings and stay so if no key is bindable.
    platform::KeyBindings keys;
    // Only a strictly longer label replaces the current pick, so among equals the key with the
    // lowest number wins.
    std::optional<platform::Key> longest;
    for (int k = 0; k < int(platform::Key::Count); ++k) {
        const auto key = platform::Key(k);
        if (platform::KeyBindings::bindable(key) &&
            (!longest || platform::keyLabel(key).size() > platform::keyLabel(*longest).size()))
            longest = key;
    }
    if (longest)
        for (int a = 0; a < int(platform::Action::Count); ++a)
            keys.bind(platform::Action(a), *longest);
    return keys;
}

// A null label is ignored, which lets describe pass component references and lookups without
// testing them first.
void addValues(LayoutSubject& s, const Text* label, std::vector<std::string> values) {
    if (label)
        s.values.push_back({label, std::move(values)});
}

// The text set on the typewriter wins over a Text on its own object; with neither, the result is
// null.
const Text* typedLabel(const Typing1* typer) {
    if (!typer)
        return nullptr;
    if (const Text* t = typer->textComp.get())
        return t;
    return typer->gameObject().getComponent<Text>();
}

// Registers the label twice, as typed out and with its texts. The typed entry is also what the
// Typing1 branch of describe looks for.
void addTyped(LayoutSubject& s, const Typing1* typer, std::vector<std::string> values) {
    if (const Text* label = typedLabel(typer)) {
        s.typed.push_back(label);
        addValues(s, label, std::move(values));
    }
}

// The main menu's pointing hand shows with the privacy panel only, never with another dialog.
struct MenuDialogs {
    // Stays null in a scene without a MainMenu, and layoutSubject then drops the others too.
    GameObject* hand = nullptr;
    std::vector<GameObject*> others;
};

// The first matching cast decides, so a class derived from another one listed here must be tested
// before it. Components of other types add nothing.
void describe(LayoutSubject& s, platform::Component& c, MenuDialogs& dialogs) {
    if (auto* m = dynamic_cast<CashText*>(&c)) {
        addValues(s, m->EarningTxt.get(), cashValues());
        // Only stored here: the hand comes from a MainMenu, which may be visited before or after,
        // so layoutSubject joins the two after the walk.
        dialogs.others = {m->SettingDialoge.get(), m->WatchVideo.get(), m->ExitDialoge.get()};
    } else if (auto* m = dynamic_cast<MainMenu*>(&c)) {
        addValues(s, m->EarningText.get(), cashValues());
        dialogs.hand = m->HandImage.get();
    } else if (auto* m = dynamic_cast<ModeSelection*>(&c)) {
        addValues(s, m->EarningText.get(), cashValues());
        addTyped(s, m->MissionDescription.get(), m->ObjectivesOfMission);
    } else if (auto* m = dynamic_cast<LevelSelection*>(&c)) {
        addValues(s, m->LevelCashText.get(), cashValues());
        addTyped(s, m->MissionDescription.get(), m->ObjectivesOfMission);
        // A button that is unset, has no label child or has no Text on that child is passed over.
        for (auto& button : m->LevelBtns)
            if (GameObject* b = button.get())
                if (GameObject* label = b->child(LevelSelection::LabelChild))
                    addValues(s, label->getComponent<Text>(),
                              {LevelSelection::CompletedLabel, LevelSelection::NewLabel});
        platform::window::Alternatives pages;
        for (auto& page : m->chapters)
            pages.objects.push_back(page.get());
        pages.shownAt = {LevelSelection::PageOnScreenX, 0};
        s.alternatives.push_back(std::move(pages));
    } else if (auto* m = dynamic_cast<CarChange*>(&c)) {
        addValues(s, m->totalEarningTxt.get(), cashValues());
        // The owned label, then one entry per vehicle price: a price of 500 adds 500 followed by
        // PriceSuffix.
        std::vector<std::string> prices{CarChange::OwnedLabel};
        for (int price : m->Price)
            prices.push_back(std::to_string(price) + CarChange::PriceSuffix);
        addValues(s, m->PriceTxt.get(), std::move(prices));
        platform::window::Alternatives vehicles;
        for (auto& v : m->vehicleList)
            vehicles.objects.push_back(v.get());
        s.alternatives.push_back(std::move(vehicles));
        s.alternatives.push_back({{m->SelectBtn.get(), m->BuyBtn.get()}, std::nullopt});
    } else if (auto* m = dynamic_cast<GameSettingsManager*>(&c)) {
        addValues(s, m->gfxText.get(),
                  {std::begin(GameSettingsManager::GraphicsLabels),
                   std::end(GameSettingsManager::GraphicsLabels)});
    } else if (auto* m = dynamic_cast<HudCameraScript*>(&c)) {
        // The last sample, 3599 seconds, is 59 minutes 59 seconds, one second short of an hour.
        addValues(s, m->timeText.get(),
                  {HudCameraScript::timeDisplay(0), HudCameraScript::timeDisplay(59),
                   HudCameraScript::timeDisplay(3599)});
    } else if (auto* m = dynamic_cast<GameOver*>(&c)) {
        // These samples are written out here rather than built by GameOver, so a change to its
        // wording or digits has to be copied by hand.
        addValues(s, m->timeTxt.get(), {" 999 Sec"});
        addValues(s, m->earningTxt.get(), {"9999 XP"});
    } else if (auto* m = dynamic_cast<LoadingManager*>(&c)) {
        addValues(s, m->loadingText.get(),
                  {LoadingManager::percentText(0), LoadingManager::percentText(1)});
        // Eight scenes at two levels each give 16 captions, since captionFor takes both.
        std::vector<std::string> captions;
        for (const char* scene : {scenes::MainMenu, scenes::VehicleSelection, scenes::ModeSelection,
                                  scenes::LevelSelection, scenes::FreeMode, scenes::GameOver,
                                  scenes::CarrierMode, scenes::Splash})
            for (int level : {0, prefvalues::LastLevel})
                captions.push_back(LoadingManager::captionFor(scene, level));
        addValues(s, m->loadingCaption.get(), std::move(captions));
    } else if (auto* m = dynamic_cast<ControlHint*>(&c)) {
        // The hint is measured with the default keys, with the longest key name bound to the
        // actions, and in its touch wording.
        addValues(s, m->gameObject().getComponent<Text>(),
                  {ControlHint::withKeys(m->desktop, platform::KeyBindings()),
                   ControlHint::withKeys(m->desktop, longestKeys()), m->touch});
    } else if (auto* m = dynamic_cast<Typing1*>(&c)) {
        // A label already claimed by a screen keeps that screen's texts; only a typewriter left
        // over is described by its own message.
        if (std::find(s.typed.begin(), s.typed.end(), typedLabel(m)) == s.typed.end())
            addTyped(s, m, {m->message});
    }
}

}  // namespace

bool showsBanner(const std::string& name) {
    for (const char* s :
         {scenes::MainMenu, scenes::VehicleSelection, scenes::ModeSelection, scenes::LevelSelection,
          scenes::CarrierMode, scenes::Level8, scenes::FreeMode})
        if (name == s)
            return true;
    return false;
}

LayoutSubject layoutSubject(const platform::BuiltScene& scene) {
    LayoutSubject s;
    s.scene = scene.name;
    s.showsBanner = showsBanner(scene.name);
    std::vector<GameObject*> stack;
    for (auto& root : scene.roots) {
        s.roots.push_back(root.get());
        stack.push_back(root.get());
    }
    // Typewriters are described after their screens, which name the texts they type.
    std::vector<platform::Component*> typers;
    MenuDialogs dialogs;
    // An explicit stack replaces recursion. There is no test for active objects, so hidden panels
    // are described as well.
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components()) {
            if (dynamic_cast<Typing1*>(c.get()))
                typers.push_back(c.get());
            else
                describe(s, *c, dialogs);
        }
        for (auto& child : o->children())
            stack.push_back(child.get());
    }
    for (platform::Component* t : typers)
        describe(s, *t, dialogs);
    if (dialogs.hand) {
        dialogs.others.push_back(dialogs.hand);
        s.alternatives.push_back({std::move(dialogs.others), std::nullopt});
    }
    return s;
}

std::vector<std::string> checkSceneLayouts(const platform::SceneCatalog& catalog) {
    std::vector<std::string> out;
    platform::window::LayoutFonts fonts;
    std::string error;
    if (!fonts.load(error)) {
        out.push_back("layout: cannot measure texts: " + error + " (install fonts-dejavu-core)");
        return out;
    }
    // The reference 16:9 screen, a 4:3 tablet (a taller canvas) and a 20:9 phone (a wider one).
    struct Shape {
        // Empty for the reference screen, whose messages then carry the bare scene name.
        const char* name;
        int width, height;
    };
    const Shape shapes[] = {{"", 1920, 1080}, {"4:3", 1024, 768}, {"20:9", 2400, 1080}};
    for (const std::string& name : catalog.names()) {
        platform::SceneLoadResult built = catalog.build(name, platform::Registry::global());
        if (!built.scene)
            continue;
        for (const Shape& shape : shapes) {
            // Made anew for each shape, because the canvas and the scene name are changed below; a
            // reused one would end up named "at 4:3 at 20:9".
            LayoutSubject subject = layoutSubject(*built.scene);
            subject.canvas =
                platform::ScreenMapping::forScreen(shape.width, shape.height).canvasSize;
            if (*shape.name)
                subject.scene += std::string(" at ") + shape.name;
            for (const auto& f : platform::window::checkLayout(subject, fonts))
                out.push_back(f.message());
        }
    }
    return out;
}

}  // namespace mudlark
