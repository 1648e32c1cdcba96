// The "User Field Templates" window in a real browser against the real server: a template
// created, a prompt field and a normal field added, one moved, with the template checked on
// disk after each step. Each state of the window is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { chooseEntry, fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();
const MODEL = "User Field Templates";

// Each change waits for the server to take it.
function changed(win, key) {
  return win.waitForResponse((r) => r.url().includes("command=set") && r.url().includes(`key=${key}`));
}

async function type(win, key, text) {
  const input = win.locator(`#panel [data-key="${key}"] input`);
  await input.fill(text);
  await Promise.all([changed(win, key), input.press("Tab")]);
}

async function choose(win, key, label) {
  await Promise.all([changed(win, key), chooseEntry(win.locator("#panel"), key, label)]);
}

async function press(win, key, argument) {
  const done = win.waitForResponse((r) => r.url().includes(`button=${key}`));
  await win.locator(`#panel button[data-key="${key}"]`).click();
  if (argument !== undefined) {
    const box = win.locator('.box[data-box="local"], .overlay[data-box="local"] .box').first();
    await box.locator('input[name="argument"]').fill(argument);
    await box.locator('button[data-answer="ok"]').click();
  }
  assert.ok((await done).ok(), `${key} failed`);
}

async function rows(win) {
  return win.locator('#panel [data-key="FIELDS"] option').allTextContents();
}

test("a template is made, given a prompt field and a normal field, and reordered", async () => {
  const s = await startServer();
  const usr = join(s.root, "MERVO_override", "UserFieldTemplates", "Bench.usr");
  try {
    // The window from the PXE Configuration panel's button.
    const context = await browser().newContext({ viewport: { width: 900, height: 900 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="1"]');
    await page.waitForFunction(() => document.querySelector('select[name="PXE_PROFILE"]') !== null);
    const button = page.locator('#panel button[data-key="user_fields"]');
    assert.equal(await button.count(), 1);
    const [win] = await Promise.all([context.waitForEvent("page"), button.click()]);
    await win.setViewportSize({ width: 900, height: 900 });
    await waitUntil("the window", async () =>
      await win.locator("#panel h2", { hasText: MODEL }).count() &&
      await win.locator('#panel button[data-key="new_template"]').count());
    for (const key of ["TEMPLATE", "KIND", "FIELD_NAME", "SCOPE", "REQUIRED", "DISPLAY_NAME", "FIELDS"]) {
      assert.equal(await win.locator(`#panel [data-key="${key}"]`).count(), 1, key);
    }
    assert.equal(await win.locator('#panel [data-key="REQUIRED"]').textContent(), "Make this field required");

    await press(win, "new_template", "Bench");
    await fileMatching(usr, /^\[REPORT_TEMPLATE\]\r\n {2}USER_FIELDS {17}= 0\r\n$/);
    await waitUntil("Bench chosen", () => win.locator('#panel [data-key="TEMPLATE"] select').evaluate(
      (sel) => sel.selectedOptions[0]?.textContent === "Bench"));

    await choose(win, "KIND", "<PROMPT2>");
    await type(win, "FIELD_NAME", "Job Number");
    await Promise.all([changed(win, "REQUIRED"), win.locator('#panel [data-key="REQUIRED"] input').check()]);
    await press(win, "add");
    await fileMatching(usr, /USER_FIELD_NAME_00 {10}= "<PROMPT2:Job Number>"\r\n {2}USER_FIELD_VALUE_TYPE_00 {2}= 17\r\n/);

    await choose(win, "KIND", "Normal");
    await type(win, "FIELD_NAME", "Customer");
    await Promise.all([changed(win, "REQUIRED"), win.locator('#panel [data-key="REQUIRED"] input').uncheck()]);
    await choose(win, "SCOPE", "System");
    await press(win, "add");
    await waitUntil("two rows", async () => (await rows(win)).length === 2);
    assert.deepEqual(await rows(win), ["RDev <PROMPT2:Job Number>", " Sys Customer"]);

    // The normal field moves to the top.
    await Promise.all([changed(win, "FIELDS"),
      win.locator('#panel [data-key="FIELDS"] select').selectOption({ index: 1 })]);
    await waitUntil("Customer shown", async () =>
      (await win.locator('#panel [data-key="DISPLAY_NAME"] output').textContent()) === "Customer");
    await press(win, "up");
    const text = await fileMatching(usr, /USER_FIELD_NAME_00 {10}= "Customer"/);
    assert.equal(text, "[REPORT_TEMPLATE]\r\n  USER_FIELDS                 = 2\r\n" +
      "  USER_FIELD_NAME_00          = \"Customer\"\r\n  USER_FIELD_VALUE_TYPE_00  = 32\r\n" +
      "  USER_FIELD_VALUE_00         = \"\"\r\n" +
      "  USER_FIELD_NAME_01          = \"<PROMPT2:Job Number>\"\r\n  USER_FIELD_VALUE_TYPE_01  = 17\r\n" +
      "  USER_FIELD_VALUE_01         = \"\"\r\n");
    await waitUntil("the moved rows", async () => (await rows(win))[0] === " Sys Customer");
    if (shots) await win.screenshot({ path: join(shots, "user-field-templates.png"), fullPage: true });
    await context.close();
  } finally {
    await stopServer(s);
  }
});
