// Label templates (".lbl") and QR templates (".qrt"): the sticker's size, margins and two
// columns of rows, and the elements a QR code holds; read and written byte for byte.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxLabelRows = 32;

enum LabelType { kLabelDrive = 0, kLabelSystem = 1, kLabelBattery = 2, kLabelCpu = 3, kLabelMemory = 4 };

// Row style bits.
constexpr int kRowCentred = 1;
constexpr int kRowRight = 2;
constexpr int kRowVCentred = 4;
constexpr int kRowBottom = 8;
constexpr int kRowBold = 16;

struct LabelRow {
  std::string text;  // at most 260 characters
  int style = 0;
};

struct LabelColumn {
  int size = 100;  // percent of the printable width (column 1 only)
  int alignment = 0, valignment = 0;
  std::vector<LabelRow> rows;  // at most 32
};

struct LabelTemplate {
  std::string name;
  int type = kLabelDrive;
  int orientation = 0;  // 0 Landscape, 1 Portrait, 2 Landscape-2, 3 Portrait-2
  double width = 4, height = 2;  // inches
  double top = 0, bottom = 0, left = 0, right = 0;  // inches
  double scale = 1.0;
  int font = 0;  // 0 Auto, 1 Fixed
  int vlines = 0;
  LabelColumn columns[2];
};

bool ParseLabelTemplate(const std::string& text, LabelTemplate& out);
std::string FormatLabelTemplate(const LabelTemplate& t);  // CR LF
// Finds and loads a ".lbl" by its plain name (logged when not found); false when missing.
bool LoadLabelTemplate(const std::string& name, LabelTemplate& out);
// Writes "<name>.lbl" (extension forced) into the label folder, atomically.
bool SaveLabelTemplate(const std::string& name, const LabelTemplate& t);

// The editor's row text "%-200s || %d" and its parse.
std::string LabelRowText(const LabelRow& row);
LabelRow ParseLabelRowText(const std::string& text);

enum QrFormat { kQrText = 0, kQrCsv = 1, kQrXml = 2 };

// Elements kept of a QR template (a QR code holds a few lines, the editor offers 39).
constexpr int kMaxQrTemplateElements = 64;

struct QrTemplate {
  std::string name;
  int type = 0;  // 0 Device, 1 System
  int format = kQrText;
  std::vector<std::string> elements;  // each at most 32 characters
};

bool ParseQrTemplate(const std::string& text, QrTemplate& out);
std::string FormatQrTemplate(const QrTemplate& t);  // CR LF
bool LoadQRTemplate(const std::string& name, QrTemplate& out);
bool SaveQRTemplate(const std::string& name, const QrTemplate& t);

// The element vocabularies the editors offer (labels; QR codes: 39 entries).
const std::vector<std::string>& LabelElements();
const std::vector<std::string>& QrElements();
