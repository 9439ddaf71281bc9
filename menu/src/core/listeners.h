// What core tells the features and asks of them, without knowing them: a
// table of function pointers. The app fills it at start (app/wiring.cpp),
// the undo chain clears it; an empty entry is a feature not in the menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace game {

// A few slots of one kind; added in order, called in order.
template <typename Fn, size_t N = 4>
struct ListenerList {
  Fn slots[N] = {};
  // False when full or already there.
  bool add(Fn fn) {
    for (Fn& s : slots) {
      if (s == fn) return false;
      if (!s) return (s = fn), true;
    }
    return false;
  }
  template <typename... A>
  void tell(A&&... a) const {
    for (Fn s : slots)
      if (s) s(a...);
  }
  // For questions: true when any of them says true.
  template <typename... A>
  bool any(const A&... a) const {
    for (Fn s : slots)
      if (s && s(a...)) return true;
    return false;
  }
};

struct Listeners {
  // Told, in the order of a body change: before it (a restore point, named
  // after the change), the body the player leaves, the NPC about to be taken
  // over, the new body (borrowed: an NPC of the world), and an NPC given back
  // to the world (what the player's options did to it is undone).
  ListenerList<void (*)(const char* change)> beforeBodyChange;
  ListenerList<void (*)(const Entity& body)> leavingBody;
  ListenerList<void (*)(const Entity& ped)> takingOver;
  ListenerList<void (*)(const Entity& body, bool borrowed)> bodyChanged;
  ListenerList<void (*)(const Entity& ped)> givingBack;
  // Asked: a ped that is one of the player's own (guards: never aimed at,
  // never taken over); the player is an animal; the player is meant to be
  // hidden (a settling body is not shown); a camera of a feature holds the
  // view (a rebuild leaves it).
  ListenerList<bool (*)(const Entity& ped)> isOwnPed;
  // Asked: an entity a feature keeps out of play for its own use, hidden and
  // frozen (the Vehicle Gun's magazine): in no list of what is around.
  ListenerList<bool (*)(const Entity& entity)> isStowed;
  ListenerList<bool (*)()> playerIsAnimal;
  ListenerList<bool (*)()> playerHidden;
  ListenerList<bool (*)()> viewHeld;
  // Told by the game layer: it made a ped (kind 0; not the unannounced ones)
  // or a vehicle (1) of a model; the player's model changed.
  ListenerList<void (*)(int kind, uint64_t model, const Entity& entity)> entitySpawned;
  ListenerList<void (*)(uint64_t oldModel, uint64_t newModel)> modelChanged;
  // Told by the module scan: a module first seen in the menu's folder that
  // is no copy of the menu (module handle, full path); after each pass, the
  // handles of every module loaded.
  ListenerList<void (*)(void* module, const std::wstring& path)> moduleFound;
  ListenerList<void (*)(const std::vector<void*>& loaded)> modulesScanned;
  // Told by the teleport: the player landed there (in the water or not).
  ListenerList<void (*)(const Vector3& where, bool inWater)> teleported;
};

Listeners& listeners();
// At unload, and for tests.
void clearListeners();

// A table entry by name and whether anything fills it (the wiring's test).
struct SlotFill {
  const char* name;
  bool filled;
};
// Each list of listeners(): filled when it holds at least one listener.
std::vector<SlotFill> listenerFill();

}  // namespace game
