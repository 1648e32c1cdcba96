// One transfer as a state machine driven by its client's datagrams and its acknowledgement
// time-out, so that one thread can serve many slots: every call returns at once, and says
// whether the transfer still waits for the client.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "netboot/tftp_server.h"
#include "netboot/tftp_slot.h"
#include "netboot/tftp_source.h"
#include "netboot/tftp_transfer_io.h"
#include "netboot/tftp_window.h"

class TftpTransfer {
 public:
  // `server`, `slot` and `io` outlive the transfer; `client` sent the request.
  TftpTransfer(TftpServer& server, TftpSlot& slot, TftpTransferIo& io, const sockaddr_in& client);

  // Answers the request (or refuses a write or a malformed one). True while the transfer
  // waits for the client; false once it ended and the socket is untied again.
  bool Begin(const uint8_t* request, size_t length);
  // A datagram from the client, an error the socket reported (errno), or the end of the
  // acknowledgement wait (Deadline). Each returns as Begin does.
  bool OnDatagram(const uint8_t* packet, size_t length);
  bool OnError(int error);
  bool OnTimeout();
  // Ends a waiting transfer without sending anything more (the server stops).
  void Stop();
  // Steady ms at which the wait for the client's acknowledgement ends.
  int64_t Deadline() const { return deadline_; }

 private:
  // How a transfer ended: a client that aborts once the OACK told it the size asked for the
  // size only, which is neither a completed nor a failed transfer.
  enum class Ending { kCompleted, kFailed, kSizeOnly };
  enum AckResult { kAckAll = 1, kAckFinal = -100, kAckTimeout = -1, kAckExpectedAbort = -5, kAckError = -10, kAckNone = 0 };

  bool AnswerRequest(const TftpRequest& request);
  bool FindSource();
  AckResult ReadAck(const uint8_t* packet, size_t length);
  bool AfterAck(AckResult result);
  bool SendOack();
  bool SendRound();
  bool SendWindow();
  bool End(Ending how);
  void SendError(uint16_t code, const std::string& message, bool send, int level);
  void LogLine(uint16_t code, const std::string& message);
  void Progress(bool final);
  void Complete();
  bool Send(const std::string& packet);

  TftpServer& server_;
  TftpSlot& slot_;
  TftpTransferIo& io_;
  sockaddr_in client_;
  TftpSettings view_;
  uint32_t ip_ = client_.sin_addr.s_addr;

  std::string path_;  // requested file after mapping
  TftpLoader loader_;
  TftpSource source_;
  TftpNegotiated options_;
  std::optional<TftpWindow> window_;
  std::string oack_;
  bool expecting_abort_ = false;
  bool oack_out_ = false;  // only the OACK is out: ACK 0 answers it
  bool client_ended_oack_ = false;  // the client answered the OACK with an ERROR
  int timeouts_ = 0;
  int rounds_ = 0;
  int64_t deadline_ = 0;
  bool counted_active_ = false;  // in the transfers-active gauge
  uint64_t counted_bytes_ = 0;   // file bytes added to the sent-bytes counter
  std::vector<TftpDataPacket> packets_;  // one window, sized once for the negotiated window
};
