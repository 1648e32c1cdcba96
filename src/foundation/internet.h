// Internet access: one session (the access settings in force) through which every plain
// HTTP(S) GET of the server is opened. An address is tried over HTTPS first and then over
// HTTP; once HTTP has worked after HTTPS failed, HTTPS stays off for the rest of the run.
#pragma once

#include <memory>
#include <string>

#include "foundation/internet_request.h"

struct Parts;

// Opens `address` by the rule above. retry_count < 0: nothing; 0: one attempt of each
// scheme; n: n + 1 attempts, 1 second apart (1 also forces a fresh copy). An answer that is
// not a success (4xx, 5xx) is a failed open, logged, and neither retried nor a reason to
// fall back to HTTP. The session's proxy credentials are applied. Nothing while no session
// is open. The request may be used and closed (destroyed) on any one thread. Logged
// addresses have their access words masked. `refused_status`, when given, gets the status of
// an answer that was not a success (404...), 0 when none came or the open worked.
std::unique_ptr<InternetRequest> OpenURL(const std::string& address, int retry_count, long* refused_status = nullptr);

// Applies proxy credentials to the request's later sends. 0 (nothing done) for a missing
// request, or when ProxyCredentialsUsable refuses them; 1 when applied.
int SetProxyCredentials(InternetRequest* request, const std::string& user, const std::string& password);

// The connection test: opens the session and fetches "/software/HTTP_TEST.txt" from the
// download server of "config/hosts.ini" (nothing when none is set). Returns 1 when
// connected. With `force`, or on success, the result is whether the session is open;
// without it a failed test closes the session and returns 0. Short time limits keep a
// machine without network from waiting.
int TestForInternetConnection(bool force);

// The result of the last connection test, and whether a session is open.
bool InternetConnected();
// Whether the last connection test fetched the test file. A forced test keeps the session
// open (InternetConnected) even when its fetch failed; this tells the two apart.
bool InternetTestPassed();
bool InternetSessionOpen();
// Whether HTTPS has been switched off for this run.
bool HttpsDisabled();

// Closes the session and clears the flags, as at the start of a run (tests).
void ResetInternetAccess();

// Start-up's connection test: reads the access settings and runs the test unforced. Also
// adds the foundation's metric families (RegisterFoundationMetrics).
void RegisterFoundationInternet(Parts& parts);
