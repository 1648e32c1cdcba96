// The numbered commands of the client link and their names.
#pragma once

enum Command {
  HB_PING = 100,
  HB_KILL = 101,
  HB_CURRENTTIME = 107,
  HB_GET_LOGIN_CREDENTIALS = 108,
  HB_PRINT_LABEL = 109,
  HB_PRINT_REPORT = 110,
  HB_DISABLE_PXE = 112,
  HB_FILE_OP = 113,
  HB_DATABASE_UPLOAD = 200,
  HB_PARSE_SYSTEM_DEVICES = 201,
  HB_GET_DRIVER_LIST = 202,
  HB_GET_DATABASE_CONFIG = 203,
  HB_GET_DATABASE_FIELD = 204,
  HB_ADD_TO_REMOTE_CONTROL = 205,
  HB_EXECUTE_QUERY = 206,
  HB_GET_ERP_ERASURE_METHOD = 207,
  HB_SEND_ERP_ERASURE_STATUS = 208,
  HB_SEND_ERP_XML = 209,
  HB_SEND_SNAPSHOT = 210,
  HB_GET_MARKET_PRICING = 211,
  HB_GET_ERP_DEVICE_INSTRUCTIONS = 212,
  HB_GET_ERP_SYSTEM_INSTRUCTIONS = 213,
  HB_SEND_ERP_HTTP_POST = 214,
  HB_LISTVIEW_UPDATE = 219,
  HB_CREATE_PDF = 220,
  HB_WAIT_FOR_TESTING = 221,
  HB_EXECUTE = 222,
  HB_PROTOCOL = 900,
};

// Every number of the command set, in the order above.
constexpr Command kCommandSet[] = {
    HB_PING, HB_KILL, HB_CURRENTTIME, HB_GET_LOGIN_CREDENTIALS, HB_PRINT_LABEL, HB_PRINT_REPORT, HB_DISABLE_PXE,
    HB_FILE_OP, HB_DATABASE_UPLOAD, HB_PARSE_SYSTEM_DEVICES, HB_GET_DRIVER_LIST, HB_GET_DATABASE_CONFIG,
    HB_GET_DATABASE_FIELD, HB_ADD_TO_REMOTE_CONTROL, HB_EXECUTE_QUERY, HB_GET_ERP_ERASURE_METHOD,
    HB_SEND_ERP_ERASURE_STATUS, HB_SEND_ERP_XML, HB_SEND_SNAPSHOT, HB_GET_MARKET_PRICING,
    HB_GET_ERP_DEVICE_INSTRUCTIONS, HB_GET_ERP_SYSTEM_INSTRUCTIONS, HB_SEND_ERP_HTTP_POST, HB_LISTVIEW_UPDATE,
    HB_CREATE_PDF, HB_WAIT_FOR_TESTING, HB_EXECUTE, HB_PROTOCOL,
};

// Codes of the replies and of the continuation message.
constexpr int kReplyAck = 1;
constexpr int kReplyError = 10;
constexpr int kReplyNotReady = 17;
constexpr int kReplyDataFollows = 18;
constexpr int kContinueEnd = 500;
constexpr int kContinueMore = 501;

// The command's name ("HB_PING"), "???" for a number without one.
const char* CommandName(int command);

// The four frequent commands: logged only at level 2, and they quiet the session's
// end-of-session line below that level.
bool IsQuietCommand(int command);
