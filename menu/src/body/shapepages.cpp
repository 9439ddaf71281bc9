// The Body Shape pages: the main page, six part pages, Face Shape and its six
// pages, Clothes Fit and Bounce. Rows bind to the played character's record.
#include <cmath>
#include <cstdlib>

#include "body/failsafe.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "body/shapepages.h"
#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace bodyshape {
namespace {
// Builds the menu pages that edit the body, face, clothes fit and bounce values of one character
// record. registerPages creates the pages once and gives each a builder, which fills in the rows
// when the page is built. Most sliders point straight into the record that played() returns, so
// the menu writes the value itself and the callback then has only to mark what changed. Marking
// sets a flag for the group and puts off a save by a short delay. Builders stop at pageAvailable
// when the game isn't bound or another character is played, while actions check refused() before
// they touch the record.
int32_t g_main = -1, g_parts[kParts], g_face = -1, g_facePages[kFacePages], g_fit = -1, g_bounce = -1;
bool g_registered = false;
// Backing values for the two whole-body sliders, which have no field of their own in the record.
// buildMain fills them again from partAverage at each build.
float g_fat = 0, g_muscle = 0;

// Indexed by part number, so the order must match kPartNames and g_parts.
const char* const kPartHelp[kParts] = {
    "Chest fat and muscle, breast size, height, spacing and roundness, cleavage, chest height.",
    "Belly fat, muscle and roundness, love handles.",
    "Hip fat, muscle, width and height; butt fat, muscle and size.",
    "Thigh and calf fat and muscle.",
    "Shoulder, upper arm and forearm fat and muscle, biceps, triceps.",
    "Back fat and muscle, neck fat and muscle.",
};
const char* const kFaceHelp[kFacePages] = {
    "Head width, height and depth, the back of the head.", "Jaw and chin: size, width, forward, height.",
    "Cheek fullness, out, height.",                        "Eye size, spacing, height and depth; iris and pupil size.",
    "Ear size, out, height; earlobes, ear tips.",          "Teeth size, throat, neck sides.",
};

// Falls back to record 0 for any lastPlayed() other than 1. An action that skipped refused() would
// therefore change Jason's record when no character is stored.
Character& played() { return character(lastPlayed() == 1 ? 1 : 0); }
// The actions work on the stored played character; with none stored they
// change nothing and the page is built again (it then says why).
bool refused() {
  if (lastPlayed() == 0 || lastPlayed() == 1) return false;
  ui::refresh();
  return true;
}
const char* playedName() { return lastPlayed() == 1 ? "Lucia" : "Jason"; }

// The member pointer picks which group's flag is set. Every call moves the due time, so a run of
// slider steps ends in one deadline: calls at 10.0 and 10.6 leave it at 11.6.
void mark(bool Changes::*flag) {
  changes().*flag = true;
  failsafe::keepPointBefore("Body Shape");
  saveSchedule().pending = true;
  saveSchedule().due = util::now() + 1.0;
}
void markBody() { mark(&Changes::body); }
void markFace() { mark(&Changes::face); }
void markFit() { mark(&Changes::fit); }
void markBounce() { mark(&Changes::bounce); }

// Nearest multiple of 5, with halves going away from zero: 12.5 becomes 15 and -12.5 becomes -15.
float stepped(float v) { return std::round(v / 5.0f) * 5.0f; }

void buildMain(ui::Menu& m) {
  m.addInfo("Character",
            "Body Shape works on the story character you play. Jason and Lucia keep separate settings, put back every "
            "time you play them.",
            [] { return i18n::tr(characterText()); });
  // On failure pageAvailable has already added a row with the reason, so the page isn't left
  // without an explanation.
  if (!pageAvailable(m)) return;
  Character& r = played();
  g_fat = partAverage(r, kFat);
  g_muscle = partAverage(r, kMuscle);
  m.addFloat("Body Fat", &g_fat, -100, 120, 5, "%+.0f%%",
             "More (right) or less (left) fat everywhere at once. The pages below fine-tune each part.",
             [] { setAllFat(g_fat); })
      .experimental();
  m.addFloat("Body Muscle", &g_muscle, -40, 120, 5, "%+.0f%%",
             "Muscle on every body part at once. The pages below fine-tune each part.",
             [] { setAllMuscle(g_muscle); })
      .experimental();
  // The upper limit keeps own size times slider within 1.25. An own size of 1.0 allows 125%, and
  // 1.05 gives 119.05, floored to 119%. An own size of zero or less counts as 1, which also avoids
  // dividing by zero.
  const float own = r.ownSize > 0 ? r.ownSize : 1.0f;
  m.addFloat("Body Size", &r.size, 100, std::floor(1.25f / own * 100.0f), 1, "%.0f%%",
             "The whole body bigger, as a share of the character's own size (100%). It never goes smaller.", markBody)
      .experimental();
  m.addToggle("Stand Straight When Taller", &r.stand,
              "A taller body stands on bent knees in this game. This raises the hips and straightens the legs so the "
              "feet stay on the ground.",
              markBody)
      .experimental();
  for (int p = 0; p < kParts; ++p) m.addLink(kPartNames[p], g_parts[p], kPartHelp[p], nullptr);
  m.addLink("Face Shape", g_face, "Head, jaw, chin, cheeks, eyes, ears, teeth and neck.", nullptr);
  m.addLink("Clothes Fit", g_fit, "Clothes further from the body or closer, in centimetres; shoulder width and arm length.",
            nullptr);
  m.addLink("Bounce", g_bounce, "Breast and butt bounce, softness and settling.", nullptr);
  m.addAction("Random Body", "A random body: fat, muscle and shape (again for another one).", [] {
     if (refused()) return;
     randomBody(played());
     markBody();
     ui::refresh();
   }).experimental();
  m.addAction("Reset Body", "Every body slider and the size back to the character's own (face, fit and bounce stay).",
              resetBody);
  m.addAction("Reset Everything", "Body, size, face, clothes fit and bounce all back to the character's own.",
              resetEverything);
}

void buildPart(ui::Menu& m, int part) {
  if (!pageAvailable(m)) return;
  Character& r = played();
  const std::set<uint32_t> present = presentControls();
  for (int i = 0; i < kBodyRows; ++i) {
    const Slider& s = kSliders[i];
    // An empty set hides nothing: rows are filtered by control only when presentControls returned
    // some.
    if (s.part != part || (!present.empty() && !present.count(s.control))) continue;
    const char* help = s.kind == kFat      ? "More (right) or less (left) fat here than the character has. Body Fat "
                                             "moves this with the rest."
                       : s.kind == kMuscle ? "Muscle here: right is more. Body Muscle moves it with the rest."
                       : s.negative        ? "Right is more, left is less than the character's own."
                                           : "Right is more than the character's own.";
    // The row index is shared by kSliders and the record's body array, so reordering one without
    // the other would tie labels to the wrong values.
    m.addFloat(s.label, &r.body[i], s.negative ? -100.0f : -50.0f, 150, 5, "%+.0f%%", help, markBody).experimental();
  }
  m.addAction("Reset This Page", "Every slider on this page back to the character's own.", [part] { resetPart(part); });
}

void buildFace(ui::Menu& m) {
  if (!pageAvailable(m)) return;
  for (int f = 0; f < kFacePages; ++f) m.addLink(kFacePageNames[f], g_facePages[f], kFaceHelp[f], nullptr);
  m.addAction("Random Face", "A random face shape (again for another one).", randomFace).experimental();
  m.addAction("Reset Face", "Every face slider back to the character's own.", resetFace);
}

void buildFacePage(ui::Menu& m, int page) {
  if (!pageAvailable(m)) return;
  Character& r = played();
  for (int i = 0; i < kFaceRows; ++i)
    if (kFaceSliders[i].page == page)
      m.addFloat(kFaceSliders[i].label, &r.face[i], -100, 100, 5, "%+.0f%%",
                 "Right is more, left is less. 0 is the character's own.", markFace)
          .experimental();
}

void buildFit(ui::Menu& m) {
  if (!pageAvailable(m)) return;
  Character& r = played();
  for (int i = 0; i < kFitRows; ++i)
    m.addFloat(kFitSliders[i].label, &r.fit[i], kFitSliders[i].lowest, kFitHighest, 0.5f, "%+.1f cm",
               kFitSliders[i].help, markFit)
        .experimental();
  m.addAction("Reset Clothes Fit", "Everything back to the game's own fit.", resetFit);
}

void buildBounce(ui::Menu& m) {
  if (!pageAvailable(m)) return;
  Character& r = played();
  for (int i = 0; i < kBounceRows; ++i)
    m.addFloat(kBounceSliders[i].label, &r.bounce[i], 0, kBounceSliders[i].highest, i < 2 ? 10.0f : 5.0f, "%.0f%%",
               kBounceSliders[i].help, markBounce)
        .experimental();
  m.addAction("Bounce Off", "Back to the game's own motion.", bounceOff);
}

// The builder is stored after addPage returns, and ui::page needs its qualifier here because this
// function has the same name.
int32_t page(const std::string& title, const std::string& id, std::function<void(ui::Menu&)> builder) {
  const int32_t i = ui::addPage(title, id);
  ui::page(i).builder = std::move(builder);
  ui::page(i).remember = false;
  return i;
}
}  // namespace

