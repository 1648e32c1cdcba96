// The console's HTTPS pair: made once, checked with the openssl program, reused while it
// fits the address, or taken from the operator's files.
#include "console/console_tls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/fs.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// Load expects LoadConsoleCertificate to succeed and returns its pair, Openssl runs the openssl
// program with stderr merged into the returned text and expects exit status 0, and MakePair writes
// name.key and name.crt, a self-signed 30-day RSA pair with the given subjectAltName.
class ConsoleTlsTest : public TempFolderTest {
 protected:
  ConsoleCertificate Load(const std::string& address, const std::string& certificate = {},
                          const std::string& key = {}) {
    ConsoleCertificate pair;
    std::string error;
    EXPECT_TRUE(LoadConsoleCertificate(address, certificate, key, pair, error)) << error;
    return pair;
  }

  static std::string Openssl(const std::string& arguments) {
    std::string out;
    EXPECT_EQ(RunCommand("openssl " + arguments + " 2>&1", out), 0) << out;
    return out;
  }

  static void MakePair(const std::string& name, const std::string& alt) {
    // certs is created whatever the name, so both names under certs/ and bare names in the working
    // folder can be written.
    fs::CreateDirectories("certs");
    std::string out;
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=bench -addext subjectAltName=" +
                             alt + " -keyout " + name + ".key -out " + name + ".crt 2>&1",
                         out),
              0)
        << out;
  }
};

TEST_F(ConsoleTlsTest, AMadePairNamesTheAddressAndKeepsItsKeyPrivate) {
  struct Case {
    std::string address;
    std::string alt_name;
  };
  for (const Case& c : {Case{"10.77.3.1", "IP Address:10.77.3.1"}, Case{"192.168.40.7", "IP Address:192.168.40.7"}}) {
    SCOPED_TRACE(c.address);
    ConsoleCertificate pair = Load(c.address);
    std::string crt, key;
    ASSERT_TRUE(fs::ReadFile("config/console.crt", crt));
    ASSERT_TRUE(fs::ReadFile("config/console.key", key));
    EXPECT_EQ(crt, pair.certificate_pem);
    EXPECT_EQ(key, pair.key_pem);
    struct stat st {};
    ASSERT_EQ(::stat("config/console.key", &st), 0);
    // The generated key is readable and writable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_NE(Openssl("x509 -in config/console.crt -noout -ext subjectAltName").find(c.alt_name), std::string::npos);
    EXPECT_NE(Openssl("x509 -in config/console.crt -noout -subject -nameopt RFC2253").find("CN=" + c.address),
              std::string::npos);
    // Valid now, and for no more than 825 days.
    std::string out;
    // -checkend exits 0 only if the certificate still holds N seconds from now. 86400 is one day
    // ahead, and 826 × 86400 is the first whole day past the limit.
    EXPECT_EQ(RunCommand("openssl x509 -in config/console.crt -noout -checkend 86400", out), 0);
    EXPECT_NE(RunCommand("openssl x509 -in config/console.crt -noout -checkend " + std::to_string(826 * 86400), out), 0);
    // The key is the certificate's.
    EXPECT_EQ(Openssl("x509 -in config/console.crt -noout -pubkey"), Openssl("pkey -in config/console.key -pubout"));
    // The made certificate names exactly the address and nothing else.
    EXPECT_EQ(CertificateNames(pair.certificate_pem), std::vector<std::string>{c.address});
    // Nothing is left of the temporary files.
    EXPECT_EQ(fs::ListSorted("config"), (std::vector<std::string>{"console.crt", "console.key"}));
  }
}

