// The script editor window in a real browser against the real server: opened from the
// Database Configuration panel, a script written line by line and saved, run as a test whose
// query window the operator first cancels (it is asked again) and then answers, and its debug
// log opened. The editor and the query window (in the editor's page and in the main console)
// are saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { chooseEntry, fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

function escaped(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

async function type(panel, key, text) {
  const input = panel.locator(`[data-key="${key}"] input`);
  await input.fill(text);
  await input.press("Tab");
}

// Writes one line through the line editor and adds it; waits for the list to hold it.
async function addLine(panel, parts, line) {
  await chooseEntry(panel, "command", parts[0]);
  if (parts[1]) await chooseEntry(panel, "subcommand", parts[1]);
  if (parts[2] !== undefined) await type(panel, "variable", parts[2]);
  if (parts[3] !== undefined) await type(panel, "value", parts[3]);
  const built = panel.locator('[data-key="line"] output');
  let shown = "";
  await waitUntil(`the built line ${line}`, async () => {
    shown = await built.textContent();
    return shown === line;
  }).catch((e) => assert.fail(`${e.message}, shown: ${shown}`));
  const rows = panel.locator('[data-key="lines"] tbody tr:not(.empty)');
  const before = await rows.count();
  await panel.locator('button[data-key="add_line"]').click();
  await waitUntil(`${line} in the list`, async () => (await rows.count()) === before + 1);
}

const LINES = [
  [["VARIABLE", "CREATE", "GRADE"], "VARIABLE CREATE GRADE"],
  [["MESSAGE", "SET_TITLE", undefined, "'Grade Check'"], "MESSAGE SET_TITLE 'Grade Check'"],
  [["MESSAGE", "SET_DESCRIPTION", undefined, "'Choose the cosmetic grade of this system'"],
    "MESSAGE SET_DESCRIPTION 'Choose the cosmetic grade of this system'"],
  [["MESSAGE", "ADD_COMBO_FIELD", "Grade", "A, B, C"], "MESSAGE ADD_COMBO_FIELD Grade, A, B, C"],
  [["MESSAGE", "ADD_EDIT_FIELD", "Note"], "MESSAGE ADD_EDIT_FIELD Note"],
  [["MESSAGE", "DISPLAY"], "MESSAGE DISPLAY"],
  [["MESSAGE", "GET_FIELD_RESULT", "GRADE", "Grade"], "MESSAGE GET_FIELD_RESULT Grade, GRADE"],
];

test("a script is written, saved, run with its query window answered, and its debug log opened", async () => {
  const s = await startServer();
  try {
    const context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="4"]');
    const database = page.locator('#panel[data-row="4"]');
    await waitUntil("the database panel", () => database.locator("h2", { hasText: "Database Configuration" }).count());
    const [editor] = await Promise.all([context.waitForEvent("page"),
      database.locator('button[data-key="script_editor"]').click()]);
    await editor.setViewportSize({ width: 1280, height: 1000 });
    const panel = editor.locator("#panel");
    await waitUntil("the script editor", () => panel.locator("h2", { hasText: "Database Scripting" }).count());
    assert.deepEqual(await panel.locator('[data-key="lines"] thead th').allTextContents(),
      ["#", "Command", "Subcommand", "Variable", "Value"]);

    // No test run yet: no debug log.
    await panel.locator('button[data-key="debug_log"]').click();
    const none = editor.locator('#boxes .box[aria-label="Cannot Load Log"]');
    await waitUntil("the no-log box", () => none.count());
    assert.equal(await none.locator("p").textContent(), "No debug log exists!");
    await none.locator('button[data-answer="ok"]').click();

    for (const [parts, line] of LINES) await addLine(panel, parts, line);
    // The names a value can take, grouped under their headings, the script's variable among them.
    const names = await panel.locator('[data-key="value"] datalist option').evaluateAll((o) => o.map((e) => e.value));
    const headings = names.filter((n) => /^-+ [A-Z ]+ -+$/.test(n));
    assert.deepEqual(headings, ["-------------------- DEFINES ------------------",
      "-------------------- VARIABLES ------------------", "------------------ USER FIELDS ------------------"]);
    assert.equal(names[names.indexOf(headings[1]) + 1], "GRADE");
    assert.equal(names[1], "SYSTEM_MFG");
    await panel.locator('button[data-key="save_as"]').click();
    const ask = editor.locator('#boxes [data-box="local"] form.box');
    await ask.locator('input[name="argument"]').fill("grade");
    await ask.locator('button[data-answer="ok"]').click();
    await fileMatching(join(s.root, "MERVO_override", "scripts", "grade.api"), new RegExp(
      `^\\[DATABASE\\]\\r\\nTYPE {13}= "MYSQL"\\r\\n\\r\\n\\[SCRIPT_LINES\\]\\r\\nCOUNT {13}= ${LINES.length}\\r\\n` +
      LINES.map(([, line], i) => `LINE_0${i} {11}= "${escaped(line)}"\\r\\n`).join("") + "$"));
    await waitUntil("the script chosen", () =>
      panel.locator('[data-key="script"] select').evaluate((sel) => sel.selectedOptions[0]?.textContent === "grade.api"));

    await panel.locator('button[data-key="run"]').click();
    const query = editor.locator('#boxes .box[aria-label="Grade Check"]');
    await waitUntil("the query window", () => query.count());
    assert.equal(await query.locator("p").textContent(), "Choose the cosmetic grade of this system");
    assert.deepEqual(await query.locator(".field-label").allTextContents(), ["Grade", "Note"]);
    assert.deepEqual(await query.locator('select[name="f0"] option:not([hidden])').allTextContents(), ["A", "B", "C"]);
    assert.deepEqual(await query.locator(".buttons button").allTextContents(), ["OK", "Cancel"]);
    await waitUntil("the running line chosen", async () =>
      (await panel.locator('[data-key="lines"] tr[aria-selected="true"] td').first().textContent()) === "05");
    await editor.screenshot({ path: join(shots, "scripting_query.png") });
    const mainQuery = page.locator('#boxes .box[aria-label="Grade Check"]');
    await waitUntil("the query window in the main console", () => mainQuery.count());
    await page.screenshot({ path: join(shots, "scripting_query_console.png") });

    // Cancel shows the query window again.
    const overlay = editor.locator('#boxes .overlay:has(.box[aria-label="Grade Check"])');
    const first = await overlay.getAttribute("data-box");
    await query.locator('button[data-answer="cancel"]').click();
    await waitUntil("the query window asked again", async () => {
      return (await overlay.count()) === 1 && (await overlay.getAttribute("data-box")) !== first;
    });
    await query.locator('select[name="f0"]').selectOption("B");
    await query.locator('input[name="f1"]').fill("scuffed lid");
    await query.locator('button[data-answer="ok"]').click();
    const outcome = panel.locator('[data-key="run_message"] p');
    await waitUntil("the end of the run", async () =>
      /ran to its end/.test((await outcome.count()) ? await outcome.textContent() : ""));
    await waitUntil("the query window gone from the main console", async () => (await mainQuery.count()) === 0);
    await editor.screenshot({ path: join(shots, "scripting_editor.png"), fullPage: true });

    await panel.locator('button[data-key="debug_log"]').click();
    const link = editor.locator("#documents a", { hasText: "http_script_debug.txt" }).last();
    await waitUntil("the debug log link", () => link.count());
    const [log] = await Promise.all([context.waitForEvent("page"), link.click()]);
    await log.waitForLoadState();
    const text = await log.locator("body").textContent();
    assert.match(text, /HTTP SCRIPTING DEBUG LOG/);
    assert.match(text, /MESSAGE DISPLAY/);
    assert.match(text, /Displaying MessageBox/);
    assert.match(text, /User Canceled/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});
