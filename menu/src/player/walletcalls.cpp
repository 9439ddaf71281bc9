// The Player branch's wallet calls: the wallet's, or the test's stand-ins.
#include "player/walletcalls.h"

#include "weapons/wallet.h"

namespace player {

namespace {
// Only borrowed: the table a test passes in has to outlive every call made through it.
const WalletCalls* g_calls = nullptr;
}  // namespace

// Takes effect from the next call, as each function below looks at the pointer anew. Passing null
// goes back to the wallet's own functions.
void useWalletForTests(const WalletCalls* calls) { g_calls = calls; }

namespace walletcalls {
// Here and below only the table is tested for null, not its entry. A test has to fill every
// function its code path reaches: the entries start as null, and there is no fallback to the
// wallet for a single one left out.
bool available(std::string* why) { return g_calls ? g_calls->available(why) : wallet::available(why); }
bool canPayCharacter(std::string* why) {
  return g_calls ? g_calls->canPayCharacter(why) : wallet::canPayCharacter(why);
}
bool canPayBuckMe(std::string* why) { return g_calls ? g_calls->canPayBuckMe(why) : wallet::canPayBuckMe(why); }
int characterCash(const game::Entity& ped, int64_t* amount) {
  return g_calls ? g_calls->characterCash(ped, amount) : wallet::characterCash(ped, amount);
}
int balances(int64_t out[4]) { return g_calls ? g_calls->balances(out) : wallet::balances(out); }
int addCash(int64_t amount, int64_t* before, int64_t* after, int account) {
  return g_calls ? g_calls->addCash(amount, before, after, account) : wallet::addCash(amount, before, after, account);
}
int setCash(int64_t amount, int64_t* before, int64_t* after, int account) {
  return g_calls ? g_calls->setCash(amount, before, after, account) : wallet::setCash(amount, before, after, account);
}
int payCharacter(const game::Entity& ped, int64_t amount, int64_t* before, int64_t* after) {
  return g_calls ? g_calls->payCharacter(ped, amount, before, after)
                 : wallet::payCharacter(ped, amount, before, after);
}
int payBuckMe(int64_t amount, int64_t* before, int64_t* after) {
  return g_calls ? g_calls->payBuckMe(amount, before, after) : wallet::payBuckMe(amount, before, after);
}
int setBuckMe(int64_t target, int64_t* before, int64_t* after) {
  return g_calls ? g_calls->setBuckMe(target, before, after) : wallet::setBuckMe(target, before, after);
}
}  // namespace walletcalls

}  // namespace player
