// The Player branch of the menu: its pages, the row actions that are not
// plain switches, the value texts, the character swap and Cash & Bank.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace player {

int32_t registerPages(int32_t wardrobePage, int32_t modelChangerPage, int32_t animationsPage);

// Row actions (UI script).
void heal();
void armourVest();
void refillFocus();
void bringOther();
void swapRow();
void setWanted();
void clearWanted();
// The clearing job's rounds; the wanted level left (0 when none).
int clearWantedRounds(const game::Entity& ped, int32_t count);

// 1 swapped, 0 already that character, -1 failed with the reason (target 1
// Jason, 0 Lucia).
int swapCharacter(int target, std::string* reason);
void swapNotice(int target, int result, const std::string& reason);

// Value texts.
std::string wantedText();
std::string firstPersonText();
std::string armourText();
std::string focusText();
std::string relationshipText();
std::string swapText();

// Cash & Bank.
void addCashRows(int32_t page);
void addCash();
void changeCash(bool set);
void queueBuckMe(bool set);
std::string cashText();
std::string buckMeText();
int32_t& cashPick();
int32_t& buckMePick();

// Tests: the page's caches, picks and busy flags back to the start.
void resetPagesForTests();

}  // namespace player
