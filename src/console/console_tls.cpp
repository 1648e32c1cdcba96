/*
 * Supplies the PEM certificate and key the console serves HTTPS with, and reads back the names a
 * certificate covers. LoadConsoleCertificate uses the configured pair whenever either path is set,
 * requiring both files, a key without a passphrase and a certificate that matches the key.
 * Otherwise it reuses the pair made earlier under config if that pair matches, has not expired and
 * names the listener's IP address, and makes that key's mode private again. Failing that, it makes
 * a new self-signed P-256 pair and saves the key before the certificate. Library objects are held
 * in unique_ptrs with their free functions, so every early return releases them.
 */
#include "console/console_tls.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

#include "platform/fs.h"

namespace {

// Paths of the made pair, relative, resolved through fs.
constexpr const char* kMadeCertificate = "config\\console.crt";
constexpr const char* kMadeKey = "config\\console.key";
constexpr long kValidDays = 825;  // the longest browsers accept for a server certificate

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Names = std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)>;

// The result is null when no memory BIO can be made or the text holds no PEM certificate.
Certificate ParseCertificate(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  return Certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
}

// An encrypted key would have the library ask for its passphrase on the terminal: it is
// refused instead, and `encrypted` says so.
int RefusePassphrase(char*, int, int, void* encrypted) {
  *static_cast<bool*>(encrypted) = true;
  // Returning -1 makes the key read fail, so ParseKey yields null with `encrypted` set to true.
  return -1;
}

Key ParseKey(const std::string& pem, bool& encrypted) {
  // Reset on each call so the flag describes this parse only.
  encrypted = false;
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, RefusePassphrase, &encrypted) : nullptr,
             EVP_PKEY_free);
}

// Whether the pair belongs together, is valid now and names the IP address `address`.
bool FitsAddress(const ConsoleCertificate& pair, const std::string& address) {
  bool encrypted = false;
  Certificate certificate = ParseCertificate(pair.certificate_pem);
  Key key = ParseKey(pair.key_pem, encrypted);
  // Checks run in order: the key must match the certificate, notAfter must lie in the future (a
  // comparison error also rejects), and the address must be an IP entry of the certificate. A
  // certificate made for an older address therefore fails, and a new pair is made.
  if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1) return false;
  if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0) return false;
  return X509_check_ip_asc(certificate.get(), address.c_str(), 0) == 1;
}

// `write` must return 1. The memory buffer is copied into the string before the BIO is freed; a
// failed write or an empty buffer gives "".
std::string ToPem(const std::function<int(BIO*)>& write) {
  Bio bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio || write(bio.get()) != 1) return {};
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// The certificate is both issuer and subject in the context, which lets the "hash" subject key
// identifier be computed from its own key. X509_add_ext copies the extension, so the local one is
// freed either way, and -1 appends it.
bool AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A self-signed EC P-256 pair naming the IP address `address` (subjectAltName and common name).
bool MakePair(const std::string& address, ConsoleCertificate& out) {
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Certificate certificate(X509_new(), X509_free);
  if (!key || !certificate) return false;
  // Sixteen random bytes make a 128-bit serial number.
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return false;
  serial[0] &= 0x7F;  // a positive number
  std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof serial, nullptr), BN_free);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  const std::string alt_name = "IP:" + address;
  // Version value 2 means X.509 v3, which extensions require. Validity runs from now for 825 * 24
  // * 3600 = 71280000 seconds, and the issuer is the subject name itself. Signing comes last so
  // the signature covers every extension; any failed step returns false.
  if (!number || X509_set_version(certificate.get(), 2) != 1 ||
      BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())) == nullptr ||
      X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidDays * 24 * 3600) == nullptr ||
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(address.c_str()),
                                 -1, -1, 0) != 1 ||
      X509_set_issuer_name(certificate.get(), name) != 1 || X509_set_pubkey(certificate.get(), key.get()) != 1 ||
      !AddExtension(certificate.get(), NID_subject_alt_name, alt_name.c_str()) ||
      !AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(certificate.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
    return false;
  }
  out.certificate_pem = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
  // The key is written as plain PEM with no cipher. The pair counts only when both texts are
  // non-empty.
  out.key_pem = ToPem(
      [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return !out.certificate_pem.empty() && !out.key_pem.empty();
}

bool ReadPair(const std::string& certificate_path, const std::string& key_path, ConsoleCertificate& out) {
  // Each file may be at most 1u << 20 = 1048576 bytes; the key is read only after the certificate
  // was read.
  return fs::ReadFile(certificate_path, out.certificate_pem, 1u << 20) && fs::ReadFile(key_path, out.key_pem, 1u << 20);
}

}  // namespace

