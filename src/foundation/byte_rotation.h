// The byte rotation that scrambles wipe-method files, the operator file and the headers of
// update packages: byte i (from 0) turns left by ((i + 1) mod 8) bits when written and right
// by the same count when read. Every eighth byte is therefore stored as it is.
#pragma once

#include <string>

// The stored form of `plain`; same length.
std::string ScrambleBytes(const std::string& plain);
// The plain form of `stored`; UnscrambleBytes(ScrambleBytes(x)) == x for every x.
std::string UnscrambleBytes(const std::string& stored);
