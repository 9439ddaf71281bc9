// The table of 41 functions each addon receives, and the slots that belong
// to no other source of the host.
#include <cstring>

#include "addons/host.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/process.h"

namespace addons {

namespace {
// One callback is kept per addon: a second call replaces the first, and a null fn is stored as it
// comes. The record is found from ctx through caller(), and without one nothing is stored.
int setTick(void* ctx, LumicadeTickFn fn, void* user) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  a->tick = fn;
  a->tickUser = user;
  return kOk;
}

int unregisterAddon(void* ctx) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  // The record is read again for the log line after this, so the state change has to leave it in
  // place.
  setState(*a, kGone);
  util::log("addon %s: unregistered", a->info.id);
  return kOk;
}

}  // namespace

void fillApiTable(Addon& a) {
  AddonApi& t = a.api;
  // Has to come before the assignments: a member given no value below then reads as zero or null.
  memset(&t, 0, sizeof t);
  t.size = sizeof t;
  t.api_major = LUMICADE_ADDON_API_MAJOR;
  t.api_minor = LUMICADE_ADDON_API_MINOR;
  t.start_reason = kFirstStart;
  t.menu_major = 0;
  t.menu_minor = 13;
  t.menu_patch = 1;
  t.game_build = hookapi::getGameVersion();
  t.menu_version = app::kVersion;
  // The slots get this address back as ctx, and caller() looks the record up by it. The table lies
  // inside that same record, so a filled Addon must not be copied or moved; records() holds
  // unique_ptrs, which keeps the address fixed while the list grows.
  t.ctx = &a;
  t.set_tick = setTick;
  t.unregister_addon = unregisterAddon;
  t.queue_job = queueJob;
  t.add_page = addPage;
  t.set_page_visible = setPageVisible;
  t.add_action = addAction;
  t.add_toggle = addToggle;
  t.add_int = addInt;
  t.add_float = addFloat;
  t.add_list = addList;
  t.add_submenu = addSubmenu;
  t.add_info = addInfo;
  t.set_label = setLabel;
  t.set_availability = setAvailability;
  t.set_toggle = setToggle;
  t.set_int = setInt;
  t.set_float = setFloat;
  t.set_list_index = setListIndex;
  t.remove_item = removeItem;
  t.notify_user = notifyUser;
  t.write_log = writeLog;
  t.subscribe_event = subscribeEvent;
  t.unsubscribe_event = unsubscribeEvent;
  t.clear_page = clearPage;
  t.set_item_visible = setItemVisible;
  t.set_help = setHelp;
  t.get_data_folder = getDataFolder;
  t.get_ui_state = getUiState;
  t.add_data_entry = addDataEntry;
  t.add_location = addLocation;
  t.add_text = addText;
  t.add_input = addInput;
  t.set_input_text = setInputText;
  t.keep_value = keepValue;
  t.spawn_vehicle = spawnVehicle;
  t.spawn_ped = spawnPed;
  t.spawn_object = spawnObject;
  t.delete_entity = deleteEntity;
  t.model_hash = modelHash;
  t.model_kind = modelKindSlot;
  t.get_player_position = playerPosition;
}

}  // namespace addons
