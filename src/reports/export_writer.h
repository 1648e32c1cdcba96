// The element kinds of the system-information document (document, sections, groups, fields,
// device entries) rendered in one style and gathered into one text.
#pragma once

#include <string>

class ExportWriter {
 public:
  explicit ExportWriter(int style) : style_(style) {}

  int style() const { return style_; }
  bool html() const { return style_ == 0 || style_ == 1; }
  const std::string& text() const { return text_; }

  void DocumentStart();
  void DocumentEnd();
  void SectionStart(const std::string& name);
  void SectionEnd(const std::string& name);
  void GroupStart(const std::string& name, const std::string& note = std::string());
  void GroupEnd(const std::string& name);
  void Field(const std::string& name, const std::string& value, int width = 32);

  // Device and drive entries keep the XML form in every style (the components form in
  // components style): "        <tag>" lines around field lines indented 8 more. In CSV
  // each such line is one field.
  void EntryStart(const std::string& tag);
  void EntryEnd(const std::string& tag);
  void EntryField(const std::string& name, const std::string& value);
  void EntryGroupStart(const std::string& name);
  void EntryGroupEnd(const std::string& name);
  void Raw(const std::string& text) { text_ += text; }

 private:
  bool xml() const { return style_ == 2 || style_ == 3; }
  bool components() const { return style_ == 100; }
  void EntryLine(const std::string& line);

  int style_;
  std::string text_;
};
