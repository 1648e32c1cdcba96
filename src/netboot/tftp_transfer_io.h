// The sending side of a transfer slot's socket behind one small interface, so that the
// protocol of a transfer runs against a stub in tests. The real socket is TftpSocketIo
// (tftp_socket_io.h); what the client sends reaches the transfer through TftpLoop.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

// One DATA packet: its 4-byte header and the payload, which stays where it lies (cache bytes
// or the read-ahead buffer) until SendData returns.
struct TftpDataPacket {
  uint8_t header[4];
  const uint8_t* payload;
  size_t length;
};

class TftpTransferIo {
 public:
  virtual ~TftpTransferIo() = default;
  // Ties the socket to `client` for this transfer and drops datagrams left from an earlier
  // one. False when that fails.
  virtual bool Connect(const sockaddr_in& client) = 0;
  // Unties the socket again at the end of the transfer.
  virtual void Disconnect() = 0;
  // One packet (OACK, ERROR) to the client; false when it did not go out whole.
  virtual bool Send(const uint8_t* bytes, size_t size) = 0;
  // DATA packets in order; false when one did not go out (errno says why).
  virtual bool SendData(const TftpDataPacket* packets, size_t count) = 0;
};
