// The updates window in a real browser against the real server and a test web server standing
// in for the download server: start-up finds a newer notice and the page shows the window
// over the main page; a chosen row is downloaded with Update; Configure > Check For Updates
// opens it again, also on a page of its own, and its close control takes it away.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileMatching, put, startPeer, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();
const WINDOW = "Product Updates Are Available";

// Bytes that differ from place to place.
function pattern(size, seed) {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) bytes[i] = (i * 7 + Math.floor(i / 251) + seed) % 256;
  return bytes;
}

function overlay(page) {
  return page.locator(`#windows .overlay.server-window .box[aria-label="${WINDOW}"]`);
}

// A page of the console, once the server has opened the window over it.
async function openWithWindow(s) {
  const context = await browser().newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  await page.goto(s.url);
  const win = overlay(page);
  await win.waitFor({ timeout: 20000 });
  return { context, page, win };
}

// The list's lines, the chosen ones and the texts, as the page shows them.
async function shown(win) {
  return win.evaluate((box) => ({
    heading: box.querySelector("h2")?.textContent,
    message: box.querySelector('[data-key="message"] p')?.textContent,
    // The page keeps the runs of blanks as no-break spaces.
    lines: [...box.querySelectorAll('[data-key="downloads"] option')].map((o) => o.textContent.replace(/\u00a0/g, " ")),
    chosen: [...box.querySelectorAll('[data-key="downloads"] option')].filter((o) => o.selected).map((o) => o.value),
    status: box.querySelector('[data-key="status"] output')?.textContent,
    buttons: [...box.querySelectorAll(".panel-buttons button")].map((b) => b.textContent),
    font: getComputedStyle(box.querySelector('[data-key="downloads"] select')).fontFamily,
  }));
}

test("the updates window opened at start-up downloads the chosen rows; the menu opens it again", async () => {
  const web = mkdtempSync(join(tmpdir(), "hbupdates-web-"));
  const notice = pattern(3000, 1);
  const wim = pattern(5000, 2);
  const test = Buffer.from("\uFEFFZPX Network test file", "utf16le");
  put(web, "software/HTTP_TEST.txt", test);
  put(web, "software/Notice_HBSERVER.txt", notice);
  put(web, "software/boot_10_x64.wim", wim);
  let peer = null;
  let s = null;
  try {
    const started = await startPeer(web);
    peer = started.peer;
    const port = started.port;
    s = await startServer({
      prepare: (root) => put(join(root, "HBserver"), "config/hosts.ini",
        `[HOSTS]\r\nDOWNLOAD_SERVER = "127.0.0.1:${port}"\r\n`),
    });
    const { context, page, win } = await openWithWindow(s);
    // The notice is opened for the operator, and a box over the window asks to read it.
    const readIt = page.locator('#boxes .box[aria-label="New NOTICE FILE!"]');
    await readIt.waitFor();
    assert.equal(await readIt.locator("p").textContent(),
      "Read the information in the new NOTICE file carefully before deciding if you wish to update at this time.");
    await page.locator("#documents a", { hasText: "Notice_HBSERVER.txt" }).waitFor();
    await waitUntil("the list of downloads", async () => (await shown(win)).status);
    const first = await shown(win);
    assert.equal(first.heading, WINDOW);
    assert.equal(first.message, "* Downloads are available\nSelected entries will be updated.");
    // The notice came at start-up; the image is newer on the web.
    const wimLine = first.lines.findIndex((l) => l.startsWith("*  boot_10_x64.wim "));
    assert.ok(wimLine > 0, JSON.stringify(first.lines));
    assert.match(first.lines[wimLine], /^\* {2}boot_10_x64\.wim {14}N\/A {10}-> \d\d\/\d\d\/\d{4}$/);
    assert.ok(first.lines.some((l) => /^ {3}Notice_HBSERVER\.txt {10}\d\d\/\d\d\/\d{4} {2}$/.test(l)), JSON.stringify(first.lines));
    assert.deepEqual(first.chosen, [String(wimLine)]);
    assert.equal(first.status, "1 updates recommended");
    assert.deepEqual(first.buttons, ["Update", "Ignore Selected", "Close"]);
    assert.match(first.font, /Mono/);
    assert.ok(readFileSync(join(s.folder, "Notice_HBSERVER.txt")).equals(notice), "the notice is in place");
    await readIt.locator('button[data-answer="ok"]').click();
    await readIt.waitFor({ state: "detached" });
    if (shots) await page.screenshot({ path: join(shots, "updates.png") });

    await win.locator('.panel-buttons button[data-key="update"]').click();
    // The window closes once its work is done; the texts it showed on the way are in the log.
    await win.waitFor({ state: "detached", timeout: 20000 });
    const image = join(s.folder, "TFTP", "x64", "sources", "boot_10_x64.wim");
    await fileMatching(image, /[\s\S]/);
    assert.ok(readFileSync(image).equals(wim), "the image is in place");
    const steps = readFileSync(join(s.folder, "HBserver.log"), "latin1").split("\n")
      .filter((line) => line.includes("Updates window: ")).map((line) => line.slice(line.indexOf("Updates window: ")));
    assert.deepEqual(steps, ["Updates window: Downloading boot_10_x64.wim", "Updates window: Updates Complete"]);

    // Configure > Check For Updates: the window again, now with nothing to recommend.
    await page.click('.menu[data-menu="Configure"] > button');
    await page.click('.menu-item[data-id="4001"]');
    await win.waitFor();
    await waitUntil("the list checked again", async () => (await shown(win)).status === "All files are up-to-date");
    assert.deepEqual((await shown(win)).chosen, []);

    // The same model on a page of its own.
    const own = await context.newPage();
    await own.goto(`${s.url}static/window.html?model=${encodeURIComponent(WINDOW)}`);
    await own.locator("#panel h2", { hasText: WINDOW }).waitFor();
    await own.locator('#panel [data-key="status"] output', { hasText: "All files are up-to-date" }).waitFor();
    const ownLine = await own.locator('#panel [data-key="downloads"] option').first().textContent();
    assert.match(ownLine, /^\u00a0{3}Notice_HBSERVER\.txt\u00a0{10}/, "the columns line up there too");

    await win.locator("button.window-close").click();
    await win.waitFor({ state: "detached" });
    await context.close();
  } finally {
    if (s) await stopServer(s);
    if (peer) peer.kill();
    rmSync(web, { recursive: true, force: true });
  }
});

