// The intake ring: 2,048 records used in turn, one per generic buffer received. A record
// keeps what other sessions may look at (key, status, driver list); the data itself stays
// with the session that received it. Every field here is read and written under the ring's
// lock, so a driver list has one owner at a time and is freed by whoever drops it last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr int kIntakeRingSize = 2048;

// Status of a record: lookup running, no driver list will come, ready.
constexpr int kIntakeInProgress = 0;
constexpr int kIntakeNoList = -1;
constexpr int kIntakeReady = 1;

// A use of a record: its index and a number that tells it from later uses of the same
// record after the ring came round.
struct IntakeTicket {
  int index = -1;
  uint64_t use = 0;
};

// Takes the next record (after 2047 comes 0), drops whatever it held, and stores key,
// command, status 0 and the time received.
IntakeTicket TakeIntakeRecord(const std::string& key, int command);

// Changes the record's status, or stores its finished driver list (status ready). A ticket
// whose record was taken again meanwhile changes nothing.
void SetIntakeStatus(const IntakeTicket& ticket, int status);
void SetIntakeResult(const IntakeTicket& ticket, std::shared_ptr<const std::string> list);
// The driver list was delivered: clears key and list, so that no one asks for it again.
void ClearIntakeRecord(const IntakeTicket& ticket);

// HB_GET_DRIVER_LIST's look-up among the records of HB_PARSE_SYSTEM_DEVICES.
struct DriverListClaim {
  enum Outcome { kNone, kNoList, kNotReady, kReady } outcome = kNone;
  int index = -1;
  std::shared_ptr<const std::string> list;  // kReady: now the caller's; the record forgets it
};
DriverListClaim ClaimDriverList(const std::string& key);

// Empties the ring (tests).
void ResetIntakeRing();