int32_t registerPages() {
  loadIni();
  // A repeated call still runs loadIni but adds no second set of pages, and the main page's index
  // stays the same.
  if (g_registered) return g_main;
  g_registered = true;
  // buildMain reads the other pages' indices when it runs, so it can be registered before they
  // exist but must not be run until they do.
  g_main = page("Body Shape", "body_shape", buildMain);
  // The part number is captured by value because the builder runs after this loop has ended.
  for (int p = 0; p < kParts; ++p) g_parts[p] = page(kPartNames[p], "", [p](ui::Menu& m) { buildPart(m, p); });
  g_face = page("Face Shape", "", buildFace);
  for (int f = 0; f < kFacePages; ++f)
    g_facePages[f] = page(kFacePageNames[f], "", [f](ui::Menu& m) { buildFacePage(m, f); });
  g_fit = page("Clothes Fit", "", buildFit);
  g_bounce = page("Bounce", "", buildBounce);
  return g_main;
}

bool isBodyShapePage(int32_t index) {
  // Page indices start at -1 or, in the two arrays, at 0. Without these checks, -1 or 0 could
  // match a page that was never registered.
  if (index < 0 || !g_registered) return false;
  if (index == g_main || index == g_face || index == g_fit || index == g_bounce) return true;
  for (int32_t p : g_parts)
    if (p == index) return true;
  for (int32_t p : g_facePages)
    if (p == index) return true;
  return false;
}

