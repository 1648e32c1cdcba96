// The resumable download of one file from the maker's download server.
#pragma once

#include <functional>
#include <string>

// Shows the share of a download reached ("%2.2lf %%", or "%lld KB" without a known size).
using DownloadProgress = std::function<void(const std::string&)>;

// Downloads `address` as `local_name` into `local_folder` (created when missing; a name
// that already holds the folder is taken as it is). The bytes go into a temporary file in
// that folder, renamed over the old file only once complete, so readers see the old file
// or the new one, never a part. A name whose rest below the folder would leave it is
// refused. A transfer that brings nothing before its end is reopened
// from the byte reached, until 15 such reads come in a row. When a SHA-256 is known for the
// address (KnownSha256), the bytes must have it as well. A ".zip" is then unpacked into
// the folder, every entry kept below it. Progress goes to `progress`, or without one to
// the console's status line.
// Blocks for the whole transfer (run it on a worker); gives up, with 0, no box and no
// temporary file, once the server is stopping (also while it waits to resume).
// Returns 1 when the file is in place (a zip entry that could not be unpacked is only
// logged); 0 when it is not: the address could not be opened or the name would leave the
// folder (logged), or the transfer failed, stayed incomplete, had the wrong SHA-256
// ("Checksum mismatch (SHA-256) for %s"), could not be checked because the server's list of
// digests could not be read, or could not be moved into place (each also shown in a box).
// A failure leaves the old local file untouched.
int DownloadUpdate(const std::string& address, const std::string& local_name, const std::string& local_folder,
                   const DownloadProgress& progress = {});
