// The Drive Grading Configuration window in a real browser against the real server: opened
// for the PXE Configuration panel, a grade and a parameter added and the grade file checked
// on disk, a refused colour explained in a box, and the file duplicated under a new name.
// Each state of the window is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chooseEntry, fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();
const MODEL = "Drive Grading Configuration";

function changed(win, key) {
  return win.waitForResponse((r) => r.url().includes("command=set") && r.url().includes(`key=${key}`));
}

async function type(win, key, text) {
  const input = win.locator(`#panel [data-key="${key}"] input`);
  await input.fill(text);
  const [reply] = await Promise.all([changed(win, key), input.press("Tab")]);
  assert.ok(reply.ok(), `${key} = ${text} refused`);
}

async function choose(win, key, label) {
  await Promise.all([changed(win, key), chooseEntry(win.locator("#panel"), key, label)]);
}

async function press(win, key) {
  await Promise.all([win.waitForResponse((r) => r.url().includes(`button=${key}`)),
    win.locator(`#panel button[data-key="${key}"]`).click()]);
}

// The window as the PXE Configuration panel's button opens it.
async function openGradingWindow(context, page, url) {
  await page.goto(url);
  await page.click('#button-bar button[data-row="1"]');
  await page.waitForFunction(() => document.querySelector('select[name="PXE_PROFILE"]') !== null);
  const button = page.locator('#panel button[data-key="grading"]');
  assert.equal(await button.count(), 1);
  const [win] = await Promise.all([context.waitForEvent("page"), button.click()]);
  await win.setViewportSize({ width: 1100, height: 1000 });
  await waitUntil("the grading window", () => win.locator("#panel h2", { hasText: MODEL }).count());
  return win;
}

test("the grading window adds a grade and a parameter to the grade file and duplicates it", async () => {
  const s = await startServer();
  const config = join(s.root, "MERVO_override", "Config");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "ATA_grade_SAMPLE.grd"), "[GRADES]\r\nVERSION = 1\r\nCOUNT = 0\r\nPROTOCOL = 0\r\n");
  writeFileSync(join(config, "SCSI_grade_SAMPLE.grd"), "[GRADES]\r\nCOUNT = 0\r\nPROTOCOL = 1\r\nHEALTH_TYPE = 3\r\n");
  try {
    const context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const win = await openGradingWindow(context, page, s.url);
    const panel = win.locator("#panel");

    // The designed blocks, and the profile's ATA file chosen.
    assert.deepEqual(await panel.locator("fieldset > legend").allTextContents(),
      ["Grade File", "Grading Tests", "Grades", "Grade Setup", "Parameter Setup "]);
    assert.equal(await panel.locator('[data-key="GRADE_FILE"] .field-label').textContent(), "Current ATA Grading File");
    await waitUntil("the ATA sample chosen", () => panel.locator('[data-key="GRADE_FILE"] select').evaluate(
      (s) => s.selectedOptions[0]?.textContent === "ATA_grade_SAMPLE"));
    const file = join(config, "ATA_grade_SAMPLE.grd");

    // A grade, then a SCORE parameter typed as "80".
    await type(win, "GRADE_NAME", "GRADE A");
    await type(win, "COLOR", "0,128,0");
    await press(win, "grade_add");
    await waitUntil("the grade listed", () => panel.locator('[data-key="GRADES"] option', { hasText: "GRADE A" }).count());
    await choose(win, "PARAMETER", "500 - HEALTH");
    await choose(win, "PARAM_TYPE", "SCORE");
    await choose(win, "QUALIFIER", ">");
    await type(win, "LIMIT", "80");
    await press(win, "param_add");
    const text = await fileMatching(file, /PARAM0_VALUE {5}= "80\.0" \r\n/);
    assert.match(text, /\[GRADE_0\]\r\nNAME {13}= "GRADE A" {7}\r\nRGB {14}= "0,128,0" \r\n/);
    assert.match(text, /PARAM0_ID {8}= 500 {5}\r\n/);
    assert.match(text, /PARAM0_QUALIFIER = ">" \r\n/);
    // The sample shows the grade's green with white text.
    await waitUntil("the green sample shown", () =>
      panel.locator('figure[data-key="SAMPLE"] img[data-shown="0-128-0-0"]').count());
    await win.screenshot({ path: join(shots, "grading.png"), fullPage: true });
    await waitUntil("the parameter listed", () =>
      panel.locator('[data-key="PARAMS"] option', { hasText: /^HEALTH +SCORE +> +80\.0$/ }).count());

    // A colour the file cannot hold: a box says why and the file stays.
    await type(win, "COLOR", "300,0,0");
    const box = win.locator('.box[aria-label="Grade Color Error"]');
    await box.waitFor({ timeout: 10000 });
    await win.screenshot({ path: join(shots, "grading_refused.png"), fullPage: true });
    await box.locator('button[data-answer="ok"]').click();
    await fileMatching(file, /RGB {14}= "0,128,0" \r\n/);

    // Duplicate: the Save-File name becomes the new file, of the same interface.
    await win.locator('#panel button[data-key="duplicate"]').click();
    const dialog = win.locator(".box form, form.box").first();
    await dialog.locator('input[name="argument"]').fill("Gold.txt");
    await Promise.all([win.waitForResponse((r) => r.url().includes("button=duplicate")),
      dialog.locator('button[data-answer="ok"]').click()]);
    const copy = await fileMatching(join(config, "Gold.grd"), /NAME {13}= "GRADE A"/);
    assert.match(copy, /PROTOCOL {8}= 0\r\n/);
    await waitUntil("the copy chosen", () => panel.locator('[data-key="GRADE_FILE"] select').evaluate(
      (s) => s.selectedOptions[0]?.textContent === "Gold"));

    // The same name in another case: asked first, the window answering meanwhile; No keeps the file.
    await win.locator('#panel button[data-key="duplicate"]').click();
    const again = win.locator(".box form, form.box").first();
    await again.locator('input[name="argument"]').fill("GOLD");
    const duplicated = win.waitForResponse((r) => r.url().includes("button=duplicate"));
    await again.locator('button[data-answer="ok"]').click();
    const replace = win.locator('.box[aria-label="Save As"]');
    await replace.waitFor({ timeout: 10000 });
    assert.match(await replace.textContent(), /GOLD\.grd already exists\./);
    const shown = await win.evaluate(async (name) => {
      const { token } = await (await fetch("/api/session")).json();
      return (await fetch(`/api/panel?name=${encodeURIComponent(name)}`, { headers: { "X-HB-Token": token } })).status;
    }, MODEL);
    assert.equal(shown, 200);
    await win.screenshot({ path: join(shots, "grading_replace.png"), fullPage: true });
    await replace.locator('button[data-answer="no"]').click();
    await duplicated;
    assert.equal(readFileSync(join(config, "Gold.grd"), "latin1"), copy);

    // The SCSI files under their own label; the SCSI sample keeps its health type.
    await choose(win, "DRIVE_TYPE", "SCSI grades");
    await waitUntil("the SCSI label", async () =>
      (await panel.locator('[data-key="GRADE_FILE"] .field-label').textContent()) === "Current SCSI Grading File");
    await waitUntil("HD Sentinel Strict shown", () => panel.locator('[data-key="HEALTH_TYPE"] select').evaluate(
      (s) => s.selectedOptions[0]?.textContent === "HD Sentinel Strict"));
    await win.screenshot({ path: join(shots, "grading_scsi.png"), fullPage: true });
    await context.close();
  } finally {
    await stopServer(s);
  }
});
