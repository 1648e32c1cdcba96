// Device logs as text: how they are read back (the Windows text-mode view every hash and
// reader works on) and how text is appended to them.
#pragma once

#include <string>

// The byte Windows text mode treats as the end of a file when reading.
constexpr char kLogEndOfFileByte = 0x1A;

// Turns raw file bytes into the text-mode view: each CR LF becomes LF, reading stops at the
// end-of-file byte 0x1A, and every NUL becomes a blank. Lone CRs are kept.
std::string LogTextFromBytes(const std::string& bytes);

// Reads a device log (path text in Windows form) into its text-mode view. False when the
// file cannot be read; an empty file gives true and an empty text.
bool ReadLogText(const std::string& path, std::string& text);

// True for the encrypted ".elog" files, which are never read, labelled or appended to.
bool IsElogPath(const std::string& path);

// Appends `text` to the log, each LF written as CR LF; does nothing (and succeeds) for an
// ".elog" path. Returns 0 when the path is empty or the file cannot be opened or written.
int AppendLogText(const std::string& path, const std::string& text);
