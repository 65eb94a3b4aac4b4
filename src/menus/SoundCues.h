// The game's short interface sounds: a click for every button that is clicked (unless the
// button's own bindings play a sound source), and the cues other components ask for by clip
// name (a dialog's pop, a checkpoint's chime).
//
// It sits on a scene's sound-effects carrier beside an AudioSource, so it is silent exactly
// when that carrier is switched off; it also stays silent while "Sound" reads off (scenes
// without a carrier of their own). The newest enabled one is the class-wide `instance`.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class SoundCues : public platform::Component {
public:
    std::string clickClip = "click";

    static platform::Ref<SoundCues> instance;

    // Plays `clip` once through the live instance; nothing without one.
    static void play(platform::Engine& engine, const std::string& clip);

    void onEnable() override;
    void onDisable() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void cue(const std::string& clip);
    int clickObserver_ = 0;
};

}  // namespace mudlark
