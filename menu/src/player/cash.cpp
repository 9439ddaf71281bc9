// The Cash & Bank page: the wallet and BuckMe rows, their actions and texts.
#include <algorithm>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "player/pages.h"
#include "player/player.h"
#include "player/walletcalls.h"
#include "ui/menu.h"
#include "weapons/wallet.h"

namespace player {

namespace {
// Fills the Cash & Bank page and carries out its actions. The two lists hold indices into these
// tables, and each action reads the picked amount when pressed. Wallet and BuckMe payments go
// through walletcalls, some at once and some as queued jobs, which return a code, zero for
// success, and the balances before and after. Successful changes also update the amounts kept in
// locks(), so a running lock doesn't undo them. The two balance texts are cached for a short time.
constexpr int64_t kCashAmounts[] = {1000, 2500, 5000, 10000, 15000, 20000};
constexpr int64_t kBuckMeAmounts[] = {1000, 5000, 15000, 50000, 100000, 500000, 1000000, 10000000, 100000000, 999999999};
constexpr int64_t kWalletMost = 20000;
constexpr int64_t kBuckMeMost = 999999999;

int32_t g_cashPick = 0, g_buckMePick = 0;

// The last cash text, the ped it belongs to and the time it runs out.
struct CashCache {
  std::string text;
  game::Entity ped;
  double next = 0;
  bool valid = false;
};
CashCache g_cash;
std::string g_buckMeText;
double g_buckMeNext = 0;
bool g_buckMeValid = false;

// The clamp bounds are the last indices of the tables and must change with them, or a new amount
// can't be picked.
int64_t pickedCash() { return kCashAmounts[std::clamp(g_cashPick, 0, 5)]; }
int64_t pickedBuckMe() { return kBuckMeAmounts[std::clamp(g_buckMePick, 0, 9)]; }

std::string resultWords(int code) { return i18n::tr(wallet::resultText(code).c_str()); }

// A successful Add Cash or Set Cash: the lock keeps the new amount.
void lockTakesWallet() {
  // The lock follows only the wallet it was set on; after a switch to another character its amount
  // stays as it was.
  if (!locks().cash || !isWalletOf(locks().cashOwner)) return;
  const int64_t now = walletCash();
  // A negative value means the cash couldn't be read. Neither that nor an empty wallet replaces
  // the amount kept.
  if (now > 0) locks().cashAmount = now;
}

void cashDone(int64_t before, int64_t after) {
  util::notify("Cash %s -> %s. The game shows it after your next purchase or shop visit", moneyText(before).c_str(),
               moneyText(after).c_str());
}

void capNotice() {
  util::notify("The wallet holds at most %s; bigger purchases come out of your BuckMe account",
               moneyText(kWalletMost).c_str());
}

// A help of two texts: both translated, a space between.
std::string two(const char* first, const char* second) { return i18n::tr(first) + " " + i18n::tr(second); }
std::string notAvailable(const std::string& why) { return util::format("Not available: %s.", i18n::tr(why.c_str()).c_str()); }

// Runs as a job. Every branch must reach the last line, which clears the busy flag; a return
// before it would block all later BuckMe payments.
void buckMeJob(int64_t amount, bool set) {
  int64_t before = 0, after = 0;
  const int code =
      set ? walletcalls::setBuckMe(amount, &before, &after) : walletcalls::payBuckMe(amount, &before, &after);
  if (code == 6) {
    util::notify("BuckMe is already at %s", moneyText(kBuckMeMost).c_str());
  } else if (code != 0) {
    util::notify("BuckMe not changed: %s", resultWords(code).c_str());
  } else if (set && after == before) {
    util::notify("BuckMe is already at %s", moneyText(after).c_str());
  } else {
    // The kept amount only goes up here, as this lock guards against a falling balance.
    if (locks().buckMe && isWalletOf(locks().buckMeOwner))
      locks().buckMeAmount = std::max(locks().buckMeAmount, after);
    util::notify("BuckMe %s -> %s. The game's bank screens show it once you open them", moneyText(before).c_str(),
                 moneyText(after).c_str());
    // What the balance should now be, capped at the most BuckMe holds. From 999,000,000, adding
    // 10,000,000 gives 999,999,999, so ending there brings no notice about the story limit.
    const int64_t expected = set ? std::min(amount, kBuckMeMost) : std::min(before + amount, kBuckMeMost);
    if (after < expected) util::notify("That's all BuckMe holds for now: the game's limit for it grows with the story");
  }
  locks().buckMePayBusy = false;
}
}  // namespace

int32_t& cashPick() { return g_cashPick; }
int32_t& buckMePick() { return g_buckMePick; }

void addCashRows(int32_t page) {
  ui::Menu& m = ui::page(page);
  std::string why, whyBank;
  const bool avail = walletcalls::available(&why);
  // Cash and BuckMe are checked apart, so one half of the page can be available while the other
  // isn't. Rows that aren't available are still added, with the reason as their help.
  const bool payChar = avail && walletcalls::canPayCharacter(nullptr);
  const bool payBank = walletcalls::canPayBuckMe(&whyBank);
  const char* x =
      "The game's own cash display updates after your next purchase or when you open a shop. Pocket cash caps at "
      "$20,000. Build 1.0.2.1 only.";
  const char* y =
      "Booked as a deposit, so you can spend it, withdraw it and move it to savings. Bank screens update when you "
      "open them. Build 1.0.2.1 only.";
  // Marks the row added last, so it has to be called straight after that row.
  auto mark = [&m](bool on) {
    if (on)
      m.experimental();
    else
      m.notInThisBuild();
  };
  std::vector<std::string> cashOptions, buckMeOptions;
  // Same order as the tables, because the list's index is used to look up the amount.
  for (int64_t a : kCashAmounts) cashOptions.push_back(moneyText(a));
  for (int64_t a : kBuckMeAmounts) buckMeOptions.push_back(moneyText(a));

  m.addInfo("Cash",
            "Your character's cash as the game reports it, updated twice a second. Add Cash and Set Cash below change "
            "it.",
            cashText);
  m.addList("Cash Amount", &g_cashPick, cashOptions,
            "The amount Add Cash adds or Set Cash sets. Pocket cash caps at $20,000; above that, shops refuse your "
            "purchases.",
            nullptr);
  const std::string addHelp =
      payChar ? two("Pays the Cash Amount to your character the way the game pays you. Works from $0, and for any ped "
                    "with a wallet.",
                    x)
      : avail ? two("Adds the Cash Amount to your wallet (it needs at least $1 in it first).", x)
              : notAvailable(why);
  m.addAction("Add Cash", addHelp, addCash);
  mark(avail);
  m.addAction("Set Cash",
              avail ? two("Sets your wallet to exactly the Cash Amount. An empty wallet ($0) can't be set: use Add Cash "
                          "first.",
                          x)
                    : notAvailable(why),
              [] { changeCash(true); });
  mark(avail);
  m.addToggle("Lock Cash", &locks().cash,
              "Keeps your wallet at what it holds now: money spent comes back, money picked up goes. Add Cash and Set "
              "Cash change the amount kept.",
              lockCashChanged);
  mark(avail);
  m.addInfo("BuckMe", "Your bank balance as the game counts it (BuckMe plus savings), updated every second.",
            buckMeText)
      .experimental();
  m.addList("BuckMe Amount", &g_buckMePick, buckMeOptions, "The amount Add BuckMe adds to your BuckMe balance.",
            nullptr)
      .experimental();
  m.addAction("Add BuckMe",
              payBank ? two("Pays the BuckMe Amount into your story character's BuckMe account.", y) : notAvailable(whyBank),
              [] { queueBuckMe(false); });
  mark(payBank);
  m.addToggle("Lock BuckMe", &locks().buckMe,
              "Keeps your BuckMe balance from going down: what you spend is put back. Money you earn stays.",
              lockBuckMeChanged);
  mark(payBank);
  m.addAction("Set BuckMe",
              payBank ? two("Raises your BuckMe balance to the BuckMe Amount. It never lowers it.", y)
                      : notAvailable(whyBank),
              [] { queueBuckMe(true); });
  mark(payBank);
}

void addCash() {
  const int64_t amount = pickedCash();
  // Without the direct payment, the wallet is changed in place by changeCash, which keeps its own
  // count of cashChanges. That is why this returns before the count is raised.
  if (!walletcalls::canPayCharacter(nullptr)) {
    changeCash(false);
    return;
  }
  // The ped and amount are taken at the press, so a character switch or a new pick before the job
  // runs doesn't redirect the payment.
  const game::Entity ped = game::playerPed();
  // A count, not a flag, because several queued payments can overlap. Each raise needs exactly one
  // matching decrease.
  ++locks().cashChanges;
  const bool queued = jobs::enqueue("Adding cash", [ped, amount] {
    int64_t before = 0, after = 0;
    const int code = walletcalls::payCharacter(ped, amount, &before, &after);
    if (code == 6) {
      util::notify("The wallet is already at %s, the most it holds", moneyText(kWalletMost).c_str());
    } else if (code != 0) {
      util::notify("Cash not changed: %s", resultWords(code).c_str());
    } else {
      lockTakesWallet();
      cashDone(before, after);
      // Less arrived than was asked for. Adding 5,000 to 18,000 ends at 20,000 instead of 23,000,
      // which brings the notice.
      if (after < before + amount) capNotice();
    }
    --locks().cashChanges;
  });
  // A refused job never runs its own decrease, so the count is put back here.
  if (!queued) --locks().cashChanges;
}

// Works directly instead of through a job. With set the wallet gets exactly the picked amount,
// otherwise that amount is added.
void changeCash(bool set) {
  const int64_t amount = pickedCash();
  int64_t before = 0, after = 0;
  ++locks().cashChanges;
  const int code =
      set ? walletcalls::setCash(amount, &before, &after, 0) : walletcalls::addCash(amount, &before, &after, 0);
  if (code != 0) {
    util::notify("Cash not changed: %s", resultWords(code).c_str());
  } else {
    cashDone(before, after);
    if (!set && after < before + amount) capNotice();
    lockTakesWallet();
  }
  --locks().cashChanges;
}

void queueBuckMe(bool set) {
  Locks& l = locks();
  // Only one BuckMe payment may be waiting or running; a second press just shows a toast.
  if (l.buckMePayBusy) {
    util::toast("BuckMe is being paid in...");
    return;
  }
  const int64_t amount = pickedBuckMe();
  // Set before the job is queued, so the job can't clear it first and leave it stuck on.
  l.buckMePayBusy = true;
  if (!jobs::enqueue("Paying into BuckMe", [amount, set] { buckMeJob(amount, set); })) l.buckMePayBusy = false;
}

std::string cashText() {
  const double now = util::now();
  const game::Entity ped = game::playerPed();
  // A changed ped makes the text out of date at once, so a switch never shows the previous
  // character's cash.
  if (g_cash.valid && now < g_cash.next && ped == g_cash.ped) return g_cash.text;
  g_cash.valid = true;
  g_cash.ped = ped;
  // The time is moved on before reading, so failed reads are held to twice a second as well.
  g_cash.next = now + 0.5;
  if (walletcalls::canPayCharacter(nullptr)) {
    int64_t amount = 0;
    const int code = walletcalls::characterCash(ped, &amount);
    if (code == 0) return g_cash.text = moneyText(amount);
    // Code 8 is a final answer. Other failures fall through to walletCash(), where a negative
    // amount shows as n/a.
    if (code == 8) return g_cash.text = i18n::tr("no wallet");
  }
  const int64_t amount = walletCash();
  g_cash.text = amount < 0 ? i18n::tr("n/a") : moneyText(amount);
  return g_cash.text;
}

std::string buckMeText() {
  const double now = util::now();
  // No ped is compared here, so after a character switch the old balance can stay for up to a
  // second.
  if (g_buckMeValid && now < g_buckMeNext) return g_buckMeText;
  g_buckMeValid = true;
  g_buckMeNext = now + 1.0;
  int64_t b[4] = {};
  // The entry is read only if the call reports success; otherwise the row shows n/a.
  g_buckMeText = walletcalls::balances(b) != 0 ? i18n::tr("n/a") : moneyText(b[1]);
  return g_buckMeText;
}

// Resets the picks and cached texts only. The state in locks() isn't touched.
void resetCashForTests() {
  g_cashPick = g_buckMePick = 0;
  g_cash = CashCache{};
  g_buckMeText.clear();
  g_buckMeNext = 0;
  g_buckMeValid = false;
}

}  // namespace player
