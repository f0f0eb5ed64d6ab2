#pragma once

#include "BuddyStageLink.h"
#include "platform/threads/Published.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tsh
{
class UserDefaults;

/** The mascot's play actions, as the settings bar and the games panel ask for them. */
enum class BuddyAction : std::int32_t
{
    toggleCatch = 1,
    tuneAndDance = 2,
    laugh = 3,
};

/**
    The mascot's settings: what the settings bar shows and changes, kept in the user-defaults
    store. Every assignment of a setting is written back at once; `settings` (the popover shown)
    is not kept. Settings flow one way: this model → `apply` → the mascot's host.
*/
class BuddyControl
{
public:
    static constexpr const char* enabledKey = "buddy.enabled";
    static constexpr const char* instrumentsKey = "buddy.instruments";
    static constexpr const char* singingKey = "buddy.singing";
    static constexpr const char* reduceMotionKey = "buddy.reduceMotion";
    static constexpr const char* closeUpKey = "buddy.closeUp";
    static constexpr const char* activityKey = "buddy.activity";
    static constexpr const char* volumeKey = "buddy.volume";
    static constexpr const char* sizeKey = "buddy.size";

    /** Registers the defaults, then reads every setting and writes it straight back. */
    explicit BuddyControl (UserDefaults&);

    BuddyControl (const BuddyControl&) = delete;
    BuddyControl& operator= (const BuddyControl&) = delete;

    Published<bool> settings{false};
    Published<bool> enabled{true};
    Published<bool> instruments{true};
    Published<bool> singing{true};
    Published<bool> reduced{false};
    Published<bool> closeUp{false};
    Published<int> activity{1}; // 0 Calm, 1 Playful, 2 Lively
    Published<int> volume{75};  // percent; 0 mutes
    Published<int> size{100};   // percent of the 36 × 48 figure

    /** Points the model at the host view the mascot layer shows now; it is dropped with the view. */
    void setStage (std::weak_ptr<const BuddyStageLink> host) { stage = std::move (host); }
    bool hasStage() const { return ! stage.expired(); }

    /**
        Hands every setting to the host, with reduced motion on when the user's setting or the
        desktop's is, then lets the host resize the mascot.
    */
    void apply (const BuddyStageLink&, bool systemMotion) const;

    /** Closes the popover and, when a host is shown, asks it to play: 1 Catch, 3 laugh, else a tune. */
    void play (std::int32_t action);
    void play (BuddyAction action) { play (static_cast<std::int32_t> (action)); }

    /** Calls the function after any published property was assigned. */
    [[nodiscard]] std::vector<Observation> observeChanges (std::function<void()>);

private:
    void writeBack();
    void readStoredSettings();
    int storedInteger (const char* key, int lowest, int highest) const;

    UserDefaults& store;
    std::weak_ptr<const BuddyStageLink> stage; // the view may go first; read now, never from a posted call
    std::vector<Observation> ownObservations;
};
} // namespace tsh
