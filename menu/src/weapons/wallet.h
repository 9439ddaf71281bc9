// Cash editing through the game's cash functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace wallet {
int addCash(int64_t amount, int64_t* before, int64_t* after, int account);
int setCash(int64_t amount, int64_t* before, int64_t* after, int account);
bool available(std::string* why);
int balances(int64_t out[4]);
bool canPayBuckMe(std::string* why);
bool canPayCharacter(std::string* why);
int characterCash(const game::Entity& e, int64_t* amount);
int payBuckMe(int64_t amount, int64_t* before, int64_t* after);
int payCharacter(const game::Entity& e, int64_t amount, int64_t* before, int64_t* after);
std::string resultText(int code);
int setBuckMe(int64_t target, int64_t* before, int64_t* after);
}  // namespace wallet
