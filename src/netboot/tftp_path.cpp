/*
 * Reduces a client's requested file name to a backslash path and learns, from a loader request,
 * its folder, EFI flag and architecture. Later requests are rewritten into that folder, into the
 * server's WIM image tree, into the matching BCD file or onto the resources DLL. A mapped path is
 * served only when TftpUnderRoot finds it under the TFTP folder. The remaining functions format
 * client-list status lines.
 */
#include "netboot/tftp_path.h"

#include <cctype>

#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string TftpRequestPath(const std::string& file) {
  std::string path = file;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // Only one leading separator is dropped: "/TFTP/x64/a.efi" becomes "TFTP\x64\a.efi", while "//a"
  // keeps one backslash.
  if (!path.empty() && path[0] == '\\') path.erase(0, 1);
  return path;
}

bool TftpIsLoader(const std::string& path) {
  std::string lower = LowerCase(path);
  return EndsWith(lower, ".efi") || EndsWith(lower, ".n12");
}

TftpLoader TftpLearnLoader(const std::string& path) {
  TftpLoader loader;
  size_t cut = path.rfind('\\');
  loader.folder = cut == std::string::npos ? "" : path.substr(0, cut);
  std::string lower = LowerCase(path);
  loader.efi = Contains(lower, ".efi");
  bool pxeboot = Contains(lower, "pxeboot.n12");
  // A pxeboot.n12 name carries no architecture, so its folder decides; an unrecognised loader
  // keeps architecture 0.
  if (Contains(lower, "bootia32.efi") || (pxeboot && Contains(lower, "\\x86\\"))) {
    loader.architecture = 6;
  } else if (Contains(lower, "bootx64.efi") || (pxeboot && Contains(lower, "\\x64\\"))) {
    loader.architecture = 9;
  } else if (Contains(lower, "bootaa64.efi")) {
    loader.architecture = 11;
  }
  return loader;
}

std::string TFTP_MapPath(const std::string& path, const TftpLoader& loader, int jumbo, const TftpImages& images,
                         bool* bad_wim) {
  std::string mapped = path;
  // The check ignores case: a path already naming the loader folder stays as it is, and any other
  // path is put under the folder. An empty folder is contained in every path, so nothing is
  // prefixed.
  if (!Contains(LowerCase(mapped), LowerCase(loader.folder))) mapped = loader.folder + "\\" + mapped;
  if (Contains(LowerCase(mapped), "boot.wim")) {
    std::string lower = LowerCase(mapped);
    std::string tree, image;
    // When several tree names occur, the last matching test wins: arm64 over x64 over x86.
    if (Contains(lower, "\\x86\\")) tree = "x86", image = images.x86;
    if (Contains(lower, "\\x64\\")) tree = "x64", image = images.x64;
    if (Contains(lower, "\\arm64\\")) tree = "arm64", image = images.arm64;
    // A boot.wim path under a folder with no image name is left unchanged and is reported through
    // bad_wim.
    if (!image.empty()) {
      mapped = "TFTP\\" + tree + "\\sources\\" + image;
    } else if (bad_wim != nullptr) {
      *bad_wim = true;
    }
  }
  // This match is case-sensitive. Everything after "BCD" is cut off; for EFI loaders jumbo 4 turns
  // "TFTP\x64\Boot\BCD" into "TFTP\x64\Boot\BCD_4K.efi", and any value other than 4 or 8 gives
  // BCD.efi.
  size_t bcd = mapped.find("BCD");
  if (bcd != std::string::npos) {
    mapped.erase(bcd + 3);
    if (loader.efi) mapped.replace(bcd, 3, jumbo == 8 ? "BCD_8K.efi" : jumbo == 4 ? "BCD_4K.efi" : "BCD.efi");
  }
  // bootres.dll always comes from the loader folder's Boot\Resources, whatever path the client
  // asked for.
  if (Contains(LowerCase(mapped), "bootres.dll")) mapped = loader.folder + "\\Boot\\Resources\\bootres.dll";
  return mapped;
}

bool TftpUnderRoot(const std::string& path, std::string& rest) {
  // The prefix test ignores case: "tftp\x64\a" gives rest "x64\a".
  if (path.size() < 5 || LowerCase(path.substr(0, 5)) != "tftp\\") return false;
  rest = path.substr(5);
  return true;
}

std::string TftpFileName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TftpProgressText(const std::string& path, uint64_t done, uint64_t size, bool final) {
  if (final) return FormatText("%-36s   100%%", path.c_str());
  double percent = size == 0 ? 0.0 : 100.0 * static_cast<double>(done) / static_cast<double>(size);
  // Until the final call the text never shows 100%; a size of 0 shows 0.0%.
  if (percent >= 100.0) percent = 99.9;
  // Three pad spaces before one integer digit and two before two digits keep the percentage column
  // aligned.
  if (percent < 10.0) return FormatText("%-36s   %1.1f%%", path.c_str(), percent);
  return FormatText("%-36s  %2.1f%%", path.c_str(), percent);
}

std::string TftpStartText(const std::string& path) { return FormatText("%-36s   0%%", path.c_str()); }

std::string TftpNotFoundText(const std::string& path) { return FormatText("%-36s Not Found", path.c_str()); }
