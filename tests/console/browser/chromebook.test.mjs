// The Chromebook Configuration panel in a real browser: the server in Chromebook mode with its
// endpoint on a test port, a device (curl) taking a slot, the live slot in the panel's list and
// on the system monitor in Chromebook mode, and the panel's refusals shown in the page's box.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch, startServer, stopServer, testPorts, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

// The server folder set up for Chromebook mode with AUTOSTART on 127.0.0.1:<port>.
function configureChromebookMode(s, port) {
  const config = join(s.folder, "config");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "HBServer.ini"), ["[SERVER_MODE]", "ACTIVE_SERVER     = 1 ", "",
    "[CHROMEBOOK]", "AUTOSTART              = 1", 'SERVER_IP              = "127.0.0.1"',
    'PXE_PROFILE            = "Chromebooks"', "TEST_BATTERY           = 1", "MEMORY_PCNT            = 80", ""].join("\r\n"));
  writeFileSync(join(config, "hosts.ini"), ["[NETBOOT]", `CHROMEBOOK_PORT = ${port}`, ""].join("\r\n"));
  mkdirSync(join(s.root, "MERVO_override", "PXE"), { recursive: true });
  writeFileSync(join(s.root, "MERVO_override", "PXE", "Chromebooks.PXE"),
    ["[INTERFACE]", 'DEFAULT_LOG_FOLDER = "logs"', ""].join("\r\n"));
}

// A device asking for its first script, as the operator's curl command does. It comes from an
// address of its own: the server's own address is never served.
function requestScript(port) {
  return new Promise((resolve, reject) => {
    execFile("curl", ["-s", "--max-time", "20", "--interface", "127.0.0.5", `http://127.0.0.1:${port}/`],
      (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });
}

// Runs a system monitor command as its page does; "" when the command was done.
async function monitorCommand(page, command, args) {
  return page.evaluate(async ([command, args]) => {
    const { token } = await (await fetch("/api/session")).json();
    const reply = await fetch(`/api/panel?name=monitor&command=${command}`,
      { method: "POST", headers: { "X-HB-Token": token }, body: new URLSearchParams(args) });
    return reply.ok ? "" : (await reply.json().catch(() => ({}))).error || reply.statusText;
  }, [command, args]);
}

async function panelModel(page) {
  return page.evaluate(async () => {
    const { token } = await (await fetch("/api/session")).json();
    const reply = await fetch("/api/panel?name=Chromebook%20Configuration", { headers: { "X-HB-Token": token } });
    return reply.json();
  });
}

test("a device that takes a slot shows live in the Chromebook panel", async () => {
  const s = await startServer();
  try {
    // Configured before the real start: stop the first run, set up, start again.
    s.server.kill("SIGKILL");
    await s.exited;
    const port = (await testPorts()) + 1;
    configureChromebookMode(s, port);
    await launch(s, "127.0.0.1:0");

    const context = await browser().newContext({ viewport: { width: 1400, height: 1000 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="5"]');
    const panel = page.locator('#panel[data-row="5"]');
    await waitUntil("the Chromebook panel", () => panel.locator("h2", { hasText: "Chromebook Configuration" }).count());
    await waitUntil("the running status line", async () =>
      /Running on 127\.0\.0\.1/.test(await panel.locator('[data-key="status"] output').textContent()));
    assert.equal(await panel.locator('[data-key="MEMORY_PCNT"] input').inputValue(), "80");
    assert.equal(await panel.locator('button[data-key="start"]').isDisabled(), true);

    // The system monitor in Chromebook mode, with a slot for the device's address.
    assert.equal(await monitorCommand(page, "open", { mode: "1" }), "");
    assert.equal(await monitorCommand(page, "addgroup", { rows: "1", columns: "2", label: "Carts", server: "127.0.0",
      start: "127.0.0.5", width: "1600", name: "carts" }), "");
    const monitor = await context.newPage();
    await monitor.goto(`${s.url}monitor`);
    await monitor.waitForFunction(() => document.querySelectorAll(".slot[data-ip]").length === 2);
    assert.equal(await monitor.title(), "ZPX System Monitor .... Chromebook Mode");
    assert.equal(await monitor.locator('.slot[data-ip="127.0.0.5"]').getAttribute("data-image"), "NO_CONNECTION");

    const script = await requestScript(port);
    assert.match(script, /^#!\/bin\/bash/);
    // The slot the device took is drawn on the monitor with its device type's picture.
    await monitor.waitForFunction(() =>
      document.querySelector('.slot[data-ip="127.0.0.5"]').dataset.image === "CHROMEBOOK_DARK");
    assert.equal(await monitor.locator('.slot[data-ip="127.0.0.6"]').getAttribute("data-image"), "NO_CONNECTION");
    if (shots) await monitor.screenshot({ path: join(shots, "monitor-chromebook.png") });
    await monitor.close();
    const row = panel.locator('[data-key="list"] tbody tr[data-row-key]');
    await waitUntil("the device's slot in the list", async () => (await row.count()) === 1);
    assert.equal(await row.first().getAttribute("data-row-key"), "0");

    const model = await panelModel(page);
    assert.match(model.status, /^Chromebook Server Status : Running on 127\.0\.0\.1/);
    assert.ok(model.list.length >= 2, JSON.stringify(model.list));
    assert.match(model.list[0], /SLOT\s+VENDOR/);

    // A button with no device chosen is refused with its box's text.
    await panel.locator('button[data-key="log"]').click();
    const box = page.locator('#boxes [data-box="local"]');
    await waitUntil("the refusal box", () => box.count());
    assert.match(await box.textContent(), /You must first select a device before trying to use this button/);
    await box.locator("button").click();

    // Choosing the row marks it; the memory share refuses 0.
    await row.first().click();
    await waitUntil("the chosen row", async () => (await row.first().getAttribute("aria-selected")) === "true");
    if (shots) await page.screenshot({ path: join(shots, "panel-5-chromebook.png"), fullPage: true });
    await panel.locator('[data-key="MEMORY_PCNT"] input').fill("0");
    await panel.locator('[data-key="MEMORY_PCNT"] input').dispatchEvent("change");
    await waitUntil("the range box", () => box.count());
    assert.match(await box.textContent(), /Memtest \(%\) takes a value from 1 to 100\./);
    await context.close();
  } finally {
    await stopServer(s);
  }
});
