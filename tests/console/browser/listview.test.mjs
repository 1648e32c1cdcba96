// The list view page in a real browser: configured with a CSV, fed by a client through the
// client link, its rows follow what the client reports.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync, readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { startServer, stopServer, useBrowser } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

// HB_LISTVIEW_UPDATE through hbclient; resolves to its output (the replies, one a line).
function listviewUpdate(s, key, record) {
  return new Promise((resolve, reject) => {
    execFile(process.env.HB_CLIENT_BINARY, ["--port", String(s.linkPort), "listview", key, record],
      (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });
}

test("the list view loads a CSV, shows a reporting system's status and queues its start", async () => {
  const s = await startServer();
  try {
    mkdirSync(join(s.folder, "config"), { recursive: true });
    writeFileSync(join(s.folder, "config", "manifest.csv"),
      "Rack-ID,SN,MAC,DISKS,TYPE\r\nA1,ABC123_Latitude 5400,00:11:22:AA:BB:CC,2,Laptop\r\nA2,XYZ9_OptiPlex,,1,Desktop\r\n");
    mkdirSync(join(s.root, "MERVO_override", "PXE"), { recursive: true });
    writeFileSync(join(s.root, "MERVO_override", "PXE", "Wipe.pxe"), "[PXE]\r\n");
    const context = await browser().newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(`${s.url}listview`);
    await page.waitForFunction(() => document.getElementById("connection").className === "online");

    await page.click('#toolbar button[data-command="configure"]');
    const dialog = page.locator('.box[aria-label="ListView Configuration"]');
    await dialog.waitFor();
    await dialog.locator('select[name="csv"]').selectOption("manifest.csv");
    await dialog.locator('select[name="profile"]').selectOption("Wipe");
    await dialog.locator('button[data-answer="ok"]').click();
    await dialog.waitFor({ state: "detached" });
    const laptop = page.locator('#systems tr.system[data-serial="ABC123"]');
    await laptop.waitFor();
    assert.equal(await laptop.getAttribute("data-status"), "NOT CONNECTED");
    assert.equal(await laptop.locator("td.icon").getAttribute("data-icon"), "list_laptop");
    assert.equal(await page.textContent("#status-line"), "Systems : 0/2    Drives : 0/3");
    assert.match(readFileSync(join(s.folder, "config", "ListView.ini"), "latin1"), /^\[GENERAL\]\r\n PXE_PROFILE {5}= "Wipe"\r\n LAST_CSV {8}= "manifest.csv"\r\n\r\n/);

    await laptop.click();
    await page.click('#toolbar button[data-command="start"]');
    const record = '[SYSTEM]\r\nMAC = "001122aabbcc"\r\nSTATUS = "Erasing"\r\n[DISKS]\r\nCOUNT = 2\r\n' +
      '[DISK_0]\r\nSN = "WD-1"\r\nMODEL = "WD Blue"\r\nSTATUS = "Erasing"\r\nPERCENT = 35\r\n' +
      '[DISK_1]\r\nSN = "WD-2"\r\nMODEL = "WD Blue"\r\nSTATUS = "Passed!"\r\nPERCENT = 0\r\n';
    // The start reaches the server before the client asks: the model shows it queued.
    await page.locator('#systems tr.system[data-serial="ABC123"][data-command="Start System"]').waitFor();
    assert.equal(await listviewUpdate(s, "KEY", record), "1\nStart System\n");
    await page.waitForFunction(() =>
      document.querySelector('#systems tr.system[data-serial="ABC123"]')?.dataset.status === "CORRECT");
    assert.equal(await page.textContent("#status-line"), "Systems : 1/2    Drives : 2/3");
    assert.equal(await page.locator("#systems tr.disk").count(), 2);
    assert.match(await laptop.locator(".bar span").textContent(), /^35%$/);
    assert.equal(await page.locator('#systems tr.disk[data-serial="WD-2"] .bar span').textContent(), "100%",
      "a passed disk at 0 % is done");
    assert.equal(await listviewUpdate(s, "KEY", record), "1\nNo Commands\n");

    await page.fill("#search", "xyz9");
    await page.waitForFunction(() => document.querySelectorAll("#systems tr.system").length === 1);
    await page.fill("#search", "");
    if (shots) await page.screenshot({ path: join(shots, "listview.png") });
    assert.ok(existsSync(join(s.root, "MERVO_override", "config", "mervox.ini")), "the profile became the default");
    await context.close();
  } finally {
    await stopServer(s);
  }
});