bool LoadConsoleCertificate(const std::string& address, const std::string& certificate_path,
                            const std::string& key_path, ConsoleCertificate& out, std::string& error) {
  // The pair starts empty on every call.
  out = {};
  // Setting either path selects the configured pair; setting only one of them is an error.
  if (!certificate_path.empty() || !key_path.empty()) {
    if (certificate_path.empty() || key_path.empty()) {
      error = "config/console.ini names only one of CERTIFICATE and KEY; the console needs both";
      return false;
    }
    if (!ReadPair(certificate_path, key_path, out)) {
      error = "cannot read the console certificate " + certificate_path + " or its key " + key_path;
      return false;
    }
    bool encrypted = false;
    Certificate certificate = ParseCertificate(out.certificate_pem);
    Key key = ParseKey(out.key_pem, encrypted);
    // The encrypted check comes before the match check, so a key with a passphrase gets its own
    // message rather than the mismatch message.
    if (encrypted) {
      error = "the console key " + key_path + " is encrypted, and encrypted keys are not supported: the server "
              "starts unattended, so give it the key without a passphrase (mode 0600)";
      out = {};
      return false;
    }
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1) {
      error = "the console certificate " + certificate_path + " and the key " + key_path +
              " are no PEM pair that belongs together";
      out = {};
      return false;
    }
    return true;
  }
  // A made pair is reused only when both files are read and FitsAddress holds; otherwise a new
  // pair is made and saved over them.
  if (ReadPair(kMadeCertificate, kMadeKey, out) && FitsAddress(out, address)) {
    // A key copied in or restored with looser rights is made private again.
    if (::chmod(fs::Resolve(kMadeKey).c_str(), 0600) != 0) {
      error = "cannot make config/console.key readable by this server only";
      out = {};
      return false;
    }
    return true;
  }
  // A folder that cannot be made shows up as the save error below.
  fs::CreateDirectories("config");
  if (!MakePair(address, out)) {
    error = "cannot make a certificate for the console";
    out = {};
    return false;
  }
  // The key first: a certificate on disk always has its key beside it.
  if (!fs::SaveFile(kMadeKey, out.key_pem, 0600) || !fs::SaveFile(kMadeCertificate, out.certificate_pem)) {
    error = "cannot save the console certificate as config/console.crt and config/console.key";
    out = {};
    return false;
  }
  return true;
}

std::vector<std::string> CertificateNames(const std::string& certificate_pem) {
  std::vector<std::string> names;
  Certificate certificate = ParseCertificate(certificate_pem);
  if (!certificate) return names;
  Names alt(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr)),
            GENERAL_NAMES_free);
  for (int i = 0; alt && i < sk_GENERAL_NAME_num(alt.get()); ++i) {
    const GENERAL_NAME* entry = sk_GENERAL_NAME_value(alt.get(), i);
    if (entry->type == GEN_DNS) {
      const ASN1_IA5STRING* dns = entry->d.dNSName;
      names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                         static_cast<size_t>(ASN1_STRING_length(dns)));
    } else if (entry->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* ip = entry->d.iPAddress;
      // Zeroed and sized for the longest IPv6 text, so inet_ntop always has room.
      char text[INET6_ADDRSTRLEN] = {};
      int length = ASN1_STRING_length(ip);
      if ((length == 4 && inet_ntop(AF_INET, ASN1_STRING_get0_data(ip), text, sizeof text) != nullptr) ||
          (length == 16 && inet_ntop(AF_INET6, ASN1_STRING_get0_data(ip), text, sizeof text) != nullptr)) {
        names.emplace_back(text);
      }
    }
  }
  return names;
}
