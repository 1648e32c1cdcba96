// The System Condition File window in a real browser against the real server: a new condition
// file made, a category added with two graded choices, a duplicate refused with its box, and
// the file checked on disk after each step. Each state of the window is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { chooseEntry, fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

// Each change waits for the server to take it, so that the button after it acts on it.
function changed(win, key) {
  return win.waitForResponse((r) => r.url().includes("command=set") && r.url().includes(`key=${key}`));
}

async function type(win, key, text) {
  const input = win.locator(`#panel [data-key="${key}"] input`);
  await input.fill(text);
  const [reply] = await Promise.all([changed(win, key), input.press("Tab")]);
  assert.ok(reply.ok(), `${key} = ${text} refused`);
}

async function press(win, key) {
  await Promise.all([win.waitForResponse((r) => r.url().includes(`button=${key}`)),
    win.locator(`#panel button[data-key="${key}"]`).click()]);
}

function rows(win, key) {
  return win.locator(`#panel [data-key="${key}"] tbody tr:not(.empty)`);
}

async function cells(win, key) {
  return rows(win, key).evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent)));
}

test("a condition file is made, given a category with two graded choices, and written to the share", async () => {
  const s = await startServer();
  const file = join(s.root, "MERVO_override", "SystemCondition", "Bench.scnd");
  try {
    const context = await browser().newContext({ viewport: { width: 1100, height: 1000 } });
    const page = await context.newPage();
    // The window at its opening state, from the PXE Configuration panel's button.
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="1"]');
    await page.waitForFunction(() => document.querySelector('select[name="PXE_PROFILE"]') !== null);
    const button = page.locator('#panel button[data-key="condition"]');
    assert.equal(await button.count(), 1);
    const [win] = await Promise.all([context.waitForEvent("page"), button.click()]);
    await win.setViewportSize({ width: 1100, height: 1000 });
    const panel = win.locator("#panel");
    await waitUntil("the condition window", () => panel.locator("h2", { hasText: "System Condition File" }).count());
    assert.equal(await panel.locator('button[data-key="delete_file"]').isDisabled(), true);
    assert.equal(await panel.locator('button[data-key="choice_add"]').isDisabled(), true);

    await panel.locator('button[data-key="new_file"]').click();
    const ask = win.locator('#boxes [data-box="local"] form.box');
    await ask.locator('input[name="argument"]').fill("Bench");
    await ask.locator('button[data-answer="ok"]').click();
    await fileMatching(file, /\[GENERAL\]\r\nCATAGORIES {3}= {2}0\r\n$/);
    await waitUntil("the new file chosen", () =>
      panel.locator('[data-key="CONDITION_FILE"] select').evaluate((sel) => sel.selectedOptions[0]?.textContent === "Bench"));

    await type(win, "CATEGORY_NAME", "Screen");
    await Promise.all([changed(win, "MULTISEL"), panel.locator('[data-key="MULTISEL"] input').check()]);
    await press(win, "category_add");
    await waitUntil("the category listed", async () => (await rows(win, "CATEGORIES").count()) === 1);
    assert.deepEqual(await cells(win, "CATEGORIES"), [["Screen", "Yes", "0"]]);

    await type(win, "CHOICE_TEXT", "No marks");
    await press(win, "choice_add");
    await type(win, "CHOICE_TEXT", "Cracked glass");
    await press(win, "choice_add");
    await Promise.all([changed(win, "GRADE"), chooseEntry(panel, "GRADE", "C2")]);
    await press(win, "choice_update");
    await waitUntil("both choices graded", async () =>
      JSON.stringify(await cells(win, "CHOICES")) === JSON.stringify([["No marks", "C9"], ["Cracked glass", "C2"]]));
    const text = await fileMatching(file, /GRADE1 {5}= 7 \r\n$/);
    assert.match(text, new RegExp(
      "\\[GENERAL\\]\\r\\nCATAGORIES {3}= {2}1\\r\\n\\r\\n\\r\\n\\[CATAGORY_0\\] \\r\\nNAME {6}= \"Screen\" \\r\\n" +
      "MULTISEL {2}= 1 \\r\\nCHOICES {3}= 2 \\r\\nCHOICE0 {4}= \"No marks\" \\r\\nGRADE0 {5}= 0 \\r\\n" +
      "CHOICE1 {4}= \"Cracked glass\" \\r\\nGRADE1 {5}= 7 \\r\\n$"));

    // A second choice of the same text is refused with its box; the file stays as it was.
    await type(win, "CHOICE_TEXT", "No marks");
    await press(win, "choice_add");
    const box = win.locator('#boxes .box[aria-label="Duplicate Entry Exists"]');
    await waitUntil("the duplicate box", () => box.count());
    assert.equal(await box.locator("p").textContent(), "There is already choice with this description in your list.");
    await win.screenshot({ path: join(shots, "condition_duplicate.png"), fullPage: true });
    await box.locator('button[data-answer="ok"]').click();
    assert.equal(readFileSync(file, "latin1"), text);
    await win.screenshot({ path: join(shots, "condition_file.png"), fullPage: true });
    await context.close();
  } finally {
    await stopServer(s);
  }
});
