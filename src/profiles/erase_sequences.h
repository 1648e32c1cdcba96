// The three erasure sequences of a client profile ("[FILTER_PURGE]", "[FILTER_CLEAR]",
// "[FILTER_GENERAL]"): the secure operations a client tries in order for the purge method,
// the clear method and every other method, each with the kind of drive it is allowed on.
#pragma once

#include <string>

#include "profiles/product_settings.h"

// The operation name of a code ("" for 0 or an unknown code), and the code of a name
// (exact match; 0 for an unknown name).
std::string EraseMethodName(int code);
int EraseMethodCode(const std::string& name);
// The same for activations: 0 "OFF", 1 "ON", 2 "SSD Only", 3 "HDD Only"; unknown texts are 0.
std::string EraseActiveName(int code);
int EraseActiveCode(const std::string& name);

// Number of steps before the first step without an operation.
int EraseSequenceLength(const EraseSequence& sequence);

// Reads one section's NumSequence steps (at most ten) into `sequence`, which is cleared
// first, so a shorter sequence keeps nothing of the one before.
void ReadEraseSequence(const std::string& text, const std::string& section, EraseSequence& sequence);

// The written form of one section: "\n\n[SECTION]\n", NumSequence and each step's lines.
std::string WriteEraseSequence(const std::string& section, const EraseSequence& sequence);

// Fills the three sequences from the profile text's filter sections or, when its
// [FILTER_PURGE] NumSequence is 0 or missing, builds them from its [NIST_ERASURE] values
// (already read into `settings`). All three are cleared first.
void SetupPurgeSequences(const std::string& text, ProductSettings& settings);
