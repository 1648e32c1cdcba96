// The monitor page under load: opens /monitor in headless Chromium, waits for its slots,
// prints "ready", waits for a line on its input, then for SECONDS counts the bytes its monitor event stream receives and the
// time between the frames it paints. Prints one JSON line at the end.
// Usage: node page.mjs URL SLOTS SECONDS
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/console/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const [url, slots, seconds] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
const cdp = await page.context().newCDPSession(page);
await cdp.send("Network.enable");
const streams = new Set();
let bytes = 0;
let counting = false;
cdp.on("Network.requestWillBeSent", (e) => {
  if (e.request.url.includes("/api/monitor/events")) streams.add(e.requestId);
});
cdp.on("Network.dataReceived", (e) => {
  if (counting && streams.has(e.requestId)) bytes += e.dataLength;
});
await page.goto(`${url}monitor`);
await page.waitForFunction((n) => document.querySelectorAll(".slot[data-ip]").length === n, slots, { timeout: 60000 });
await page.evaluate(() => {
  window.frames_ = [];
  let last = performance.now();
  const tick = (now) => {
    window.frames_.push(now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
console.log("ready");
await new Promise((resolve) => process.stdin.once("data", resolve));
process.stdin.pause();
counting = true;
await new Promise((r) => setTimeout(r, seconds * 1000));
counting = false;
const frames = await page.evaluate(() => window.frames_.slice(1));
frames.sort((a, b) => a - b);
const mean = frames.reduce((a, b) => a + b, 0) / Math.max(1, frames.length);
console.log(JSON.stringify({
  bytes_per_s: bytes / seconds,
  frame_mean_ms: mean,
  frame_p95_ms: frames[Math.floor(frames.length * 0.95)] || 0,
}));
await browser.close();
