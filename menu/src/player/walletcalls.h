// The wallet's calls made by the Player branch (the Cash & Bank page and the
// player tick's lock pass), through one seam that tests fill with stand-ins.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace player {

// Tests: stand-ins for the wallet's functions (null: the wallet's own).
struct WalletCalls {
  bool (*available)(std::string* why) = nullptr;
  bool (*canPayCharacter)(std::string* why) = nullptr;
  bool (*canPayBuckMe)(std::string* why) = nullptr;
  int (*characterCash)(const game::Entity& ped, int64_t* amount) = nullptr;
  int (*balances)(int64_t out[4]) = nullptr;
  int (*addCash)(int64_t amount, int64_t* before, int64_t* after, int account) = nullptr;
  int (*setCash)(int64_t amount, int64_t* before, int64_t* after, int account) = nullptr;
  int (*payCharacter)(const game::Entity& ped, int64_t amount, int64_t* before, int64_t* after) = nullptr;
  int (*payBuckMe)(int64_t amount, int64_t* before, int64_t* after) = nullptr;
  int (*setBuckMe)(int64_t target, int64_t* before, int64_t* after) = nullptr;
};
void useWalletForTests(const WalletCalls* calls);

// The wallet's functions as the Player branch calls them: the test's
// stand-ins while set, else the wallet's (same signatures and results).
namespace walletcalls {
bool available(std::string* why);
bool canPayCharacter(std::string* why);
bool canPayBuckMe(std::string* why);
int characterCash(const game::Entity& ped, int64_t* amount);
int balances(int64_t out[4]);
int addCash(int64_t amount, int64_t* before, int64_t* after, int account);
int setCash(int64_t amount, int64_t* before, int64_t* after, int account);
int payCharacter(const game::Entity& ped, int64_t amount, int64_t* before, int64_t* after);
int payBuckMe(int64_t amount, int64_t* before, int64_t* after);
int setBuckMe(int64_t target, int64_t* before, int64_t* after);
}  // namespace walletcalls

}  // namespace player
