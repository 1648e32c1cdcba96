// When a server's reservations file is rewritten: after its leases changed, at most every
// 2 seconds from the next-free scan, and at once when the server stops.
#pragma once

// Saves server `index`'s reservations when its leases changed since the last save, unless
// the last save is under 2 s old and `force` is false. The scan thread and a stopping
// server call it; they never write the same file at once.
void SaveChangedReservations(int index, bool force);