TEST_F(ConsoleTlsTest, APairIsReusedWhileItFitsTheAddressAndMadeAnewOtherwise) {
  ConsoleCertificate first = Load("10.77.3.1");
  // Loading again for the same address returns the stored certificate rather than making a new
  // one.
  EXPECT_EQ(Load("10.77.3.1").certificate_pem, first.certificate_pem);
  // A key that was copied back with looser rights is made private again.
  ASSERT_EQ(::chmod("config/console.key", 0644), 0);
  // The key's contents are unchanged; only its mode is put back to 0600.
  EXPECT_EQ(Load("10.77.3.1").key_pem, first.key_pem);
  struct stat st {};
  ASSERT_EQ(::stat("config/console.key", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A different address gets a new pair that names only the new address.
  ConsoleCertificate other = Load("10.77.4.1");
  EXPECT_NE(other.certificate_pem, first.certificate_pem);
  EXPECT_EQ(CertificateNames(other.certificate_pem), std::vector<std::string>{"10.77.4.1"});
  // A damaged certificate, or a key that is not its own, is replaced too.
  WriteFile("config/console.crt", "-----BEGIN CERTIFICATE-----\n\x01\x02\n");
  // A file holding no readable certificate after its header is replaced by a new pair for the
  // current address.
  ConsoleCertificate mended = Load("10.77.4.1");
  EXPECT_EQ(CertificateNames(mended.certificate_pem), std::vector<std::string>{"10.77.4.1"});
  MakePair("stray", "IP:10.77.4.1");
  // The stray key belongs to a certificate for the right address, but not to config/console.crt,
  // so the mismatch alone forces a new pair. The check after it shows certificate and key agree
  // again.
  WriteFile("config/console.key", ReadFile("stray.key"));
  ConsoleCertificate rekeyed = Load("10.77.4.1");
  EXPECT_NE(rekeyed.key_pem, ReadFile("stray.key"));
  EXPECT_EQ(Openssl("x509 -in config/console.crt -noout -pubkey"), Openssl("pkey -in config/console.key -pubout"));
}

TEST_F(ConsoleTlsTest, TheOperatorsPairIsServedAsItIs) {
  MakePair("certs/site", "DNS:bench.example,IP:10.77.5.1");
  // The operator's files are returned byte for byte with all their names kept, and no pair is made
  // in config.
  ConsoleCertificate pair = Load("10.77.5.1", "certs/site.crt", "certs/site.key");
  EXPECT_EQ(pair.certificate_pem, ReadFile("certs/site.crt"));
  EXPECT_EQ(pair.key_pem, ReadFile("certs/site.key"));
  EXPECT_EQ(CertificateNames(pair.certificate_pem), (std::vector<std::string>{"bench.example", "10.77.5.1"}));
  EXPECT_FALSE(fs::Exists("config/console.crt"));

  MakePair("certs/other", "IP:10.77.5.1");
  // The site's key with a passphrase: refused at once, never asked for on the terminal.
  Openssl("pkey -in certs/site.key -aes256 -passout pass:x -out certs/locked.key");
  struct Case {
    std::string certificate, key, error;
  };
  // Each refusal leaves the key empty and names its reason: only one of the two paths given, an
  // unreadable certificate, a key from another pair or a key given as the certificate, and an
  // encrypted key.
  for (const Case& c : {Case{"certs/site.crt", "", "only one"}, Case{"", "certs/site.key", "only one"},
                        Case{"certs/missing.crt", "certs/site.key", "cannot read"},
                        Case{"certs/site.crt", "certs/other.key", "belongs together"},
                        Case{"certs/site.key", "certs/site.key", "belongs together"},
                        Case{"certs/site.crt", "certs/locked.key", "encrypted keys are not supported"}}) {
    SCOPED_TRACE(c.certificate + " " + c.key);
    ConsoleCertificate refused;
    std::string error;
    EXPECT_FALSE(LoadConsoleCertificate("10.77.5.1", c.certificate, c.key, refused, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(refused.key_pem.empty());
  }
  // A refused load never falls back to making a pair of its own.
  EXPECT_FALSE(fs::Exists("config/console.crt"));
}

}  // namespace
