// Text filters of the export styles: XML element names and values, HTML text, CSV fields.
#pragma once

#include <string>

// An element name made from a field name: every character an XML name cannot hold becomes
// "_" (leading ones dropped); never empty, never starting with a digit, "-" or ".".
std::string XmlTagName(const std::string& name);
// A value as XML text: "<", ">", "&" and control characters become "_" (leading ones
// dropped).
std::string XmlTextValue(const std::string& value);
// The same inside a double-quoted attribute, where a double quote becomes "_" too.
std::string XmlAttributeValue(const std::string& value);
// "&", "<", ">" and double quote as HTML entities.
std::string HtmlText(const std::string& text);
// One CSV field: quoted, with inner quotes doubled, when it holds a comma, a double quote,
// CR or LF.
std::string CsvField(const std::string& text);
