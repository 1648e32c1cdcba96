// Builds JSON texts for the console's pages: strings are escaped as JSON requires, bytes
// that are not UTF-8 are read as Windows-1252.
#pragma once

#include <cstdint>
#include <string>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // A member name inside an object; the next value belongs to it.
  JsonWriter& Key(const std::string& name);
  JsonWriter& String(const std::string& value);
  JsonWriter& Number(int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // A ready JSON text as the next value.
  JsonWriter& Raw(const std::string& json);

  const std::string& Text() const { return text_; }

 private:
  void Separate();
  std::string text_;
  bool need_comma_ = false;
};

// `value` as a quoted JSON string.
std::string JsonQuote(const std::string& value);
