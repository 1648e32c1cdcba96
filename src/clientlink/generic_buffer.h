// The intake of generic buffers (key, size, data) and of the snapshot file, with each
// command's step on what was received.
#pragma once

#include "clientlink/session.h"

// Receives one generic buffer and runs `command`'s step on it. Returns the intake record's
// index, or -1 when nothing was stored (key or size refused: the connection is then broken,
// so that no acknowledgement follows an upload that was not taken).
int Sock_GetGenericBuffer(Session& session, int command);

// The HB_SEND_SNAPSHOT exchange. Returns 1 when the snapshot was received and
// acknowledged; 0 when it ended early (unknown client: no reply, nothing more read).
int ReceiveGenericFile(Session& session);

// Sends the acknowledgement of an upload (buffer or file) taken whole, counting it when it
// went out. Returns as SendReplyCode does.
int AcknowledgeUpload(Connection& link);
