// The certificate a console reachable from other hosts serves HTTPS with: the operator's
// pair from "config\console.ini" ([CONSOLE] CERTIFICATE and KEY), else a self-signed pair made
// once for the console's address and kept as "config\console.crt" and "config\console.key".
#pragma once

#include <string>
#include <vector>

struct ConsoleCertificate {
  std::string certificate_pem;
  std::string key_pem;
};

// The pair for `address` (the listener's IP address, written into a new certificate's
// subjectAltName). A made pair is reused while it fits the address, its key kept at mode 0600.
// False with `error` set when the configured files cannot be read, their key is encrypted (no
// passphrase is asked for), or a new pair cannot be made or saved (the key with mode 0600,
// both atomically).
bool LoadConsoleCertificate(const std::string& address, const std::string& certificate_path,
                            const std::string& key_path, ConsoleCertificate& out, std::string& error);

// The host names and addresses a certificate is for (its subjectAltName entries), which the
// console accepts as its own in requests' Host.
std::vector<std::string> CertificateNames(const std::string& certificate_pem);
