// What the browser tests share: test ports, the real server with its console, headless
// Chromium, and waiting for files.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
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

export function releasePorts() {
  for (const claim of portClaims) claim.close();
}

// Starts the server of `s` (s.folder, s.linkPort) with its console at `address`; sets
// s.server, s.url, s.exited.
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
    server.on("exit", (code) => reject(new Error(`server ended with ${code}: ${out}`)));
  });
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

// Waits until the file exists and its text matches `pattern`; returns the text.
export async function fileMatching(path, pattern, ms = 10000) {
  const end = Date.now() + ms;
  let text = "";
  while (Date.now() < end) {
    text = existsSync(path) ? readFileSync(path, "latin1") : "";
    if (pattern.test(text)) return text;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`${path} never matched ${pattern}:\n${text}`);
}
