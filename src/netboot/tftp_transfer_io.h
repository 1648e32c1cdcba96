// The socket of a transfer slot behind one small interface, so that the protocol of a
// transfer runs against a stub in tests. The real socket is TftpSocketIo (tftp_socket_io.h).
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

struct TftpReceived {
  enum Kind { kDatagram, kTimedOut, kError };
  Kind kind = kTimedOut;
  size_t length = 0;  // kDatagram: bytes in the buffer (may be 0)
  int error = 0;      // kError: errno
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
  // The client's next datagram, waiting at most the acknowledgement wait (kTftpAckWaitMs)
  // after the last send. A stop of the server ends the wait early with a datagram of 0 bytes.
  virtual TftpReceived Receive(uint8_t* buffer, size_t capacity) = 0;
};
