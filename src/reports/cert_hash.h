// The certification hashes of device logs and the short hash of the system XML. All work on
// the text-mode view of a log (log_text.h). Values are 45 characters: five groups of a blank
// and 8 lower-case hex digits, the SHA-1 digest bytes in order.
#pragma once

#include <string>

constexpr size_t kCertHashLength = 45;
constexpr size_t kShortHashLength = 14;

// Version 2 over a log file: 1 and the value in `out`; -1 when out or the path is missing,
// -2 when the file is empty or absent, -3 when memory runs out, -4 when it cannot be opened.
int ComputeLogHashV2(const std::string& path, std::string* out);
// Version 2 over a text already in text-mode form; empty for an empty text.
std::string LogHashV2OfText(const std::string& text);

// Version 1 (older logs, verification only); `out` is left empty on any failure.
void ComputeLogHashV1(const std::string& path, std::string* out);
std::string LogHashV1OfText(const std::string& text);

// The legacy seal: true when `stored` matches the log's "Seeds" line, the device serial,
// its method and its result code (1 passed, anything else failed).
bool CheckLegacyLogSeal(const std::string& log_text, const std::string& serial,
                        const std::string& method, int result_code, const std::string& stored);

// The 14-digit short hash of `text`; `out` is left empty on failure.
void ComputeShortHash(const std::string& text, std::string* out);
