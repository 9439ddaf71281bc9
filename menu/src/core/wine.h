// The Linux and Wine environment: what the pad side asks of it.
#pragma once

#include <string>

namespace wine {

// Under Wine, "update.bat" and then "install.bat" end in "sh" instead of
// "bat"; elsewhere the text is returned unchanged.
std::string adaptScriptNames(const std::string& text);

}  // namespace wine
