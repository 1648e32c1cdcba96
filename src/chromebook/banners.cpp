// The start, PASS and FAIL banners a device's terminal shows (echo -e, so colours come from
// the escape sequences in the text; nothing in the art may be special inside double quotes).
#include <array>
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/scripts.h"

namespace {

constexpr std::array<const char*, 5> kNameArt = {
    "##   ## ####### ######  ##   ##  #####  ##   ##",
    "### ### ##      ##   ## ##   ## ##   ##  ## ##",
    "## # ## #####   ######  ##   ## ##   ##   ###",
    "##   ## ##      ##  ##   ## ##  ##   ##  ## ##",
    "##   ## ####### ##   ##   ###    #####  ##   ##",
};
constexpr const char* kEdition = "Chromebook and Mac Diagnostics Edition";

constexpr std::array<const char*, 9> kPassArt = {
    "#######     ##     ######   ######",
    "##    ##   ####   ##    ## ##    ##",
    "##    ##  ##  ##  ##       ##",
    "##    ## ##    ## ##       ##",
    "#######  ##    ##  ######   ######",
    "##       ########       ##       ##",
    "##       ##    ##       ##       ##",
    "##       ##    ## ##    ## ##    ##",
    "##       ##    ##  ######   ######",
};

constexpr std::array<const char*, 9> kFailArt = {
    "########    ##    #### ##",
    "##         ####    ##  ##",
    "##        ##  ##   ##  ##",
    "##       ##    ##  ##  ##",
    "######   ##    ##  ##  ##",
    "##       ########  ##  ##",
    "##       ##    ##  ##  ##",
    "##       ##    ##  ##  ##",
    "##       ##    ## #### ########",
};

// The PASS and FAIL art are shifted by these 28 spaces; the start banner uses its own two-space
// indent.
const std::string kIndent(28, ' ');

template <size_t N>
std::string Indented(const std::array<const char*, N>& art) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    // Lines are joined with no trailing newline, so each caller adds its own spacing after the
    // art.
    if (i > 0) out += '\n';
    out += kIndent + art[i];
  }
  return out;
}

}  // namespace

std::string StartBanner() {
  std::string text = "\n";
  for (const char* line : kNameArt) text += std::string("  ") + line + "\n";
  text += std::string("\n  ") + kEdition + "\n";
  // The result is shell text: clear runs first, then a single echo whose double-quoted argument
  // spans several lines.
  return "clear\necho -e \"" + text + "\";\n";
}

std::string PassBanner() {
  // The C++ "\\e" reaches the shell as \e, which echo -e turns into an escape: [32m selects green,
  // and [m at the end resets the colour. FAIL uses [31m, which is red.
  return "echo -e \"\n\n\n\\e[32m" + Indented(kPassArt) + "\n\n\\e[m\"";
}

std::string FailBanner(const std::string& reason) {
  // The reason is the only text not fixed in this file, so it alone is escaped for double quotes
  // before it is embedded.
  return "echo -e \"\n\n\n\\e[31m" + Indented(kFailArt) + "\n\n" + kIndent + "REASON :  " +
         DoubleQuoteEscaped(reason) + "\n\\e[m\"";
}
