// The Reporting Configuration panel in a real browser: a report template opened, a row edited
// (saved at once, the preview drawn anew), the label and QR editors with their previews, and
// the browsing and opening of earlier reports. Each view is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

function write(folder, path, lines) {
  mkdirSync(join(folder, path, ".."), { recursive: true });
  writeFileSync(join(folder, path), lines.join("\r\n") + "\r\n");
}

function templateFiles(folder) {
  write(folder, "ReportTemplates/Cert.tpl", ["[REPORT_TEMPLATE]", "   TYPE                       =  0",
    "   USER_FIELDS                =  3", "   PAGE_WIDTH                 =  8.5", "   PAGE_HEIGHT                =  11.0",
    '   USER_FIELD_NAME_00         = "<TITLE>"', "   USER_FIELD_VALUE_TYPE_00   = 0",
    '   USER_FIELD_VALUE_00        = "Certificate of Erasure"',
    '   USER_FIELD_NAME_01         = "<ERASURE_STATISTICS>"', "   USER_FIELD_VALUE_TYPE_01   = 0",
    '   USER_FIELD_VALUE_01        = "<ERASURE_STATISTICS>"',
    '   USER_FIELD_NAME_02         = "<DEVICE_FIELD>"', "   USER_FIELD_VALUE_TYPE_02   = 0",
    '   USER_FIELD_VALUE_02        = "<HDD_SN>"']);
  write(folder, "LabelTemplates/Drive.lbl", ["[LABEL_TEMPLATE]", "  TYPE           =  0", "  ORIENTATION    =  0",
    "  WIDTH          =  4.000", "  HEIGHT         =  2.000", "  TOP            =  0.100", "  BOTTOM         =  0.100",
    "  LEFT           =  0.100", "  RIGHT          =  0.100", "  SCALE          =  1.000", "  FONT           =  0",
    "  VLINES         =  0", "", " [COLUMN1] ", "   SIZE          = 60", "   ALIGNMENT     = 0",
    "   VALIGNMENT    = 0", "   ELEMENTS      = 3", '   ROW0          = "<TEXT>: Erased and tested"',
    "   ROW0_STYLE    = 16", '   ROW1          = "<HDD_SN_BARCODE>"', "   ROW1_STYLE    = 0",
    '   ROW2          = "<HDD_MFG_MODEL>"', "   ROW2_STYLE    = 0", "", " [COLUMN2] ", "   ALIGNMENT     = 2",
    "   VALIGNMENT    = 2", "   ELEMENTS      = 1", '   ROW0          = "<QRCODE>: Device"', "   ROW0_STYLE    = 5"]);
  write(folder, "QRTemplates/Device.qrt", ["[QRCODE_TEMPLATE]", "  TYPE           = 0", "  FORMAT         = 0",
    "   ELEMENTS      = 2", '   ELEMENT0      = "<HDD_SN_TEXT>"', '   ELEMENT1      = "<ERASURE_RESULTS>"']);
  write(folder, "Reports/2025/March/Cert_SN100.pdf", ["%PDF-1.4"]);
  write(folder, "Reports/2025/April/Cert_SN200.pdf", ["%PDF-1.4"]);
}

// The version of the picture the page shows in the figure `key`, once it has loaded.
async function shownPicture(panel, key) {
  return panel.locator(`figure[data-key="${key}"] img`).evaluate((img) =>
    img.complete && img.naturalWidth > 0 ? img.dataset.shown || "" : "");
}

async function chooseFile(panel, key, name) {
  await panel.locator(`[data-key="${key}"] select`).selectOption({ label: name });
}

test("the reporting panel edits a template, previews it, and shows each editor", async () => {
  const s = await startServer();
  try {
    templateFiles(s.folder);
    const context = await browser().newContext({ viewport: { width: 1400, height: 1100 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="6"]');
    const panel = page.locator('#panel[data-row="6"]');
    await waitUntil("the reporting panel", () => panel.locator("h2", { hasText: "Reporting Configuration" }).count());

    await chooseFile(panel, "template_file", "Cert.tpl");
    const rows = panel.locator('[data-key="template_rows"] tbody tr');
    await waitUntil("the template's rows", async () => (await rows.count()) === 3);
    const first = await waitUntil("the first preview", () => shownPicture(panel, "template_preview"));

    await rows.nth(0).click();
    const value = panel.locator('[data-key="template_row_value"] input');
    await waitUntil("the chosen row's value", async () => (await value.count()) === 1 &&
      (await value.inputValue()) === "Certificate of Erasure");
    await value.fill("Data Sanitization Record");
    await value.press("Enter");
    await value.blur();
    await fileMatching(join(s.folder, "ReportTemplates", "Cert.tpl"),
      /USER_FIELD_VALUE_00 {8}= "Data Sanitization Record"\r\n/);
    await waitUntil("the preview drawn anew", async () => {
      const shown = await shownPicture(panel, "template_preview");
      return shown !== "" && shown !== first;
    });
    assert.match(await rows.nth(0).textContent(), /Data Sanitization Record/);
    if (shots) await page.screenshot({ path: join(shots, "reporting-template.png"), fullPage: true });

    await panel.locator('button[data-key="show_labels"]').click();
    await waitUntil("the label editor", () => panel.locator('[data-key="label_file"] select').count());
    await chooseFile(panel, "label_file", "Drive.lbl");
    await waitUntil("the label preview", () => shownPicture(panel, "label_preview"));
    assert.equal(await panel.locator('[data-key="label_column1"] tbody tr').count(), 3);
    if (shots) await page.screenshot({ path: join(shots, "reporting-label.png"), fullPage: true });

    await panel.locator('button[data-key="show_qr"]').click();
    await waitUntil("the QR editor", () => panel.locator('[data-key="qr_file"] select').count());
    await chooseFile(panel, "qr_file", "Device.qrt");
    await waitUntil("the QR preview", () => shownPicture(panel, "qr_preview"));
    if (shots) await page.screenshot({ path: join(shots, "reporting-qr.png"), fullPage: true });

    await panel.locator('button[data-key="show_reports"]').click();
    const year = panel.locator('[data-key="browse_year"] input');
    await waitUntil("the report browser", () => year.count());
    await year.fill("2025");
    await year.press("Enter");
    const months = panel.locator('[data-key="browse_months"] tbody tr');
    await waitUntil("the months of 2025", async () => (await months.count()) === 2 &&
      (await months.nth(0).textContent()).includes("April"));
    await months.filter({ hasText: "March" }).click();
    const report = panel.locator('[data-key="browse_files"] tbody tr', { hasText: "Cert_SN100.pdf" });
    await waitUntil("the reports of March", () => report.count());
    await report.click();
    const open = panel.locator('button[data-key="browse_open"]');
    await waitUntil("the report chosen", () => open.isEnabled());
    // A chosen row is marked the same on odd and even lines (March is the second month).
    const background = (row) => row.evaluate((tr) => getComputedStyle(tr).backgroundColor);
    assert.equal(await background(months.filter({ hasText: "March" })), await background(report));
    if (shots) await page.screenshot({ path: join(shots, "reporting-browse.png"), fullPage: true });
    await open.click();
    await waitUntil("the report among the documents", () =>
      page.locator("#documents a", { hasText: "Cert_SN100.pdf" }).count());
    await context.close();
  } finally {
    await stopServer(s);
  }
});
