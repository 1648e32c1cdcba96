// The Device Driver Configuration panel in a real browser against the real server with a
// driver index of two packages: its blocks, labels and tips, a source folder added through
// its prompt, a search by hardware ID, the forced-driver button's refusals, the reindex
// question cancelled, and the inject boxes written to HBServer.ini at once. The panel is saved
// as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import {
  changed, closeBox, fileMatching, press, put, rows, startServer, stopServer, useBrowser, waitUntil,
} from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

const INDEX = ["[STATS]", "DIRECTORIES     = 2", 'PARSED_TIME     = "00:00:03"', "COUNT           = 2", "",
  "[DRIVER_0000000]", "WIM\\Drivers\\Realtek\\1\\rt640x64.inf", "Realtek", "PCI ", "65A0B2C0", "HWIDNUM    = 1",
  "x64  | Win10  | PCI\\VEN_10EC&DEV_8168", "",
  "[DRIVER_0000001]", "WIM\\Drivers\\Intel\\2\\e1d68x64.inf", "Intel", "PCI ", "65A0B2C0", "HWIDNUM    = 1",
  "x64  | Win10  | PCI\\VEN_8086&DEV_15B8", "", ""].join("\n");

test("the driver panel adds a folder, searches, refuses a forced driver without a system and saves the inject boxes", async () => {
  const s = await startServer({
    prepare: (root) => put(root, "HBserver/config/driver_files.txt", INDEX),
  });
  try {
    const context = await browser().newContext({ viewport: { width: 1200, height: 1300 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="3"]');
    const panel = page.locator('#panel[data-row="3"]');
    await waitUntil("the driver panel", () => panel.locator("h2", { hasText: "Device Driver Configuration" }).count());
    await waitUntil("the loaded index", async () =>
      /DRIVERS: 2 /.test(await panel.locator('[data-key="SUMMARY"] p').textContent()));

    assert.deepEqual(await panel.locator("legend").allTextContents(),
      ["Driver Repository", "Driver Repository Summary", "Driver Injection", "Device Lookup (inf file or Device ID)"]);
    assert.equal(await panel.locator('[data-key="FOLDERS"] caption').textContent(), "Source Driver Folders to be added");
    const tips = {
      '[data-key="FOLDERS"]': "Contains Root Folders to Index (including subfolders)",
      'button[data-key="ADD"]': "Launches Folder Browser to Add Folder to List",
      'button[data-key="DELETE_SMALL"]': "Removes Selected Folder",
      '[data-key="SUMMARY"]': "Displays the Statistics of your indexed driver repository",
      'label[data-key="SEARCH_TEXT"]': "INF filename or Hardware ID substring to search for",
      '[data-key="DEVICES"]': "List of Devices and Drivers",
      'button[data-key="SEARCH"]': "Starts Driver Search in Driver Repository",
      'button[data-key="RESCAN"]': 'Reindexes the WIM driver respository "in-place" with no copying.',
      'button[data-key="START"]': "Adds drivers to the Driver Repository from Source Drive Folders",
      'button[data-key="COPY_LARGE"]': "Adds forced drivers to the currently selected System in the Imaging Configuration windows",
    };
    for (const [selector, tip] of Object.entries(tips)) {
      assert.equal(await panel.locator(selector).getAttribute("title"), tip, selector);
    }
    for (const [key, label] of [["EXTRACT_CAB", "Extract CAB files"], ["DRIVERS_RUNTIME", "Inject at Runtime"],
      ["DRIVERS_IMAGE", "Inject onto Imaged Drive"]]) {
      assert.equal(await panel.locator(`[data-key="${key}"] .field-label`).textContent(), label);
    }
    assert.equal(await panel.locator('[data-key="ARCHITECTURE"] select').evaluate((e) => e.selectedOptions[0].textContent), "Any CPU");
    assert.equal(await panel.locator('[data-key="OS"] select').evaluate((e) => e.selectedOptions[0].textContent), "Any OS");
    // No Internet connection in the test: the catalogue searches are not offered.
    assert.equal(await panel.locator('button[data-key="SEARCH_WEB"]').isDisabled(), true);

    // Texts in columns: a fixed-width font with every blank kept.
    for (const selector of ['[data-key="SUMMARY"] p', '[data-key="DEVICES"] th']) {
      assert.equal(await panel.locator(selector).evaluate((e) => getComputedStyle(e).whiteSpace), "pre", selector);
      assert.match(await panel.locator(selector).evaluate((e) => getComputedStyle(e).fontFamily), /Mono|monospace/, selector);
    }

    // A source folder through the folder prompt, kept in HBServer.ini.
    await panel.locator('button[data-key="ADD"]').click();
    const ask = page.locator('#boxes [data-box="local"] form.box');
    assert.equal(await ask.locator("h3").textContent(), "Please select a folder that contains drivers you want indexed.");
    await ask.locator('input[name="argument"]').fill("/srv/drivers/nic");
    await ask.locator('button[data-answer="ok"]').click();
    await waitUntil("the folder listed", async () => (await rows(panel, "FOLDERS").count()) === 1);
    await fileMatching(join(s.folder, "config", "HBServer.ini"), /FOLDER00 +\= "\/srv\/drivers\/nic"/);

    // Choosing a folder changes no button's state, so the panel is updated in place, not
    // drawn anew (which would drop what the operator is typing).
    const typed = panel.locator('[data-key="SEARCH_TEXT"] input');
    await typed.evaluate((e) => { e.dataset.mark = "kept"; });
    await Promise.all([changed(page, "FOLDERS"), rows(panel, "FOLDERS").first().click()]);
    await waitUntil("the folder chosen", async () =>
      (await rows(panel, "FOLDERS").first().getAttribute("aria-selected")) === "true");
    assert.equal(await typed.evaluate((e) => e.dataset.mark), "kept");

    // The forced-driver button before and after a search result is chosen.
    await press(page, "COPY_LARGE");
    await closeBox(page, "Selection Error", "No Driver selected.  Do a driver query then select the driver to add.");
    const search = panel.locator('[data-key="SEARCH_TEXT"] input');
    await search.fill("VEN_10EC");
    await Promise.all([changed(page, "SEARCH_TEXT"), search.press("Tab")]);
    await press(page, "SEARCH");
    await waitUntil("one result", async () => (await rows(panel, "DEVICES").count()) === 1);
    assert.match(await rows(panel, "DEVICES").first().textContent(), /^\d{4}-\d\d-\d\d +WIM\\Drivers\\Realtek\\1\\rt640x64\.inf$/);
    assert.equal(await panel.locator('[data-key="DEVICES"] th').textContent(), "Date          INF file");
    await waitUntil("the search's status", async () =>
      (await panel.locator('[data-key="STATUS"] output').textContent()) === "1 drivers match search parameters");
    await Promise.all([changed(page, "DEVICES"), rows(panel, "DEVICES").first().click()]);
    await waitUntil("the result chosen", async () =>
      (await rows(panel, "DEVICES").first().getAttribute("aria-selected")) === "true");
    await page.screenshot({ path: join(shots, "drivers.png"), fullPage: true });
    await press(page, "COPY_LARGE");
    await closeBox(page, "Selection Error", "No System currently selected in Imaging window.");

    // The reindex asks first; Cancel leaves the index as it is.
    await press(page, "RESCAN");
    const question = page.locator('#boxes .box[aria-label="NReindex now?"]');
    await waitUntil("the reindex question", () => question.count());
    await question.locator('button[data-answer="cancel"]').click();
    await waitUntil("the question answered", async () => (await question.count()) === 0);
    assert.match(await panel.locator('[data-key="SUMMARY"] p').textContent(), /DRIVERS: 2 /);

    // Each inject box is saved at once.
    await Promise.all([changed(page, "DRIVERS_RUNTIME"), panel.locator('[data-key="DRIVERS_RUNTIME"] input').uncheck()]);
    await fileMatching(join(s.folder, "config", "HBServer.ini"), /DRIVERS_RUNTIME += 0\r?\n/);
    await Promise.all([changed(page, "DRIVERS_IMAGE"), panel.locator('[data-key="DRIVERS_IMAGE"] input').uncheck()]);
    await fileMatching(join(s.folder, "config", "HBServer.ini"), /DRIVERS_IMAGE += 0\r?\n/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});
