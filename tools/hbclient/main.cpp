// hbclient: a command-line client of the client link. Sends one command with its messages,
// prints every reply on its own line and ends the connection.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clientlink/commands.h"
#include "clientlink/link_client.h"
#include "clientlink/socket_table.h"

namespace {

// How a command's exchange goes: what the client sends after the command, and how many
// replies come back.
enum class Sends { kNothing, kOneText, kGenericBuffer, kSystemTexts, kSnapshot };

// One row per command: number is sent first on the link, sends picks what SendMessages writes
// next, and replies is how many texts main reads back. arguments is the usage text shown by the
// help and by the error for a failed send.
struct CommandForm {
  const char* word;
  int number;
  Sends sends;
  int replies;
  const char* arguments;
};

// main matches by word or by number, and the last matching row wins; otherwise the row order only
// sets the help listing.
constexpr CommandForm kForms[] = {
    {"ping", HB_PING, Sends::kNothing, 1, ""},
    {"time", HB_CURRENTTIME, Sends::kNothing, 1, ""},
    {"credentials", HB_GET_LOGIN_CREDENTIALS, Sends::kNothing, 1, ""},
    {"protocol", HB_PROTOCOL, Sends::kNothing, 1, ""},
    {"label", HB_PRINT_LABEL, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"report", HB_PRINT_REPORT, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"disablepxe", HB_DISABLE_PXE, Sends::kOneText, 0, "\"WORD MAC MINUTES\""},
    {"fileop", HB_FILE_OP, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"dbupload", HB_DATABASE_UPLOAD, Sends::kGenericBuffer, 2, "KEY DATA"},
    {"devices", HB_PARSE_SYSTEM_DEVICES, Sends::kGenericBuffer, 3, "KEY DATA"},
    {"driverlist", HB_GET_DRIVER_LIST, Sends::kOneText, 1, "KEY"},
    {"dbconfig", HB_GET_DATABASE_CONFIG, Sends::kGenericBuffer, 3, "KEY PROFILE"},
    {"dbfield", HB_GET_DATABASE_FIELD, Sends::kGenericBuffer, 2, "KEY PROFILE:QUERY"},
    {"remote", HB_ADD_TO_REMOTE_CONTROL, Sends::kOneText, 1, "TEXT"},
    {"query", HB_EXECUTE_QUERY, Sends::kGenericBuffer, 1, "KEY PROFILE:QUERY"},
    {"erpmethod", HB_GET_ERP_ERASURE_METHOD, Sends::kGenericBuffer, 2, "KEY DATA"},
    {"erpstatus", HB_SEND_ERP_ERASURE_STATUS, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"erpxml", HB_SEND_ERP_XML, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"snapshot", HB_SEND_SNAPSHOT, Sends::kSnapshot, 1, "ADDRESS TEXT1 TEXT2 STATUS"},
    {"pricing", HB_GET_MARKET_PRICING, Sends::kOneText, 1, "TEXT"},
    {"instructions", HB_GET_ERP_SYSTEM_INSTRUCTIONS, Sends::kGenericBuffer, 2, "KEY DATA"},
    {"httppost", HB_SEND_ERP_HTTP_POST, Sends::kGenericBuffer, 1, "KEY DATA"},
    {"listview", HB_LISTVIEW_UPDATE, Sends::kGenericBuffer, 2, "KEY DATA"},
    {"createpdf", HB_CREATE_PDF, Sends::kSystemTexts, 1, "SERIAL FOLDER TEXT [DEVICE...]"},
    {"waittesting", HB_WAIT_FOR_TESTING, Sends::kSystemTexts, 1, "SERIAL FOLDER TEXT [DEVICE...]"},
    {"execute", HB_EXECUTE, Sends::kGenericBuffer, 1, "KEY DATA"},
};

void PrintHelp() {
  std::printf(
      "Usage: hbclient [--host H] [--port P] [--timeout MS] COMMAND [ARGUMENTS]\n"
      "Sends one client-link command, prints each reply on its own line, then ends the\n"
      "connection. DATA is a text, or @FILE for a file's bytes. Default host 127.0.0.1,\n"
      "default port HB_CLIENTLINK_PORT or 12060.\n\n"
      "Commands:\n");
  // Each row prints as its word, its number, the name CommandName gives that number, and its
  // argument text.
  for (const CommandForm& f : kForms) std::printf("  %-12s %3d %s %s\n", f.word, f.number, CommandName(f.number), f.arguments);
  std::printf("  NUMBER           any other command number (one reply)\n");
}

// A plain text is sent with a trailing NUL byte counted in its length, so "abc" goes as 4 bytes.
// "@FILE" sends the file's bytes as they are, with no NUL, and a file that cannot be opened gives
// an empty buffer.
std::string DataOf(const std::string& argument) {
  if (argument.empty() || argument[0] != '@') return argument + std::string(1, '\0');
  std::ifstream in(argument.substr(1), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns false when fewer arguments are given than the form needs or when any send fails;
// arguments beyond those a form uses are ignored, except by kSystemTexts.
bool SendMessages(LinkClient& client, const CommandForm& form, const std::vector<std::string>& args) {
  switch (form.sends) {
    case Sends::kNothing:
      return true;
    case Sends::kOneText:
      return args.size() >= 1 && client.SendText(args[0]);
    case Sends::kGenericBuffer: {
      if (args.size() < 2) return false;
      std::string data = DataOf(args[1]);
      // Sends the key, then the byte count of the data, then the data itself.
      return client.SendText(args[0]) && client.SendNumber(static_cast<long>(data.size())) && client.Send(data);
    }
    case Sends::kSystemTexts: {
      if (args.size() < 3) return false;
      bool ok = client.SendText(args[0]) && client.SendText(args[1]) && client.SendText(args[2]) &&
                client.SendNumber(static_cast<long>(args.size() - 3));
      for (size_t i = 3; ok && i < args.size(); ++i) ok = client.SendText(args[i]);
      return ok;
    }
    case Sends::kSnapshot: {
      if (args.size() < 4) return false;
      // A 1x1 picture of 32 bits: the bitmap header and its four pixel bytes.
      std::string header(40, '\0');
      const unsigned char fields[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0};
      std::memcpy(header.data(), fields, sizeof fields);
      // The three numbers in "24 40 4" equal the lengths of the three buffers sent after it: 24
      // zero bytes, the 40-byte header and the 4 pixel bytes.
      return client.SendText(args[0]) && client.SendText(args[1]) && client.SendText(args[2]) &&
             client.SendText(args[3]) && client.SendText("24 40 4") && client.Send(std::string(24, '\0')) &&
             client.Send(header) && client.Send(std::string(4, '\x7f'));
    }
  }
  // Reached only for a sends value outside the enumeration.
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = GetLinkEndpoint().first_port;
  // In milliseconds; it is used for the connection and again for each reply.
  int timeout = 10000;
  std::vector<std::string> words;
  // Options may come anywhere. An option without a following value, and any other word, becomes a
  // command word or an argument.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--host" && i + 1 < argc) {
      host = argv[++i];
    } else if (a == "--port" && i + 1 < argc) {
      // std::atoi yields 0 for text that is not a number.
      port = std::atoi(argv[++i]);
    } else if (a == "--timeout" && i + 1 < argc) {
      timeout = std::atoi(argv[++i]);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) {
    PrintHelp();
    return 2;
  }
  // A word that does not parse as a number gives 0, so "ping" matches by word only. A number found
  // in no row keeps this default of no messages and one reply.
  CommandForm form{"", std::atoi(words[0].c_str()), Sends::kNothing, 1, ""};
  bool known = false;
  for (const CommandForm& f : kForms) {
    if (words[0] == f.word || (form.number != 0 && form.number == f.number)) {
      form = f;
      known = true;
    }
  }
  // "0" and any unknown word end here, since 0 cannot stand for a command.
  if (!known && form.number == 0) {
    std::fprintf(stderr, "hbclient: unknown command %s (see --help)\n", words[0].c_str());
    return 2;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());

  LinkClient client;
  if (!client.Connect(host, port, timeout)) {
    std::fprintf(stderr, "hbclient: cannot connect to %s port %d\n", host.c_str(), port);
    return 1;
  }
  // The command number goes first, then its messages. Either failure exits with status 2 and
  // prints the form's usage text.
  if (!client.SendNumber(form.number) || !SendMessages(client, form, args)) {
    std::fprintf(stderr, "hbclient: %s needs %s\n", words[0].c_str(), form.arguments);
    return 2;
  }
  int replies = form.replies;
  // replies may grow inside the loop, so the bound is read afresh on each pass.
  for (int i = 0; i < replies; ++i) {
    std::optional<std::string> reply = client.ReceiveText(timeout);
    if (!reply) {
      std::fprintf(stderr, "hbclient: no reply\n");
      return 1;
    }
    std::printf("%s\n", reply->c_str());
    // A driver list that is ready comes as 18, its length, the list and 1.
    if (form.number == HB_GET_DRIVER_LIST && i == 0 && *reply == "18") replies += 3;
  }
  // Ends the connection; whether this send succeeds does not change the exit status.
  client.SendNumber(kContinueEnd);
  return 0;
}
