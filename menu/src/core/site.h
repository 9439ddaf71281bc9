// The product's web addresses: the site shown in the banner and named in the
// update check's user agent, and the download page of the update notice.
#pragma once

namespace app {

constexpr const char kSite[] = "lumicade.example";
constexpr const wchar_t kSiteUrlWide[] = L"https://lumicade.example";
constexpr const char kDownloadUrl[] = "https://lumicade.example/download";

}  // namespace app
