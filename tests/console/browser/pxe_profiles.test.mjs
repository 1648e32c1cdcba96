// The PXE Configuration panel's profile choice and the Secure Filter window in a real browser
// against the real server: the user-selects list committed to profiles.ini, the chassis
// assignment with its box, and the sequence editor's moves and update, checked on disk.
// The panel and the window are saved as screenshots.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { changed, chooseEntry, fileMatching, press, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

async function enabled(page, key) {
  return !(await page.locator(`#panel button[data-key="${key}"]`).isDisabled());
}

test("the profile choice commits profiles.ini and assigns chassis profiles; Secure Filter reorders steps", async () => {
  // The profiles are there before the server starts, as on a bench that has them.
  const s = await startServer({
    prepare: (root) => {
      const pxe = join(root, "MERVO_override", "PXE");
      mkdirSync(pxe, { recursive: true });
      mkdirSync(join(root, "MERVO_override", "config"), { recursive: true });
      writeFileSync(join(pxe, "Laptop.pxe"), "[COMMENT]\r\nCOMMENT1 = \"laptops\"\r\n\r\n[NIST_ERASURE]\r\nNVME_FORMAT_ALLOWED = 1\r\n");
      writeFileSync(join(pxe, "Desktop.pxe"), "[COMMENT]\r\nCOMMENT1 = \"desktops\"\r\n");
      writeFileSync(join(root, "MERVO_override", "config", "mervox.ini"), "[COMMENT]\r\n");
    },
  });
  const pxe = join(s.root, "MERVO_override", "PXE");
  try {
    const context = await browser().newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.waitForFunction(() => document.getElementById("connection").className === "online");
    await page.click('#button-bar button[data-row="1"]');
    const panel = page.locator("#panel");
    await panel.locator('[data-key="PROFILE_LIST"] select').waitFor();
    // The first opening wrote the list of the profiles there were.
    await fileMatching(join(pxe, "profiles.ini"), /PROFILE_NAME_1  = "Laptop"\r\n/);
    await Promise.all([changed(page, "PXE_PROFILE"), chooseEntry(panel, "PXE_PROFILE", "Laptop")]);

    // User selects: choice, title and list are held until the commit.
    assert.equal(await enabled(page, "commit"), false);
    await Promise.all([changed(page, "PROFILE_SELECTION"), chooseEntry(panel, "PROFILE_SELECTION", "User Selects Profile")]);
    const title = panel.locator('[data-key="PROFILE_SELECTION_TITLE"] input');
    await title.fill("Pick a bench profile");
    await Promise.all([changed(page, "PROFILE_SELECTION_TITLE"), title.press("Tab")]);
    const list = panel.locator('[data-key="PROFILE_LIST"] select');
    assert.deepEqual(await list.locator("option").allTextContents(),
      ["Create New WIM Image", "Create New ZPXIF Image", "Desktop", "Laptop"]);
    await Promise.all([changed(page, "PROFILE_LIST"), list.selectOption(["0", "3"])]);
    await waitUntil("commit enabled", () => enabled(page, "commit"));
    assert.equal(await panel.locator('[data-key="PROFILE_LIST"] .field-label').textContent(), "PXE Profile List (selected)");
    if (shots) await panel.locator('fieldset[data-group="Profile"]').screenshot({ path: join(shots, "pxe_profile_selection.png") });
    await press(page, "commit");
    await fileMatching(join(pxe, "profiles.ini"), new RegExp(
      '^\\r\\n\\[INTERFACE\\]\\r\\nENABLE_PROFILE_SELECTION = 1\\r\\nPROFILE_SELECTION_TITLE = "Pick a bench profile"\\r\\n' +
      'PROFILE_SELECTION_NUM = 2\\r\\n\\r\\n\\r\\n\\[PROFILE\\]\\r\\nPROFILE_NAME_0  = "Create New WIM Image"\\r\\n' +
      'PROFILE_NAME_1  = "Laptop"\\r\\n$'));
    await waitUntil("commit greyed after the commit", async () => !(await enabled(page, "commit")));

    // Chassis mode: the ten chassis files, and a Yes copies the current profile over the chosen one.
    await Promise.all([changed(page, "PROFILE_SELECTION"), chooseEntry(panel, "PROFILE_SELECTION", "Use Chassis Profile")]);
    await waitUntil("the chassis caption", async () =>
      (await panel.locator('[data-key="PROFILE_LIST"] .field-label').textContent()) === "Chassis PXE Files");
    const chassis = await list.locator("option").allTextContents();
    assert.equal(chassis.length, 10);
    assert.equal(chassis[1], "Profile_Desktop.pxe (hit update to configure)");
    await Promise.all([changed(page, "PROFILE_LIST"), list.selectOption(["1"])]);
    if (shots) await page.screenshot({ path: join(shots, "pxe_profiles_panel.png") });
    await page.locator('#panel button[data-key="commit"]').click();
    const dialog = page.locator('.box[aria-label="Assigning Chassis Profile"]');
    await dialog.waitFor();
    assert.match(await dialog.locator("p").textContent(), /^This will assign the current PXE Profile to the selected/);
    await dialog.locator('button[data-answer="yes"]').click();
    await fileMatching(join(pxe, "profiles.ini"), /ENABLE_PROFILE_SELECTION = 2\r\n/);
    const laptop = readFileSync(join(pxe, "Laptop.pxe"), "latin1");
    await fileMatching(join(pxe, "Profile_Desktop.pxe"), /laptops/);
    assert.equal(readFileSync(join(pxe, "Profile_Desktop.pxe"), "latin1"), laptop);
    await waitUntil("the assigned file shown configured", async () =>
      (await list.locator("option").allTextContents())[1] === "Profile_Desktop.pxe");

    // The Secure Filter window opens beside the panel.
    const [win] = await Promise.all([context.waitForEvent("page"),
      page.locator('#panel button[data-key="secure_filter"]').click()]);
    await win.setViewportSize({ width: 700, height: 520 });
    const steps = win.locator('#panel [data-key="STEPS"] select');
    await waitUntil("the steps of the purge sequence", async () => (await steps.locator("option").count()) === 7);
    assert.equal(await win.title(), "Secure Filter");
    await Promise.all([changed(win, "STEPS"), steps.selectOption("0")]);
    await waitUntil("Opal Revert cannot move", async () =>
      (await win.locator('#panel button[data-key="up"]').isDisabled()) &&
      (await win.locator('#panel button[data-key="down"]').isDisabled()));
    await Promise.all([changed(win, "STEPS"), steps.selectOption("1")]);
    await waitUntil("the step below Opal Revert moves only down", async () =>
      (await win.locator('#panel button[data-key="up"]').isDisabled()) &&
      !(await win.locator('#panel button[data-key="down"]').isDisabled()));
    await press(win, "down");
    await waitUntil("the moved step stays chosen", async () =>
      /^NVMe Format\s+ON$/.test(await steps.evaluate((s) => s.selectedOptions[0]?.textContent ?? "")) &&
      (await steps.inputValue()) === "2");
    if (shots) await win.screenshot({ path: join(shots, "secure_filter.png"), fullPage: true });
    await Promise.all([win.waitForEvent("close"), win.locator('#panel button[data-key="update"]').click()]);
    const saved = await fileMatching(join(pxe, "Laptop.pxe"), /\[FILTER_PURGE\]\r\nNumSequence = 7\r\n/);
    assert.match(saved, /Filter_01_method = "NVMe Crypto"\r\nFilter_01_active = "ON"\r\nFilter_02_method = "NVMe Format"\r\n/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});
