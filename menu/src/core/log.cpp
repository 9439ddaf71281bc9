// util::log, util::notify, util::toast.
#include "core/log.h"

#include <string>

#include "core/process.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "core/text.h"
#if defined(_WIN32)
#include "core/wine.h"
#endif

namespace util {

// Matched anywhere in a lower-cased text, so an entry must be lower case itself or it can never
// match. A new phrase turns each notice whose English holds it into a warning.
static const char* const kFailurePhrases[] = {
    "couldn't", "could not", "can't", "cannot", "isn't", "didn't", "doesn't",
    "won't", "wasn't", "aren't", "hasn't", "wouldn't", "failed", "error",
    "not found", "unavailable", "refused", "missing", "(torvalen.log", "torvalen.log has",
    "not a ped model", "not available", "keeps dressing", "paused:", "isn't in", "first: ",
    "is off: ", "no longer supported",
};

static void logText(const std::string& text) {
  std::string line = "[Lumicade] ";
  line += text;
  hookapi::logLine(line.c_str());
}

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformatCut(1024, fmt ? fmt : "", args);
  va_end(args);
  logText(text);
}

// english is the format before translation and filling in. The test therefore works the same in
// every language, and a name put into the text, such as a file called "error", can't turn a notice
// into a warning.
static void show(const char* english, const std::string& text, bool always) {
  const bool warning = isFailureText(english);
  ui::pushNotice(text, warning, always);
#if defined(_WIN32)
  // Left out for a warning that the setting hides, and for an empty text.
  if (!text.empty() && (!warning || always || ui::warningNotifications)) wine::noteNotice();
#endif
}

static void notifyWith(bool always, const char* fmt, va_list args) {
  if (!fmt) fmt = "";
  std::string translated = i18n::tr(fmt);
  std::string text = vformatCut(512, translated.c_str(), args);
  // Logged before the Clean Recording test, so that mode hides the notice but keeps its line in
  // the log. The line is in the player's language, unlike those of log.
  logText(text);
  if (!app::cleanRecording) show(fmt, text, always);
}

static void toastWith(bool always, const char* fmt, va_list args) {
  // Nothing is logged here either, so in Clean Recording Mode a toast leaves no trace.
  if (app::cleanRecording) return;
  if (!fmt) fmt = "";
  std::string translated = i18n::tr(fmt);
  std::string text = vformatCut(512, translated.c_str(), args);
  show(fmt, text, always);
}

void notify(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  notifyWith(false, fmt, args);
  va_end(args);
}

void toast(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  toastWith(false, fmt, args);
  va_end(args);
}

void notifyUnsaved(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  notifyWith(true, fmt, args);
  va_end(args);
}

void toastUnsaved(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  toastWith(true, fmt, args);
  va_end(args);
}

// Does the same as notifyUnsaved; the two names only tell why the notice must be seen.
void notifyResult(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  notifyWith(true, fmt, args);
  va_end(args);
}

void toastResult(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  toastWith(true, fmt, args);
  va_end(args);
}

// Null and empty texts are no failure.
bool isFailureText(const char* text) {
  if (!text || !*text) return false;
  std::string lower = toLower(text);
  for (const char* phrase : kFailurePhrases)
    if (lower.find(phrase) != std::string::npos) return true;
  return false;
}

}  // namespace util
