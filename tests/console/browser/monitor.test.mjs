// The system monitor page in a real browser, against the real server and a real DHCP client:
// a layout made in the page's editor, slots that follow a lease live, and an event stream
// that carries only what changed. Run by monitor_peer.sh inside a network namespace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { request } from "node:http";
import { promisify } from "node:util";
import { fileMatching, launch, openSession, testPorts, useBrowser, waitUntil } from "./hbserver.mjs";

const folder = process.env.HB_MONITOR_FOLDER;
const shots = process.env.HB_SCREENSHOT_DIR;
const SLOT_FIELDS = ["ip", "alias", "group", "x", "y", "width", "height", "state", "image", "line1", "line2", "progress", "apple"];

const browser = useBrowser();

// Reads the monitor's event stream as a page would; `events` fills as they come.
async function readStream(url) {
  const { token, cookie } = await openSession(url);
  const stream = { events: [], close: () => {} };
  await new Promise((resolve, reject) => {
    const req = request(`${url}api/monitor/events?token=${token}`, { headers: { Cookie: cookie } }, (res) => {
      let buffer = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          if (block.startsWith("data: ")) stream.events.push(JSON.parse(block.slice(6)));
        }
      });
      resolve();
    });
    req.on("error", reject);
    req.end();
    stream.close = () => req.destroy();
  });
  return stream;
}

test("a layout made in the editor is drawn, and a DHCP lease moves its slot live", async () => {
  const s = { folder, linkPort: await testPorts() };
  await launch(s, "127.0.0.1:0");
  try {
    await fileMatching(join(folder, "HBserver.log"), /DHCP_ServerThread\(0\)/);
    const context = await browser().newContext({ viewport: { width: 1400, height: 860 } });
    const page = await context.newPage();
    await page.goto(`${s.url}monitor?editor=1`);
    await page.waitForFunction(() => document.getElementById("connection").className === "online");
    await page.waitForSelector("#monitor-menu .menu-item", { state: "attached" });
    assert.equal(await page.locator("#editor").isVisible(), true);
    for (const id of ["rows", "columns", "label", "server", "start", "add-group", "layouts", "scale-up"]) {
      assert.notEqual(await page.locator(`[id="${id}"], label:has([id="${id}"])`).first().getAttribute("title"), null,
        `${id} has its tip`);
    }
    assert.equal(await page.locator("label:has(#rows)").getAttribute("title"), "Number of Rows for the group (array of systems)");

    // The server's boxes show on this page too: the empty boot-file folder's is closed here.
    const missing = page.locator('.box[aria-label="Files Missing??"]');
    await missing.waitFor();
    await missing.locator('button[data-answer="ok"]').click();
    await missing.waitFor({ state: "detached" });
    await page.fill("#rows", "2");
    await page.fill("#columns", "4");
    await page.fill("#label", "Bench 1");
    await page.fill("#server", "10.100.1.2");
    await page.fill("#start", "10.100.1.10");
    await page.click("#add-group");
    const ask = page.locator('.box[aria-label="Save Layout As"]');
    await ask.locator("input").fill("bench");
    await ask.locator('button[data-answer="ok"]').click();
    await page.waitForFunction(() => document.querySelectorAll(".slot[data-ip]").length === 8);
    const ips = await page.locator(".slot").evaluateAll((slots) => slots.map((e) => e.dataset.ip));
    assert.deepEqual(ips, Array.from({ length: 8 }, (_, i) => `10.100.1.${10 + i}`));
    assert.equal(await page.locator(".group-label").textContent(), "Bench 1");
    await page.waitForFunction(() => document.getElementById("start").value === "10.100.1.18");
    assert.ok(existsSync(join(folder, "Layouts", "bench.cfg")), "the layout was saved");
    // Each slot stands at its rectangle in its group, the second one 130 pixels right of the first.
    const boxes = await page.locator(".slot").evaluateAll((slots) => slots.slice(0, 2).map((e) => e.getBoundingClientRect().x));
    assert.equal(Math.round(boxes[1] - boxes[0]), 130);

    const stream = await readStream(s.url);
    try {
      const whole = await waitUntil("the whole model", () => stream.events[0]);
      assert.equal(whole.layout, "bench.cfg");
      assert.equal(whole.slots.length, 8);
      for (const slot of whole.slots) assert.deepEqual(Object.keys(slot), SLOT_FIELDS);
      const before = whole.slots[0];

      // A real client takes the first address of the pool.
      const client = ["netns", "exec", process.env.HB_CLIENT_NS];
      await promisify(execFile)("ip", [...client, "ip", "link", "set", process.env.HB_CLIENT_IF, "address", "52:54:00:00:00:01"]);
      await promisify(execFile)("ip", [...client, "busybox", "udhcpc", "-i", process.env.HB_CLIENT_IF, "-n", "-q", "-f",
        "-t", "8", "-T", "1", "-s", "/bin/true"]);
      await page.waitForFunction(() => {
        const slot = document.querySelector('.slot[data-ip="10.100.1.10"]');
        return slot.dataset.state === "1" && slot.dataset.image === "WAITING";
      });

      // The stream told of that slot alone, with only the fields that changed.
      const change = await waitUntil("the slot's change in the stream", () => stream.events.slice(1)
        .flatMap((e) => e.slots || []).find((slot) => slot.ip === "10.100.1.10" && slot.state === 1));
      for (const event of stream.events.slice(1)) {
        if ("title" in event) continue;
        assert.deepEqual(Object.keys(event), ["version", "slots"]);
        assert.ok(event.slots.every((slot) => slot.ip === "10.100.1.10"), JSON.stringify(event));
      }
      for (const [key, value] of Object.entries(change)) {
        if (key !== "ip") assert.notDeepEqual(value, before[key], `${key} is sent only when it changed`);
      }
      assert.ok(!("x" in change) && !("width" in change), "the geometry did not move");
    } finally {
      stream.close();
    }

    // Right-click: the menu of a slot whose client is not running.
    await page.click('.slot[data-ip="10.100.1.11"]', { button: "right" });
    const menu = page.locator("#context-menu");
    assert.equal(await menu.locator(".context-title").textContent(), "10.100.1.11");
    assert.deepEqual(await menu.locator("button").allTextContents(), ["Mark as UNMANAGED SWITCH"]);
    await page.keyboard.press("Escape");
    assert.equal(await menu.isHidden(), true);

    await page.click('.slot[data-ip="10.100.1.10"]');
    assert.equal(await page.inputValue("#slot-ip"), "10.100.1.10");
    if (shots) await page.screenshot({ path: join(shots, "monitor-editor.png") });
    assert.match(readFileSync(join(folder, "Layouts", "layout.ini"), "latin1"), /LAYOUT {3}= "bench\.cfg"/);
    await context.close();
  } finally {
    s.server.kill("SIGTERM");
    await s.exited;
  }
});
