// The reservations file of one server, "config/server_%d_unmanaged.txt": the leases of the
// dynamic range, so that a restart hands every running client its address again.
#pragma once

#include <string>
#include <vector>

#include "netboot/dhcp_pool.h"

std::string ReservationsPath(int server_index);

// The file text (LF line ends) for a table of `subnet_size` entries.
std::string FormatReservations(int subnet_size, const std::vector<Reservation>& reservations);
// The reservations a file text holds, at most `subnet_size` indices.
std::vector<Reservation> ParseReservations(const std::string& text, int subnet_size);

// Reading and writing the file under the one process-wide lock (waited for at most 5 s,
// then the work is done anyway, as the file must not lose a lease). Save returns false when
// the file could not be written.
bool WriteReservationsFile(int server_index, const std::string& text);
std::string ReadReservationsFile(int server_index);
