// The client profile file as text: the exact layout the clients read, and the reader with
// its order of sections and its rules for older keys. No file access, no locks.
#pragma once

#include <string>

#include "profiles/product_settings.h"

// The whole file (LF line ends; the file on disk has CR LF): [COMMENT] with INI_VERSION 1,
// then every section of the catalogue in written order, each key padded to its column, then
// the three erasure-sequence sections.
std::string FormatProductINI(const ProductSettings& settings);

struct ProfileReadOptions {
  bool read_printer = true;        // false while the server has a label printer of its own
  bool rebuild_sequences = false;  // run SetupPurgeSequences on the text
};

// Reads a profile text into `settings`: values marked "set before every read" are set, the
// keys are read in the reader's section order (a missing key keeps the value held), and
// the older keys and empty defaults are applied.
void ParseProductINI(const std::string& text, ProductSettings& settings, const ProfileReadOptions& options);