test("choosing an update package hands over to the installer and ends the server", async () => {
  const web = mkdtempSync(join(tmpdir(), "hbupdates-web-"));
  put(web, "software/HTTP_TEST.txt", Buffer.from("\uFEFFZPX Network test file", "utf16le"));
  put(web, "software/Notice_HBSERVER.txt", pattern(3000, 1));
  put(web, "software/updates/HBwin.upd", pattern(4000, 3));
  let peer = null;
  let s = null;
  try {
    const started = await startPeer(web);
    peer = started.peer;
    const port = started.port;
    s = await startServer({
      prepare: (root) => {
        const folder = join(root, "HBserver");
        put(folder, "config/hosts.ini", `[HOSTS]\r\nDOWNLOAD_SERVER = "127.0.0.1:${port}"\r\n` +
          `[PROGRAMS]\r\nINSTALLER = "tools/setup.sh"\r\n`);
        put(folder, "tools/setup.sh", '#!/bin/sh\necho "$@" > setup.tmp && mv setup.tmp setup_args.txt\n');
        chmodSync(join(folder, "tools", "setup.sh"), 0o755);
      },
    });
    const { context, page, win } = await openWithWindow(s);
    await waitUntil("the list of downloads", async () => (await shown(win)).status === "1 updates recommended");
    const listed = await shown(win);
    const packageLine = listed.lines.findIndex((l) => l.startsWith("*  HBwin.upd "));
    assert.deepEqual(listed.chosen, [String(packageLine)], JSON.stringify(listed.lines));
    const readIt = page.locator('#boxes .box[aria-label="New NOTICE FILE!"]');
    await readIt.waitFor();
    await readIt.locator('button[data-answer="ok"]').click();
    await readIt.waitFor({ state: "detached" });

    await win.locator('.panel-buttons button[data-key="update"]').click();
    assert.equal(await s.exited, 1, "the server ends with exit code 1");
    const args = await fileMatching(join(s.folder, "setup_args.txt"), /\n$/);
    assert.equal(args, `-relaunch ${process.env.HB_SERVER_BINARY}\n`);
    assert.ok(!existsSync(join(s.folder, "updates", "HBwin.upd")), "the package is left to the installer");
    assert.match(readFileSync(join(s.folder, "HBserver.log"), "latin1"), /Launching Setup to install program updates\n/);
    await context.close();
  } finally {
    if (s) await stopServer(s);
    if (peer) peer.kill();
    rmSync(web, { recursive: true, force: true });
  }
});
