// The Imaging Configuration panel in a real browser against the real server: its blocks,
// labels and tips; a model added with its image, OS and firmware (and a duplicate refused in
// its box); a script line added and the script saved under a new name; then the update view,
// whose list's packages are downloaded from a test web server on loopback while the category
// lines count them. Both views are saved as screenshots.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  changed, chooseEntry, closeBox, fileMatching, press, put, rows, startPeer, startServer, stopServer, useBrowser, waitUntil,
} from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

async function type(page, panel, key, text) {
  const input = panel.locator(`[data-key="${key}"] input`);
  await input.fill(text);
  await Promise.all([changed(page, key), input.press("Tab")]);
}

// A button's prompt answered with `text`.
async function answerPrompt(page, key, text) {
  await page.locator(`#panel button[data-key="${key}"]`).click();
  const ask = page.locator('#boxes [data-box="local"] form.box');
  await ask.locator('input[name="argument"]').fill(text);
  await Promise.all([page.waitForResponse((r) => r.url().includes(`button=${key}`)),
    ask.locator('button[data-answer="ok"]').click()]);
}

test("the imaging panel adds a model, edits and saves a script, and downloads an update list", async () => {
  const web = mkdtempSync(join(tmpdir(), "hbimaging-web-"));
  put(web, "ms/kb501.msu", Buffer.alloc(5000, 7));
  put(web, "ms/nic.cab", Buffer.alloc(12000, 9));
  // The connection test of start-up: without it nothing is fetched.
  put(web, "software/HTTP_TEST.txt", Buffer.from("\uFEFFZPX Network test file", "utf16le"));
  let peer = null;
  let s = null;
  try {
    const started = await startPeer(web);
    peer = started.peer;
    const port = started.port;
    const list = ["<updatelist>", "<categories>", ' <category id="1">Security Updates</category>',
      ' <category id="2">Drivers</category>', "</categories>",
      ` <update category="1"><url>http://127.0.0.1:${port}/ms/kb501.msu</url></update>`,
      ` <update category="2"><url>http://127.0.0.1:${port}/ms/nic.cab</url></update>`, "</updatelist>", ""].join("\r\n");
    s = await startServer({
      prepare: (root) => {
        put(join(root, "HBserver"), "config/hosts.ini", `[HOSTS]\r\nDOWNLOAD_SERVER = "127.0.0.1:${port}"\r\n`);
        const wim = join(root, "MERVO_override", "WIM");
        put(wim, "Images/Win10Pro.WIM", "image");
        put(wim, "Images/Win7.wim", "image");
        put(wim, "Apps/setup.exe", "program");
        put(wim, "Scripts/prep.scr", '[SCRIPT]\r\nLINES   = 1\r\nLINE00  = "EXECUTE       setup.exe /q" \r\n');
        put(wim, "Updates/Windows 10.ul", list);
      },
    });
    const models = join(s.root, "MERVO_override", "WIM", "Models");
    const context = await browser().newContext({ viewport: { width: 1200, height: 1500 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="2"]');
    const panel = page.locator('#panel[data-row="2"]');
    await waitUntil("the imaging panel", () => panel.locator("h2", { hasText: "Imaging Configuration" }).count());
    await waitUntil("the script's line", async () => (await rows(panel, "LINES").count()) === 1);

    assert.deepEqual(await panel.locator("legend").allTextContents(),
      ["View", "Model Configuration", "Forced Drivers", "Imaging Script"]);
    assert.equal(await panel.locator('[data-key="DRIVERS"] th').textContent(), "Manual Driver Installation");
    assert.equal(await panel.locator('[data-key="DRIVERS"] caption').textContent(), "Driver List");
    const tips = {
      'button[data-key="WINDOWS_CONFIG"]': "Allows for configuration of model files for specific imaging behavior.",
      'button[data-key="WINDOWS_UPDATES"]':
        "Provides the ability to download Windows Updates for scripted post-imaging installation.",
      '[data-key="MODELS"]': "Contains list of all Image Configuration Files by Model.",
      'label[data-key="MODEL"]': "Edit field for model entry.  The model is used as the configuration filename.",
      'label[data-key="IMAGE"]': "List of available image (WIM) files.",
      'button[data-key="DRIVER_REMOVE"]':
        "Removes the selected driver from being installed.  It may be installed automatically anyway.",
      '[data-key="LINES"]': "Contains a list of all lines in your imaging script.",
      'button[data-key="LINE_DOWN"]': "Moves the selected entry down one line in the script.",
    };
    for (const [selector, tip] of Object.entries(tips)) {
      assert.equal(await panel.locator(selector).getAttribute("title"), tip, selector);
    }

    // A model with its image, OS and firmware; the same name again is refused in its box.
    await type(page, panel, "MODEL", "ProBook 450");
    await chooseEntry(panel, "IMAGE", "Win7");
    await chooseEntry(panel, "OS", "Windows 7");
    await chooseEntry(panel, "BIOS", "BIOS_64");
    await chooseEntry(panel, "MODEL_SCRIPT", "prep");
    await press(page, "MODEL_ADD");
    await waitUntil("the model listed and chosen", async () =>
      (await panel.locator('[data-key="MODELS"] tr[aria-selected="true"]').textContent()) === "ProBook 450");
    await fileMatching(join(models, "ProBook 450.txt"),
      /^\[IMAGE\]\r\nWIM   = "Win7\.WIM" \r\nDESCR = "Windows 7" \r\nBIOS  = "BIOS_64" \r\n\r\nSCRIPT = "prep" \r\n/);
    await press(page, "MODEL_ADD");
    await closeBox(page, "Duplicate Models Not Allowed", "The model you entered is already in the list!");

    // The command decides the destination's label and whether a location is asked.
    await chooseEntry(panel, "COMMAND", "NEW_SHORTCUT");
    await waitUntil("the shortcut's fields", async () =>
      (await panel.locator('[data-key="DEST"] .field-label').textContent()) === "Name" &&
      (await panel.locator('[data-key="LOCATION"] select').count()) === 1);
    await chooseEntry(panel, "COMMAND", "COPY_FILE");
    await waitUntil("the copy's fields", async () =>
      (await panel.locator('[data-key="DEST"] .field-label').textContent()) === "Dest" &&
      (await panel.locator('[data-key="LOCATION"]').count()) === 0);

    // A copy line whose source is chosen on the server, then the script saved as "final".
    await answerPrompt(page, "BROWSE", join(s.root, "MERVO_override", "WIM", "Apps", "setup.exe"));
    await waitUntil("the source in its client form", async () =>
      (await panel.locator('[data-key="SOURCE"] input').inputValue()) === "Y:\\WIM\\Apps\\setup.exe");
    await type(page, panel, "DEST", "C:\\Apps");
    await press(page, "LINE_ADD");
    await waitUntil("the copy line", async () =>
      (await rows(panel, "LINES").nth(1).textContent()) === "COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  C:\\Apps");
    await fileMatching(join(s.root, "MERVO_override", "WIM", "Scripts", "prep.scr"), /LINES   = 2\r\n/);
    await page.screenshot({ path: join(shots, "imaging-models.png"), fullPage: true });
    await answerPrompt(page, "SAVE", "final");
    await fileMatching(join(s.root, "MERVO_override", "WIM", "Scripts", "final.scr"),
      /LINE01  = "COPY_FILE     Y:\\WIM\\Apps\\setup\.exe  TO  C:\\Apps" \r\n/);
    await waitUntil("the saved script chosen", () =>
      panel.locator('[data-key="SCRIPT_NAME"] select').evaluate((e) => e.selectedOptions[0]?.textContent === "final"));

    // The update view: the list's categories, then its packages downloaded.
    await press(page, "WINDOWS_UPDATES");
    await waitUntil("the update view", async () => (await panel.locator('[data-key="UPDATE_LIST"]').count()) === 1);
    assert.equal(await panel.locator('[data-key="MODELS"]').count(), 0);
    assert.equal(await panel.locator('[data-key="UPDATE_LIST"] .field-label').textContent(), "Operating System");
    assert.equal(await panel.locator('[data-key="CATEGORIES"]').getAttribute("title"),
      "Contains a list of all additional drivers to apply to your image.");
    assert.equal(await panel.locator('[data-key="UPDATE_LIST"]').getAttribute("title"), null);
    await chooseEntry(panel, "UPDATE_LIST", "Windows 10");
    const categories = rows(panel, "CATEGORIES");
    await waitUntil("the category lines", async () => (await categories.count()) === 2);
    assert.equal(await panel.locator('[data-key="CATEGORIES"] th').textContent(),
      "Update Category".padEnd(44) + " " + "Update Count".padEnd(20) + " " + "Downloaded".padEnd(20));
    assert.equal(await panel.locator('[data-key="CATEGORIES"] th').evaluate((e) => getComputedStyle(e).whiteSpace), "pre");
    const line = (name, count, downloaded) => `${name.padEnd(32)} ${String(count).padEnd(5)} ${"".padEnd(10)} ${downloaded}`;
    assert.deepEqual(await categories.allTextContents(), [line("Security Updates", 1, 0), line("Drivers", 1, 0)]);
    await press(page, "UPDATES_RUN");
    await waitUntil("the packages counted", async () =>
      JSON.stringify(await categories.allTextContents()) ===
        JSON.stringify([line("Security Updates", 1, 1), line("Drivers", 1, 1)]), 30000);
    await waitUntil("the download's end", async () =>
      (await panel.locator('[data-key="STATUS"] output').textContent()) === "2 update packages of Windows 10 are downloaded");
    await fileMatching(join(s.root, "MERVO_override", "WIM", "Updates", "Windows 10", "nic.cab"), /^\x09{12000}$/);
    // The status line takes the panel's width under the list, on one line.
    const width = (key) => panel.locator(`[data-key="${key}"]`).evaluate((e) => e.getBoundingClientRect().width);
    assert.equal(await width("STATUS"), await width("CATEGORIES"));
    const status = panel.locator('[data-key="STATUS"] output');
    assert.ok(await status.evaluate((e) => e.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(e).fontSize)),
      "the status on one line");
    await page.screenshot({ path: join(shots, "imaging-updates.png"), fullPage: true });
    await context.close();
  } finally {
    if (s) await stopServer(s);
    if (peer) peer.kill();
    rmSync(web, { recursive: true, force: true });
  }
});
