// Puts a test CA (a DER file) into the Wine prefix's root store, so that the
// local release server's certificate is trusted: addca.exe FILE.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: addca FILE.der\n");
    return 2;
  }
  std::wstring path = argv[1];
  if (!path.empty() && path[0] == L'/') {  // a Unix path, through Wine's Z: drive
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    path = L"Z:" + path;
  }
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) {
    fprintf(stderr, "addca: cannot read %ls\n", path.c_str());
    return 1;
  }
  std::vector<BYTE> der(65536);
  der.resize(fread(der.data(), 1, der.size(), f));
  fclose(f);
  const DWORD stores[] = {CERT_SYSTEM_STORE_LOCAL_MACHINE, CERT_SYSTEM_STORE_CURRENT_USER};
  for (DWORD where : stores) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, where, L"Root");
    if (!store) {
      fprintf(stderr, "addca: no root store (%lu)\n", GetLastError());
      return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), (DWORD)der.size(),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    if (!added) {
      fprintf(stderr, "addca: the certificate was refused (%lu)\n", GetLastError());
      return 1;
    }
  }
  return 0;
}
