// The command dispatcher: runs one command's whole exchange on a session's connection.
#pragma once

#include "clientlink/session.h"

// Runs `command` as the command table says: reads its messages, sends its replies and
// hands its work on. Returns when the exchange is complete or a receive failed (the
// connection is then broken); never closes the connection.
void DispatchCommand(Session& session, int command);
