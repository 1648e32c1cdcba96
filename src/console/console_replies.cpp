/*
 * Builds the responses the console's routes return: JSON bodies, JSON error objects and regular
 * files handed over as open descriptors, each marked Cache-Control: no-store.
 */
#include "console/console_replies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "console/json_writer.h"

namespace {

std::string ContentType(const std::string& path) {
  // The extension is whatever follows the last dot, lowercased, so "Index.HTML" gets text/html; a
  // name without a dot falls back to application/octet-stream.
  auto dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "js") return "text/javascript; charset=utf-8";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt" || ext == "log" || ext == "ini") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

HttpResponse JsonReply(int status, const std::string& json) {
  HttpResponse r;
  r.status = status;
  r.content_type = "application/json";
  r.body = json;
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

HttpResponse JsonError(int status, const std::string& message) {
  // JsonQuote escapes the message, so any text yields a valid error object.
  return JsonReply(status, "{\"error\":" + JsonQuote(message) + "}");
}

HttpResponse FileReply(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // A missing file, a directory or a failed fstat all give 404, closing any descriptor already
  // opened.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return HttpResponse::Text(404, "Not found\n");
  }
  HttpResponse r;
  r.content_type = ContentType(path);
  // The body stays empty; the open descriptor and its fstat size describe what is sent.
  r.file_fd = fd;
  r.file_size = static_cast<uint64_t>(st.st_size);
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}
