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

static void show(const char* english, const std::string& text) {
  const bool warning = isFailureText(english);
  ui::pushNotice(text, warning);
#if defined(_WIN32)
  if (!text.empty() && (!warning || ui::warningNotifications)) wine::noteNotice();
#endif
}

void notify(const char* fmt, ...) {
  if (!fmt) fmt = "";
  std::string translated = i18n::tr(fmt);
  va_list args;
  va_start(args, fmt);
  std::string text = vformatCut(512, translated.c_str(), args);
  va_end(args);
  logText(text);
  if (!app::cleanRecording) show(fmt, text);
}

void toast(const char* fmt, ...) {
  if (app::cleanRecording) return;
  if (!fmt) fmt = "";
  std::string translated = i18n::tr(fmt);
  va_list args;
  va_start(args, fmt);
  std::string text = vformatCut(512, translated.c_str(), args);
  va_end(args);
  show(fmt, text);
}

bool isFailureText(const char* text) {
  if (!text || !*text) return false;
  std::string lower = toLower(text);
  for (const char* phrase : kFailurePhrases)
    if (lower.find(phrase) != std::string::npos) return true;
  return false;
}

}  // namespace util
