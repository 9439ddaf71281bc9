// One HTTPS GET through WinHTTP for the update check: redirects are not
// followed, the body is kept up to a little over 64 KiB.
#include <windows.h>
#include <winhttp.h>

#include "core/process.h"
#include "core/site.h"
#include "core/text.h"
#include "core/updates.h"

namespace updates {

namespace {
// Makes one blocking HTTPS GET and hands back the status, the Location header and a capped body.
// httpGet opens session, connection and request in turn, each from the one before, and Handles
// closes whatever was opened on every return. A true result means an answer's head arrived, not
// that the status was good: the caller judges that.
const std::wstring& userAgent() {
  static const std::wstring agent =
      L"Lumicade/" + util::toWide(app::kVersion) + L" (update check; " + app::kSiteUrlWide + L")";
  return agent;
}

struct Handles {
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  ~Handles() {
    // Children first: the request, then its connection, then the session.
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
  }
};
}  // namespace

bool httpGet(const wchar_t* host, const wchar_t* path, Response* out) {
  Handles h;
  h.session = WinHttpOpen(userAgent().c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  // Automatic proxy mode is refused by Windows before 8.1, so the older default proxy mode is
  // tried next.
  if (!h.session)
    h.session = WinHttpOpen(userAgent().c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  if (!h.session) return false;
  // Milliseconds to resolve, connect, send and receive, in that order.
  WinHttpSetTimeouts(h.session, 4000, 4000, 4000, 6000);
  h.connection = WinHttpConnect(h.session, host, INTERNET_DEFAULT_HTTPS_PORT, 0);
  if (!h.connection) return false;
  h.request = WinHttpOpenRequest(h.connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (!h.request) return false;
  // The wait for the answer's head is a receive too (by itself it waits far longer).
  DWORD receive = 6000;
  WinHttpSetOption(h.request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receive, sizeof receive);
  // With redirects off, a 3xx answer comes back as it is and its Location can be read.
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(h.request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
  if (!WinHttpSendRequest(h.request, L"Accept: application/json", (DWORD)-1L, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return false;
  if (!WinHttpReceiveResponse(h.request, nullptr)) return false;

  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  // Stays 0 when the query fails, which checkThread takes as neither 200 nor a redirect.
  out->status = status;
  wchar_t location[512];  // 1024 bytes
  DWORD locationSize = sizeof location;
  // The size goes in and comes back in bytes, without the terminator on success, hence the
  // division. A Location too long for the buffer fails the query and counts as absent.
  if (WinHttpQueryHeaders(h.request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &locationSize,
                          WINHTTP_NO_HEADER_INDEX))
    out->location = util::toUtf8(std::wstring(location, locationSize / sizeof(wchar_t)));
  else
    out->location.clear();

  out->body.clear();
  char chunk[4096];
  // The size is tested before each read, so the body can reach 65536 + 4096 = 69632 bytes. A
  // failed read ends the loop and keeps what came before it.
  while (out->body.size() <= 65536) {
    DWORD got = 0;
    if (!WinHttpReadData(h.request, chunk, sizeof chunk, &got) || got == 0) break;
    out->body.append(chunk, got);
  }
  return true;
}

}  // namespace updates
