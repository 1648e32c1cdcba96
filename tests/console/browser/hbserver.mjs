// What the browser tests share: test ports claimed as every test program claims them, the
// real server in a server folder of its own with an override folder beside it (start and
// restart), headless Chromium, waiting for files, and the steps the panel tests take.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { request } from "node:http";
import { existsSync, mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { createServer as createSocketServer } from "node:net";
import { chromium } from "playwright-core";

const binary = process.env.HB_SERVER_BINARY;
const portClaims = [];

// The first port of a block of 64 that no other test process uses, below the kernel's
// ephemeral range. Every test program claims blocks the same way: by holding the abstract
// unix socket "\0hbtest-ports-<first port>" for as long as it runs.
export async function testPorts() {
  const [ephemeral] = readFileSync("/proc/sys/net/ipv4/ip_local_port_range", "latin1").trim().split(/\s+/).map(Number);
  for (let first = 20000; first + 63 < ephemeral; first += 64) {
    const claim = createSocketServer();
    const claimed = await new Promise((resolve) => {
      claim.once("error", () => resolve(false));
      claim.listen(`\0hbtest-ports-${first}`, () => resolve(true));
    });
    if (claimed) {
      portClaims.push(claim);
      return first;
    }
  }
  throw new Error("every block of test ports is taken");
}

// A server in a new server folder; `dhcpServer`: with one network-boot server configured on
// loopback, not started (no traffic); `prepare(root)`: lays out files the server must find
// when it starts.
export async function startServer({ dhcpServer = false, prepare = null } = {}) {
  const root = mkdtempSync(join(tmpdir(), "hbconsole-"));
  const folder = join(root, "HBserver");
  mkdirSync(folder);
  if (dhcpServer) {
    mkdirSync(join(folder, "config"));
    writeFileSync(join(folder, "config", "dhcp.ini"), ["[GLOBAL_OPTIONS]", "ServerCount       = 1",
      "AutoStart         = 0", "", "[DHCP_SERVER_1]", 'Address          = "127.0.0.1"', "Subnet_Size      = 255",
      "AutoStart        = 0", ""].join("\r\n"));
    writeFileSync(join(folder, "HBPXEwin.hb"), "HB server configured\r\n");
  }
  mkdirSync(join(root, "MERVO_override"));
  writeFileSync(join(root, "MERVO_override", "OVERRIDE_TARGET"), "");
  const s = { root, folder };
  try {
    if (prepare) prepare(root);
    // Each server gets its own client-link ports, so runs side by side never meet.
    s.linkPort = await testPorts();
    await launch(s, "127.0.0.1:0");
  } catch (error) {
    // A server that did not come up leaves no process and no folder behind.
    if (s.server) {
      if (s.server.exitCode === null) s.server.kill("SIGKILL");
      await s.exited;
    }
    rmSync(root, { recursive: true, force: true });
    throw error;
  }
  return s;
}

// Starts the server of `s` with its console at `address`; sets s.server, s.url, s.exited.
export async function launch(s, address) {
  const server = spawn(binary, ["--folder", s.folder, "--console", address], {
    env: { ...process.env, HB_SLEEP_SCALE: "0.05", HB_CLIENTLINK_ADDRESS: "127.0.0.1", HB_CLIENTLINK_PORT: String(s.linkPort) },
    stdio: ["ignore", "pipe", "inherit"],
  });
  s.server = server;
  s.exited = new Promise((resolve) => server.on("exit", (code) => resolve(code)));
  s.url = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`no console address: ${out}`)), 20000);
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/Console: (http:\/\/\S+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    server.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`server ended with ${code}: ${out}`));
    });
  });
  await accountsRead(s.url);
}

// The status of GET /api/session, 0 when the console did not answer.
function sessionStatus(url) {
  return new Promise((resolve) => {
    request(`${url}api/session`, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on("error", () => resolve(0)).end();
  });
}

// Waits until start-up has read the operator accounts: until then the console answers a
// session request with 503.
async function accountsRead(url) {
  await waitUntil("the console to read the operator accounts", async () => {
    const status = await sessionStatus(url);
    return status !== 503 && status !== 0;
  }, 20000);
}

// A session of the console's API as a script holds one: a page's without login (GET
// /api/session), or `login`'s ({ name, password }) from POST /api/login. Gives its token, its
// cookie, and post(path, form), which sends both and expects a good answer.
export async function openSession(url, login = null) {
  const reply = login
    ? await fetch(`${url}api/login`, { method: "POST", body: new URLSearchParams(login) })
    : await fetch(`${url}api/session`);
  const body = await reply.text();
  assert.equal(reply.status, 200, `session for ${login ? login.name : "a page"}: ${body}`);
  const cookie = reply.headers.getSetCookie().map((c) => c.split(";")[0]).find((c) => c.startsWith("hbsession="));
  assert.ok(cookie, "the session comes with its cookie");
  const { token } = JSON.parse(body);
  return {
    token,
    cookie,
    async post(path, form = null) {
      const init = { method: "POST", headers: { cookie, "X-HB-Token": token } };
      if (form) init.body = new URLSearchParams(form);
      const answer = await fetch(`${url}${path.replace(/^\//, "")}`, init);
      const answered = await answer.json().catch(() => ({}));
      assert.ok(answer.ok, `${path} ${JSON.stringify(form)}: ${answer.status} ${JSON.stringify(answered)}`);
      return answered;
    },
  };
}

// Ends the server at once, as a crash would, and starts it again in the same folder with its
// console at the same address (as the recovery path does).
// The console page's login form.
export function loginForm(page) {
  return page.locator('.overlay.login .box[aria-label="Operator Login"]');
}

// Fills the console page's login form and presses Login.
export async function logIn(page, name, password) {
  const form = loginForm(page);
  await form.waitFor();
  await form.locator('input[name="name"]').fill(name);
  await form.locator('input[name="password"]').fill(password);
  await form.locator('button[data-answer="login"]').click();
}

export async function restartServer(s) {
  s.server.kill("SIGKILL");
  await s.exited;
  await launch(s, new URL(s.url).host);
}

export async function stopServer(s) {
  if (s.server.exitCode === null) s.server.kill("SIGKILL");
  await s.exited;
  rmSync(s.root, { recursive: true, force: true });
}

// Lets go of the claimed port blocks (at the end of a test program).
export function releasePorts() {
  for (const claim of portClaims) claim.close();
}

// Debian's chromium, headless, without the traffic of its own services.
export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

// Headless Chromium for a whole test file: launched before its first test, closed after its
// last, when the file's port blocks are let go and its test web servers still running are
// ended too. Returns a getter of the browser.
export function useBrowser() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    stopPeers();
    releasePorts();
    if (browser) await browser.close();
  });
  return () => browser;
}