bool pageAvailable(ui::Menu& m) {
  // bind() does its work once and then repeats its stored answer, so asking at every page build is
  // cheap. playedCharacter() is asked only after binding succeeded.
  if (bind() && playedCharacter() >= 0) return true;
  const std::string reason =
      isBound() ? "Body Shape works on Jason and Lucia: go back to your story character (Model Changer > Restore "
                  "Original Character)."
                : lockReason();
  m.addInfo("Not Available", reason, [reason] { return i18n::tr(reason); });
  return false;
}

std::string characterText() {
  if (!bind()) return lockReason();
  const int c = playedCharacter();
  return c == 0 ? "Jason" : c == 1 ? "Lucia" : "Only on Jason or Lucia";
}

// Gives every fat row the same value, so differences between parts are lost: rows at 20 and 60
// both become 45 when the slider is set to 45.
void setAllFat(float v) {
  if (refused()) return;
  for (int i = 0; i < kBodyRows; ++i)
    if (kSliders[i].kind == kFat) played().body[i] = v;
  markBody();
}

void setAllMuscle(float v) {
  if (refused()) return;
  for (int i = 0; i < kBodyRows; ++i)
    if (kSliders[i].kind == kMuscle) played().body[i] = v;
  markBody();
}

// Also clears rows that buildPart left out because their control isn't present.
void resetPart(int part) {
  if (refused()) return;
  for (int i = 0; i < kBodyRows; ++i)
    if (kSliders[i].part == part) played().body[i] = 0;
  markBody();
  ui::refresh();
}

void resetBody() {
  if (refused()) return;
  Character& r = played();
  for (float& v : r.body) v = 0;
  // Size is a percentage of the character's own, so its neutral value is 100 and not 0. The stand
  // setting is left as it was.
  r.size = 100;
  markBody();
  ui::refresh();
}

void resetEverything() {
  if (refused()) return;
  Character& r = played();
  // Starts from a default record and carries over only base and ownSize, so a field added to
  // Character is reset here unless it is carried over too. Assigning through the reference keeps
  // the record at its address, which slider rows point to.
  Character fresh;
  fresh.base = std::move(r.base);
  fresh.ownSize = r.ownSize;
  r = std::move(fresh);
  // All four groups are flagged together, with one save scheduled for them.
  changes() = {true, true, true, true};
  failsafe::keepPointBefore("Body Shape");
  saveSchedule().pending = true;
  saveSchedule().due = util::now() + 1.0;
  ui::refresh();
  const std::string name = i18n::tr(playedName());
  util::notify("Body Shape: %s's own body is back", name.c_str());
}

void randomFace() {
  if (refused()) return;
  Character& r = played();
  for (int i = 0; i < kFaceRows; ++i)
    r.face[i] = kFaceSliders[i].inRandomFace ? stepped(float(std::rand() % 10001) * 120.0f / 10000.0f - 60.0f) : 0;
  markFace();
  ui::refresh();
}

void resetFace() {
  if (refused()) return;
  for (float& v : played().face) v = 0;
  markFace();
  ui::refresh();
}

void resetFit() {
  if (refused()) return;
  for (float& v : played().fit) v = 0;
  markFit();
  ui::refresh();
}

void bounceOff() {
  if (refused()) return;
  Character& r = played();
  // Each row returns to its own default from the table, unlike the face and fit resets, which
  // write 0.
  for (int i = 0; i < kBounceRows; ++i) r.bounce[i] = kBounceSliders[i].byDefault;
  markBounce();
  ui::refresh();
}

void resetPagesForTests() {
  g_registered = false;
  // The part and face page arrays keep their old indices. isBodyShapePage ignores them until
  // registerPages runs again and overwrites them.
  g_main = g_face = g_fit = g_bounce = -1;
}

}  // namespace bodyshape
