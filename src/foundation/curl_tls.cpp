#include "foundation/curl_tls.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

// Runs for each new TLS context: adds the bundle to the default store rather than
// replacing it, so public servers stay trusted beside the site's own authority.
CURLcode AddBundle(CURL*, void* ssl_ctx, void* userp) {
  const std::string& bundle = *static_cast<const std::string*>(userp);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  if (store == nullptr || X509_STORE_load_file(store, bundle.c_str()) != 1) {
    WriteLogF(0, "CA_BUNDLE %s could not be loaded\n", bundle.c_str());
  }
  return CURLE_OK;
}

}  // namespace

bool CurlLibraryReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

void ApplyTlsTrust(CURL* curl, std::string& bundle_path) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string configured = GetHosts().ca_bundle;
  if (configured.empty()) return;
  bundle_path = fs::Resolve(configured);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddBundle);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &bundle_path);
}
