// The natives the Spooner calls, and their result forms.
#pragma once

#include <cstring>

#include "core/native.h"
#include "player/calls.h"

namespace spooner {
namespace nid {
// The hashes carry no type, so the caller picks the result form: call::yes for a yes or no,
// call::real for a float, call::vector for a rotation, call::word where the answer is dropped. A
// form that doesn't match the native would read the wrong kind of result.
constexpr uint64_t kSetMission = 0xF7D1A79123E63D77ull;        // SET_ENTITY_AS_MISSION_ENTITY
constexpr uint64_t kIsMission = 0xB24B442EEC7E6F09ull;         // IS_ENTITY_A_MISSION_ENTITY
constexpr uint64_t kCollisionDisabled = 0xF0BA562555D0522Cull;  // GET_ENTITY_COLLISION_DISABLED
constexpr uint64_t kIsVisible = 0x805BFB3500369134ull;         // IS_ENTITY_VISIBLE
// Grabbing freezes an entity whatever its record says, so drop() and letGo() write the record's
// own flag back through this native.
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;            // FREEZE_ENTITY_POSITION
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;    // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kSetCollision = 0xF6BAC47309907DF6ull;      // SET_ENTITY_COLLISION
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull;        // SET_ENTITY_VISIBLE
constexpr uint64_t kSetAlpha = 0xE2618458F20896D4ull;          // SET_ENTITY_ALPHA
constexpr uint64_t kResetAlpha = 0xB88626548BB4610Bull;        // RESET_ENTITY_ALPHA
constexpr uint64_t kIsVehicle = 0xA03313B33C26950Bull;         // IS_ENTITY_A_VEHICLE
constexpr uint64_t kIsPed = 0xD225B15A307E896Eull;             // IS_ENTITY_A_PED
constexpr uint64_t kIsObject = 0x5C8A0210F5D85AB9ull;          // IS_ENTITY_AN_OBJECT
constexpr uint64_t kIsAttached = 0x40A63F48119529C5ull;        // IS_ENTITY_ATTACHED
constexpr uint64_t kAttachedTo = 0x75A99B7EA928EC77ull;        // GET_ENTITY_ATTACHED_TO
constexpr uint64_t kIsAttachedTo = 0x6B68FAC1EAB5C3ADull;      // IS_ENTITY_ATTACHED_TO_ENTITY
constexpr uint64_t kOffsetGivenWorld = 0xD3651963B68394E5ull;  // GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
constexpr uint64_t kDetach = 0x4071352C9B321629ull;            // DETACH_ENTITY
constexpr uint64_t kAttach = 0x54F86920946442C7ull;            // ATTACH_ENTITY_TO_ENTITY
constexpr uint64_t kGravity = 0x5EF7C058F31248D7ull;           // SET_ENTITY_HAS_GRAVITY
// Works on an ordered pair: the solid tick calls it twice, with the two entities swapped.
constexpr uint64_t kNoCollisionEntity = 0x7DDC3C721FC840F9ull;  // SET_ENTITY_NO_COLLISION_ENTITY
constexpr uint64_t kVelocity = 0x91692E90E3664484ull;          // SET_ENTITY_VELOCITY
constexpr uint64_t kAngularVelocity = 0x6C024422F1CAC1EAull;   // SET_ENTITY_ANGULAR_VELOCITY
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;       // SET_BLOCKING_OF_NON_TEMPORARY_EVENTS
constexpr uint64_t kVehicleOnGround = 0xFE1F80AD8D9CCCDAull;   // SET_VEHICLE_ON_GROUND_PROPERLY
constexpr uint64_t kObjectOnGround = 0x11DF055CA757AF15ull;    // PLACE_OBJECT_ON_GROUND_PROPERLY
constexpr uint64_t kDisableBreaking = 0x9DF182A4A313E57Bull;   // SET_DISABLE_BREAKING
constexpr uint64_t kDisableFrag = 0xDE3E9304FE45C512ull;       // SET_DISABLE_FRAG_DAMAGE
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ull;        // SET_ENTITY_INVINCIBLE
constexpr uint64_t kCanBeDamaged = 0x46F179E0F2F92ADDull;      // SET_ENTITY_CAN_BE_DAMAGED
// Answers through two pointers; modelBox() gives each room for four floats and reads the first
// three.
constexpr uint64_t kModelDimensions = 0x2FAB58182347222Aull;   // GET_MODEL_DIMENSIONS
// learnRotationUnits() compares it with the rotation's z to find out which unit the rotations are
// in.
constexpr uint64_t kHeading = 0x91D0AAF83DCF226Aull;           // GET_ENTITY_HEADING
constexpr uint64_t kGetRotation = 0x3CD34B701F635079ull;       // GET_ENTITY_ROTATION
// Takes the unit the running game uses, so turns go through setEntityRotation(), which converts
// from the menu's degrees. The order argument, 2, must match the one given to GET_ENTITY_ROTATION,
// or a rotation read and written back would change.
constexpr uint64_t kSetRotation = 0x0121BBE16337CEB2ull;       // SET_ENTITY_ROTATION
constexpr uint64_t kClearFocus = 0x1B6C104179335083ull;        // CLEAR_FOCUS
}  // namespace nid

// The result forms of a native call: the player features' helpers.
namespace call = pcall;
}  // namespace spooner
