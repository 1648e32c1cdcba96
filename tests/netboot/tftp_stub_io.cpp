#include "tftp_stub_io.h"

#include <memory>

#include "netboot/tftp_packet.h"
#include "tftp_test_packets.h"

bool StubTransferIo::Send(const uint8_t* bytes, size_t size) {
  sent_.emplace_back(reinterpret_cast<const char*>(bytes), size);
  since_wait_.push_back(sent_.back());
  return true;
}

bool StubTransferIo::SendData(const TftpDataPacket* packets, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::string packet(reinterpret_cast<const char*>(packets[i].header), 4);
    packet.append(reinterpret_cast<const char*>(packets[i].payload), packets[i].length);
    sent_.push_back(packet);
    since_wait_.push_back(packet);
  }
  return true;
}

std::optional<std::string> StubTransferIo::Answer() {
  std::optional<std::string> answer = client_(since_wait_);
  rounds_.push_back(std::move(since_wait_));
  since_wait_.clear();
  return answer;
}

StubTransferIo::Client ScriptedClient(std::vector<std::optional<std::string>> answers) {
  auto next = std::make_shared<size_t>(0);
  return [answers = std::move(answers), next](const std::vector<std::string>&) -> std::optional<std::string> {
    if (*next < answers.size()) return answers[(*next)++];
    return ClientError(0, "enough");
  };
}

StubTransferIo::Client DownloadingClient(std::string* data) {
  auto expected = std::make_shared<uint16_t>(1);
  return [data, expected](const std::vector<std::string>& sent) -> std::optional<std::string> {
    for (const std::string& packet : sent) {
      if (TftpOpcodeOf(packet) == kTftpOack) return ClientAck(0);
      if (TftpOpcodeOf(packet) != kTftpData || TftpFieldOf(packet) != *expected) continue;
      data->append(packet, 4);
      ++*expected;
    }
    return ClientAck(static_cast<uint16_t>(*expected - 1));
  };
}

std::string ClientAck(uint16_t block) { return TftpBuildAck(block); }

std::string ClientError(uint16_t code, const std::string& text) { return TftpBuildError(code, text); }
