// The console in a real browser: the page against the real server, driven as an operator would.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { request, createServer } from "node:http";
import { fileMatching, mainLoopDone, openSession, restartServer, startServer, stopServer, useBrowser } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const TITLE = /^(ZPX Erasure Server v14\.2\.0b {2}\((PXE|Chromebook|Apple) Mode\)|HBserver {2}v14\.2\.0b {2}-> {2}\w+ mode\s*)$/;

const browser = useBrowser();

async function openConsole(s) {
  const context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(s.url);
  await page.waitForFunction(() => document.getElementById("connection").className === "online");
  await page.waitForFunction(() => document.getElementById("title").textContent.length > 0);
  await page.waitForFunction(() => document.querySelector(".menu-item") !== null);
  return { context, page };
}

async function choose(page, id) {
  await page.evaluate((commandId) => {
    document.querySelector(`.menu-item[data-id="${commandId}"]`).click();
  }, String(id));
}

async function box(page, title) {
  const dialog = page.locator(`.box[aria-label="${title}"]`);
  await dialog.waitFor({ timeout: 10000 });
  return dialog;
}

test("the page shows the title, the menus and the button bar in order", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    // The window title and the title line are read together, as one state of the page: the
    // status title may replace the main title at any moment.
    const titles = await page.evaluate(() => ({
      line: document.getElementById("title").textContent,
      window: document.title,
    }));
    assert.match(titles.line, TITLE);
    assert.equal(titles.window, titles.line.replace(/\s+/g, " ").trim(), "the window shows the title line as read");
    const tooltips = await page.locator("#button-bar button").evaluateAll((bs) => bs.map((b) => b.title));
    assert.deepEqual(tooltips, ["HBserver", "PXE Configuration", "Imaging Configuration",
      "Device Driver Configuration", "Database Configuration", "Chromebook Configuration", "Reporting Configuration"]);
    const ids = await page.locator("#main-menu .menu-item").evaluateAll((items) => items.map((i) => Number(i.dataset.id)));
    assert.deepEqual(ids.slice(0, 8), [10013, 10015, 10051, 10014, 10052, 10561, 10137, 4000]);
    assert.equal(ids.at(-1), 4013);
    const apple = page.locator('.menu-item[data-id="10630"]');
    assert.equal(await apple.getAttribute("aria-disabled"), "true", "Apple Server is greyed");
    const notBuilt = page.locator('.menu-item[data-id="4005"]');
    assert.equal(await notBuilt.getAttribute("title"), "Not available in this version");
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("the server panel reads as a window: labelled fields, tables with headings, a notice", async () => {
  const s = await startServer({ dhcpServer: true });
  try {
    const { page, context } = await openConsole(s);
    await page.waitForSelector('#panel fieldset[data-group="Clients"] table');
    const legends = await page.locator("#panel legend").allTextContents();
    assert.deepEqual(legends, ["Server log", "Client link", "Network boot", "Server 1 settings (127.0.0.1)", "Clients"]);
    const headings = async (key) => page.locator(`#panel .table-field[data-key="${key}"] th`).allTextContents();
    assert.deepEqual(await headings("clients"), ["MAC Address", "IP Address", "Expires At", "Status"]);
    assert.deepEqual(await headings("adapters"), ["Adapter", "Type", "IPv4 Address", "Server"]);
    assert.deepEqual(await headings("servers"), ["Server", "Address", "Adapter Status", "DHCP Status", "Running", "Auto Start"]);
    assert.equal(await page.locator('#panel .table-field[data-key="clients"] caption').textContent(), "DHCP/TFTP Systems (0)");
    const servers = await page.locator('#panel .table-field[data-key="servers"] tbody tr').allInnerTexts();
    assert.equal(servers.length, 1);
    assert.match(servers[0], /^1\t127\.0\.0\.1\t/);
    const labels = await page.locator("#panel .field-label").allTextContents();
    for (const label of ["Log level", "Ports", "DHCP/TFTP", "Gateway", "DHCP Log Level", "EFI x64 Image", "TFTP Windowsize"]) {
      assert.ok(labels.includes(label), `the label ${label} is shown`);
    }
    // The model's own names never reach the operator.
    const shown = await page.locator("#panel legend, #panel .field-label, #panel caption, #panel th, #panel strong")
      .allTextContents();
    for (const name of ["caption", "heading", "rows", "hint", "adapters", "servers", "settings", "logLevel", "sections"]) {
      assert.ok(!shown.includes(name), `${name} is not shown as a label`);
    }
    assert.ok(!(await page.locator("#panel").innerText()).includes("server0."));
    assert.equal(await page.locator('select[name="loglevel"] option:checked').textContent(), "Some Information");
    assert.equal(await page.locator('select[name="server0.windowsize"] option:checked').textContent(), "Default Size (16)");
    if (shots) await page.screenshot({ path: join(shots, "panel-0-server.png"), fullPage: true });

    // A setting changed in the form is saved to the network-boot settings.
    await page.locator('input[name="server0.gateway"]').fill("127.0.0.254");
    await page.locator('input[name="server0.gateway"]').press("Enter");
    await fileMatching(join(s.folder, "config", "dhcp.ini"), /Gateway\s*= "127\.0\.0\.254"/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("the server panel's monitor button opens the monitor, which needs this program's DHCP server", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const button = page.locator('#panel button[data-key="monitor"]');
    assert.equal(await button.textContent(), "Launches Panorel IP Monitoring Tool");
    const [monitor] = await Promise.all([context.waitForEvent("page"), button.click()]);
    assert.equal(new URL(monitor.url()).pathname, "/monitor");
    // With no DHCP server here, the monitor says why and its window closes.
    const closed = new Promise((resolve) => monitor.on("close", resolve));
    const dialog = monitor.locator('.box[aria-label="DHCP needed"]');
    await dialog.waitFor({ timeout: 10000 });
    assert.match(await dialog.locator("p").textContent(), /^Panorel can not run unless this program is configured as the DHCP server/);
    await closed;
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("with no network-boot server the panel says how to configure one", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const notice = page.locator('#panel .notice[data-key="autoconfigure"]');
    await notice.waitFor();
    assert.equal(await notice.locator("strong").textContent(), "Autoconfigure");
    assert.match(await notice.locator("p").textContent(), /^DHCP\/TFTP do not appear to have been configured\.\n\nOK to Autoconfigure\./);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("each button shows its panel and moves the View-menu check", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const views = [10013, 10015, 10052, 10014, 10051, 10561, 10137];
    for (let row = 0; row < 7; row += 1) {
      await page.click(`#button-bar button[data-row="${row}"]`);
      await page.waitForFunction((r) => document.getElementById("panel").dataset.row === String(r), row);
      // The check mark and the pressed button move as separate changes: wait for both.
      await page.waitForFunction(([r, all]) => {
        const checked = [...document.querySelectorAll("#main-menu .menu-item.checked")].map((i) => Number(i.dataset.id))
          .filter((id) => all.includes(id));
        const pressed = document.querySelector(`#button-bar button[data-row="${r}"]`).getAttribute("aria-pressed");
        return checked.length === 1 && checked[0] === all[r] && pressed === "true";
      }, [row, views]);
      if (row === 1) {
        await page.waitForSelector("#panel fieldset legend");
        const groups = await page.locator("#panel legend").allTextContents();
        assert.deepEqual(groups.slice(0, 3), ["Profile", "Comment", "Device List"]);
      }
      if (shots) await page.screenshot({ path: join(shots, `panel-${row}.png`) });
    }
    // Pressing the button of the panel already shown keeps it shown and checked.
    await page.click('#button-bar button[data-row="6"]');
    await mainLoopDone(page);
    assert.equal(await page.locator("#panel").getAttribute("data-row"), "6");
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("a mode change asks first: Cancel keeps the mode, OK switches and saves it", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    await choose(page, 10629);
    let dialog = await box(page, "Server Mode change -> Chromebook Server");
    assert.match(await dialog.locator("p").textContent(), /^This puts HBServer into Chromebook Server mode\. /);
    await dialog.locator('button[data-answer="cancel"]').click();
    await mainLoopDone(page);
    assert.ok(!existsSync(join(s.folder, "config", "HBServer.ini")) ||
      /ACTIVE_SERVER {5}= 0 /.test(readFileSync(join(s.folder, "config", "HBServer.ini"), "latin1")));
    assert.equal(await page.locator('.menu-item[data-id="10628"]').getAttribute("aria-checked"), "true");

    await choose(page, 10629);
    dialog = await box(page, "Server Mode change -> Chromebook Server");
    await dialog.locator('button[data-answer="ok"]').click();
    await page.waitForFunction(() => document.querySelector('.menu-item[data-id="10629"]').classList.contains("checked"));
    await fileMatching(join(s.folder, "config", "HBServer.ini"), /\[SERVER_MODE\]\r\nACTIVE_SERVER {5}= 1 \r\n/);
    await page.waitForFunction(() => /Chromebook/.test(document.getElementById("title").textContent));
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("a box raised by the server appears and closes", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    await choose(page, 10027);
    const dialog = await box(page, "Version");
    assert.match(await dialog.locator("p").textContent(), /HBserver Version 14\.2\.0b/);
    await dialog.locator('button[data-answer="ok"]').click();
    await page.waitForFunction(() => document.querySelectorAll("#boxes .overlay").length === 0);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("Set Location Data asks in a prompt window and saves what the operator typed", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    await choose(page, 4002);
    const dialog = await box(page, "Enter information about this system below.");
    await dialog.locator('input[name="f0"]').fill('Bench "7"');
    await dialog.locator('input[name="f1"]').fill("Building 2");
    await dialog.locator('input[name="f2"]').fill("Room 14");
    await dialog.locator('button[data-answer="ok"]').click();
    await fileMatching(join(s.folder, "config", "HBServer_local.ini"),
      /SYSTEM_NAME {7}= "Bench '7'"\r\nSYSTEM_LOCATION1 {2}= "Building 2"\r\nSYSTEM_LOCATION2 {2}= "Room 14"\r\n/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("View Error Log opens the log in a new tab", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const [tab] = await Promise.all([context.waitForEvent("page"), choose(page, 4013)]);
    await tab.waitForLoadState();
    assert.match(await tab.textContent("body"), /HBserver Version: {2}14\.2\.0b/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("Exit asks, and Yes stops the server", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    await choose(page, 4000);
    let dialog = await box(page, "Benchlink Server Exit");
    await dialog.locator('button[data-answer="no"]').click();
    await mainLoopDone(page);
    assert.equal(s.server.exitCode, null, "No keeps the server running");
    await choose(page, 4000);
    dialog = await box(page, "Benchlink Server Exit");
    await dialog.locator('button[data-answer="yes"]').click();
    const code = await Promise.race([s.exited, new Promise((r) => setTimeout(() => r("timeout"), 15000))]);
    assert.equal(code, 1);
    await fileMatching(join(s.folder, "HBserver.log"), /User - Shutdown of Benchlink Server/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("requests without the session token change nothing", async () => {
  const s = await startServer();
  try {
    // Without a session the console asks for one; with a session but without its token,
    // the request is refused.
    const forged = await fetch(`${s.url}api/command?id=4000`, { method: "POST" });
    assert.equal(forged.status, 401);
    assert.deepEqual(await forged.json(), { login: false });
    const { cookie } = await openSession(s.url);
    const tokenless = await fetch(`${s.url}api/command?id=4000`, { method: "POST", headers: { Cookie: cookie } });
    assert.equal(tokenless.status, 403);
    // A foreign host name pointed at the console (DNS rebinding) gets no token.
    const status = await new Promise((resolve, reject) => {
      const req = request(`${s.url}api/session`, { headers: { Host: "evil.example:80" } }, (res) => {
        res.resume();
        resolve(res.statusCode);
      });
      req.on("error", reject);
      req.end();
    });
    assert.equal(status, 403);
    assert.equal(s.server.exitCode, null);
  } finally {
    await stopServer(s);
  }
});

// Sends a request to the console as a tool or another site would; resolves to the status.
function send(url, { method = "GET", headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = request(url, { method, headers }, (res) => {
      let body = "";
      res.on("data", (chunk) => { body += chunk; });
      res.on("end", () => resolve({ status: res.statusCode, body, headers: res.headers }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("a page of another site cannot drive the console, even with the token", async () => {
  const s = await startServer();
  const evil = createServer((req, res) => {
    res.setHeader("Content-Type", "text/html");
    res.end("<!doctype html><title>elsewhere</title>");
  });
  await new Promise((resolve) => evil.listen(0, "127.0.0.1", resolve));
  try {
    const { page, context } = await openConsole(s);
    const { token, cookie } = await openSession(s.url);
    const modeChange = `${s.url}api/command?id=10629`;

    // From the other site's page, in the browser: the request with the token is stopped.
    const other = await context.newPage();
    await other.goto(`http://127.0.0.1:${evil.address().port}/`);
    const outcome = await other.evaluate(async ([url, t]) => {
      try {
        const r = await fetch(url, { method: "POST", headers: { "X-HB-Token": t } });
        return `answered ${r.status}`;
      } catch (error) {
        return "refused";
      }
    }, [modeChange, token]);
    assert.equal(outcome, "refused");

    // The same request sent with another site's marks, outside a browser: 403.
    const cases = [
      { "X-HB-Token": token, Origin: `http://127.0.0.1:${evil.address().port}` },
      { "X-HB-Token": token, Origin: "null" },
      { "X-HB-Token": token, "Sec-Fetch-Site": "cross-site" },
      { "X-HB-Token": token, "Sec-Fetch-Site": "same-site" },
    ];
    for (const headers of cases) {
      assert.equal((await send(modeChange, { method: "POST", headers: { ...headers, Cookie: cookie } })).status, 403,
        JSON.stringify(headers));
    }
    assert.equal((await send(`${s.url}api/session`, { headers: { "Sec-Fetch-Site": "cross-site" } })).status, 403);

    // The console's own origin, and a tool that names none, still work: the Version box
    // they ask for is the first box the page shows, so no mode change was ever queued.
    const own = new URL(s.url).origin;
    const version = `${s.url}api/command?id=10027`;
    assert.equal((await send(version, { method: "POST", headers: { "X-HB-Token": token, Cookie: cookie, Origin: own } })).status, 200);
    await box(page, "Version");
    assert.equal((await send(version, { method: "POST", headers: { "X-HB-Token": token, Cookie: cookie } })).status, 200);
    await page.waitForFunction(() => document.querySelectorAll('#boxes .box[aria-label="Version"]').length === 2);
    const titles = await page.locator("#boxes .box h3").allTextContents();
    assert.deepEqual(titles, ["Version", "Version"]);
    assert.equal(await page.locator('.menu-item[data-id="10628"]').getAttribute("aria-checked"), "true");
    await context.close();
  } finally {
    evil.close();
    await stopServer(s);
  }
});

// Sends a request with the session token, as a tool would.
async function api(s, path, method = "POST") {
  const { token, cookie } = await openSession(s.url);
  const reply = await send(`${s.url}${path}`, { method, headers: { "X-HB-Token": token, Cookie: cookie } });
  assert.equal(reply.status, 200, `${path}: ${reply.body}`);
  return reply.body;
}

test("what the operator is typing stays while the server pushes changes", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const pxe = "api/panel?name=PXE%20Configuration";
    await api(s, `${pxe}&command=run&button=save_as&argument=Bench`);
    await page.click('#button-bar button[data-row="1"]');
    await page.waitForFunction(() => document.querySelector('select[name="PXE_PROFILE"] option:checked')?.textContent === "Bench");
    const typing = page.locator('input[name="COMMENT1"]');
    await typing.click();
    await typing.fill("half typed");
    // Changes of this panel, and of others, arrive while the field has the focus.
    for (let i = 1; i <= 5; i += 1) {
      await api(s, `${pxe}&command=set&key=COMMENT2&value=pushed%20${i}`);
      await api(s, `api/panel?name=server&command=set&key=loglevel&value=${i % 3}`);
    }
    await page.waitForFunction(() => document.querySelector('input[name="COMMENT2"]').value === "pushed 5");
    assert.equal(await typing.inputValue(), "half typed");
    assert.equal(await page.evaluate(() => document.activeElement.name), "COMMENT1");
    // Committing the text stores it, and the field then shows the stored value.
    await typing.press("Enter");
    await fileMatching(join(s.root, "MERVO_override", "PXE", "Bench.pxe"), /COMMENT1\s*= "half typed"/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("an open page works again after the server restarts", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    // The connection line's changes, in order: the page must see the server go and come back.
    await page.evaluate(() => {
      const line = document.getElementById("connection");
      window.connectionSeen = [line.className];
      new MutationObserver(() => window.connectionSeen.push(line.className)).observe(line, { attributes: true });
    });
    await restartServer(s);
    await page.waitForFunction(() => {
      const seen = window.connectionSeen;
      return seen.indexOf("offline") > 0 && seen.lastIndexOf("online") > seen.indexOf("offline");
    }, null, { timeout: 20000 });
    // Commands carry the new session's token: the Version box of the new server appears.
    await choose(page, 10027);
    const dialog = await box(page, "Version");
    await dialog.locator('button[data-answer="ok"]').click();
    await page.waitForFunction(() => document.querySelectorAll('#boxes .box[aria-label="Version"]').length === 0);
    await page.click('#button-bar button[data-row="1"]');
    await page.waitForFunction(() => document.getElementById("panel").dataset.row === "1");
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("a document asked for while the server is busy is not opened later", async () => {
  const s = await startServer();
  try {
    const { page, context } = await openConsole(s);
    const { token, cookie } = await openSession(s.url);
    // The mode-change question holds the main loop until it is answered.
    await choose(page, 10629);
    const question = await box(page, "Server Mode change -> Chromebook Server");
    const busy = await send(`${s.url}api/open?id=4013&token=${token}`, { headers: { Cookie: cookie } });
    assert.equal(busy.status, 503);
    await question.locator('button[data-answer="cancel"]').click();
    await mainLoopDone(page);
    assert.equal(await page.locator("#documents a").count(), 0, "the log was never opened");
    // Once free, the same request opens the log.
    const opened = await send(`${s.url}api/open?id=4013&token=${token}`, { headers: { Cookie: cookie } });
    assert.equal(opened.status, 200);
    assert.match(opened.body, /HBserver Version: {2}14\.2\.0b/);
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("every answer of the console forbids framing and foreign content", async () => {
  const s = await startServer();
  try {
    for (const path of ["", "static/console.js", "api/session", "api/state"]) {
      const reply = await new Promise((resolve, reject) => {
        const req = request(`${s.url}${path}`, (res) => {
          res.resume();
          resolve(res);
        });
        req.on("error", reject);
        req.end();
      });
      assert.equal(reply.headers["x-frame-options"], "DENY", path);
      assert.equal(reply.headers["content-security-policy"], "frame-ancestors 'none'; default-src 'self'", path);
      assert.equal(reply.headers["referrer-policy"], "no-referrer", path);
    }
  } finally {
    await stopServer(s);
  }
});
