/*
 * Maps command numbers to their enumerator names for the log and marks which commands are logged
 * quietly. Both are plain lookups with no state.
 */
#include "clientlink/commands.h"

const char* CommandName(int command) {
  switch (command) {
    case HB_PING: return "HB_PING";
    case HB_KILL: return "HB_KILL";
    case HB_CURRENTTIME: return "HB_CURRENTTIME";
    case HB_GET_LOGIN_CREDENTIALS: return "HB_GET_LOGIN_CREDENTIALS";
    case HB_PRINT_LABEL: return "HB_PRINT_LABEL";
    case HB_PRINT_REPORT: return "HB_PRINT_REPORT";
    case HB_DISABLE_PXE: return "HB_DISABLE_PXE";
    case HB_FILE_OP: return "HB_FILE_OP";
    case HB_DATABASE_UPLOAD: return "HB_DATABASE_UPLOAD";
    case HB_PARSE_SYSTEM_DEVICES: return "HB_PARSE_SYSTEM_DEVICES";
    case HB_GET_DRIVER_LIST: return "HB_GET_DRIVER_LIST";
    case HB_GET_DATABASE_CONFIG: return "HB_GET_DATABASE_CONFIG";
    case HB_GET_DATABASE_FIELD: return "HB_GET_DATABASE_FIELD";
    case HB_ADD_TO_REMOTE_CONTROL: return "HB_ADD_TO_REMOTE_CONTROL";
    case HB_EXECUTE_QUERY: return "HB_EXECUTE_QUERY";
    case HB_GET_ERP_ERASURE_METHOD: return "HB_GET_ERP_ERASURE_METHOD";
    case HB_SEND_ERP_ERASURE_STATUS: return "HB_SEND_ERP_ERASURE_STATUS";
    case HB_SEND_ERP_XML: return "HB_SEND_ERP_XML";
    case HB_SEND_SNAPSHOT: return "HB_SEND_SNAPSHOT";
    case HB_GET_MARKET_PRICING: return "HB_GET_MARKET_PRICING";
    case HB_GET_ERP_DEVICE_INSTRUCTIONS: return "HB_GET_ERP_DEVICE_INSTRUCTIONS";
    case HB_GET_ERP_SYSTEM_INSTRUCTIONS: return "HB_GET_ERP_SYSTEM_INSTRUCTIONS";
    case HB_SEND_ERP_HTTP_POST: return "HB_SEND_ERP_HTTP_POST";
    case HB_LISTVIEW_UPDATE: return "HB_LISTVIEW_UPDATE";
    case HB_CREATE_PDF: return "HB_CREATE_PDF";
    case HB_WAIT_FOR_TESTING: return "HB_WAIT_FOR_TESTING";
    case HB_EXECUTE: return "HB_EXECUTE";
    case HB_PROTOCOL: return "HB_PROTOCOL";
    default: return "???";
  }
}

// Only these four are quiet; HB_KILL, HB_EXECUTE and every other command are logged at the normal
// level.
bool IsQuietCommand(int command) {
  return command == HB_PING || command == HB_FILE_OP || command == HB_SEND_SNAPSHOT ||
         command == HB_LISTVIEW_UPDATE;
}
