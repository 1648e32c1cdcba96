// The account management of an Administrator session: GET /api/operators (the accounts
// without their hashes, the groups, the privilege names, the header values and the window
// title) and POST /api/operators with a form body naming the action.
#pragma once

#include "console/console_sessions.h"
#include "platform/http_front.h"

// Answers GET and POST /api/operators for `session` (403 unless it is Administrator's).
// POST form body: action = add | password | privileges | settings | savegroup, with name,
// password, group, privileges (names joined with ","), loginRequired, durationType and
// restriction as the action needs. add: {"result":77}, 409 "User Already Exists!";
// password: {"result":1}, 404 for an unknown name; the others {"ok":true}. Refused input:
// 400 {"error": reason}, no file changed. Every change is audited.
HttpResponse OperatorsRoute(const HttpRequest& request, const ConsoleSession& session);