// Writes `bytes` to `path` below `root`, making the folders on the way.
export function put(root, path, bytes) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), bytes);
}

const peerScript = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "support", "http_peer.py");
const peers = new Set();

// The test web server on loopback (tests/support/http_peer.py) serving `root`; resolves with
// its process and port. One that ends or says nothing within 20 s is ended and the start
// fails; one still running after the file's last test is ended then (see useBrowser).
export async function startPeer(root) {
  const peer = spawn("python3", [peerScript, "--root", root], { stdio: ["ignore", "pipe", "inherit"] });
  peers.add(peer);
  let out = "";
  let ended = null;
  peer.stdout.on("data", (chunk) => { out += chunk; });
  peer.on("exit", (code, signal) => {
    peers.delete(peer);
    ended = code ?? signal;
  });
  try {
    const m = await waitUntil("the test web server to say READY", () => {
      if (ended !== null) throw new Error(`test web server ended with ${ended}: ${out}`);
      return out.match(/READY (\d+)/);
    }, 20000);
    return { peer, port: Number(m[1]) };
  } catch (error) {
    peer.kill();
    throw error;
  }
}

function stopPeers() {
  for (const peer of peers) peer.kill();
  peers.clear();
}

// Returns once the server's main loop has run everything asked of it before: the Version
// box asked now can only appear after that work is done.
export async function mainLoopDone(page) {
  await page.evaluate(() => document.querySelector('.menu-item[data-id="10027"]').click());
  const dialog = page.locator('.box[aria-label="Version"]');
  await dialog.waitFor({ timeout: 10000 });
  await dialog.locator('button[data-answer="ok"]').click();
  await page.waitForFunction(() => document.querySelectorAll('#boxes .box[aria-label="Version"]').length === 0);
}

// Polls `check` (it may be async) until it gives a true value, which is returned; fails the
// test with `what` once `ms` have passed.
export async function waitUntil(what, check, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits until the file exists and its text matches `pattern`; returns the text.
export async function fileMatching(path, pattern, ms = 10000) {
  let text = "";
  await waitUntil(`${path} to match ${pattern}`, () => {
    text = existsSync(path) ? readFileSync(path, "latin1") : "";
    return pattern.test(text);
  }, ms).catch(() => assert.fail(`${path} never matched ${pattern}:\n${text}`));
  return text;
}

// Chooses the entry `label` of the choice field `key` of a drawn panel and waits until the
// page shows it chosen.
export async function chooseEntry(panel, key, label) {
  const select = panel.locator(`[data-key="${key}"] select`);
  await waitUntil(`${label} offered in ${key}`, () => select.locator("option", { hasText: label }).count());
  await select.selectOption({ label });
  await waitUntil(`${label} chosen in ${key}`, () =>
    select.evaluate((s, want) => s.selectedOptions[0]?.textContent === want, label));
}

// Resolves with the server's answer once the page sends a change of the panel field `key`.
export function changed(page, key) {
  return page.waitForResponse((r) => r.url().includes("command=set") && r.url().includes(`key=${key}`));
}

// Clicks the panel button `key` and waits for the server's answer to it.
export async function press(page, key) {
  await Promise.all([page.waitForResponse((r) => r.url().includes(`button=${key}`)),
    page.locator(`#panel button[data-key="${key}"]`).click()]);
}

// The filled rows of the list `key` within `scope` (a drawn panel).
export function rows(scope, key) {
  return scope.locator(`[data-key="${key}"] tbody tr:not(.empty)`);
}

// The server's box `title` holding `text`, closed with OK.
export async function closeBox(page, title, text) {
  const box = page.locator(`#boxes .box[aria-label="${title}"]`);
  await waitUntil(`the box ${title}`, () => box.count());
  assert.equal(await box.locator("p").textContent(), text);
  await box.locator('button[data-answer="ok"]').click();
  await waitUntil(`the box ${title} closed`, async () => (await box.count()) === 0);
}
