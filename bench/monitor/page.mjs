// The monitor page under load: opens /monitor in headless Chromium, waits for its slots,
// prints "ready", waits for a line on its input, then for SECONDS counts the bytes its monitor
// event stream receives and the slots whose shown fields those events change, and records a
// performance trace of the page from which it takes the frame times and the page's main-thread
// work. At the end it checks that the drawn slots show what the stream last said. Prints one
// JSON line.
// Usage: node page.mjs URL SLOTS SECONDS
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/console/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const [url, slots, seconds] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];

// What a slot shows, as the stream gives it.
const kShown = ["state", "image", "line1", "line2", "progress", "apple"];
// Work of the page's main thread that the trace names, as top-level slices.
const kMainWork = new Set(["EventDispatch", "FunctionCall", "TimerFire", "FireAnimationFrame", "UpdateLayoutTree",
  "Layout", "PrePaint", "Paint", "Layerize", "ParseHTML", "ParseAuthorStyleSheet", "HitTest"]);

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
const cdp = await page.context().newCDPSession(page);
await cdp.send("Network.enable");
const streams = new Set();
const shown = new Map();  // ip -> {field: value}
let bytes = 0;
let changed = 0;
let events = 0;
let counting = false;

// Merges one event into `shown`; returns how many slots now show something else.
function apply(event) {
  let count = 0;
  for (const slot of event.slots || []) {
    const before = shown.get(slot.ip) || {};
    const after = { ...before, ...slot };
    if (kShown.some((f) => before[f] !== after[f])) ++count;
    shown.set(slot.ip, after);
  }
  return count;
}

cdp.on("Network.requestWillBeSent", (e) => {
  if (e.request.url.includes("/api/monitor/events")) streams.add(e.requestId);
});
cdp.on("Network.dataReceived", (e) => {
  if (counting && streams.has(e.requestId)) bytes += e.dataLength;
});
cdp.on("Network.eventSourceMessageReceived", (e) => {
  if (!streams.has(e.requestId)) return;
  const n = apply(JSON.parse(e.data));
  if (counting) {
    changed += n;
    ++events;
  }
});
await page.goto(`${url}monitor`);
await page.waitForFunction((n) => document.querySelectorAll(".slot[data-ip]").length === n, slots, { timeout: 60000 });
console.log("ready");
await new Promise((resolve) => process.stdin.once("data", resolve));
process.stdin.pause();

const traced = [];
cdp.on("Tracing.dataCollected", (e) => traced.push(...e.value));
const traceDone = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
await cdp.send("Tracing.start", {
  transferMode: "ReportEvents",
  traceConfig: { includedCategories: ["devtools.timeline", "disabled-by-default-devtools.timeline.frame"] },
});
counting = true;
await new Promise((r) => setTimeout(r, seconds * 1000));
counting = false;
await cdp.send("Tracing.end");
await traceDone;

// The renderer of the page is the process whose main thread ran its script.
const renderer = traced.find((e) => e.name === "FunctionCall" || e.name === "EventDispatch");
const frames = traced
  .filter((e) => e.name === "DrawFrame" && e.ph !== "E" && renderer && e.pid === renderer.pid)
  .map((e) => e.ts)
  .sort((a, b) => a - b);
const gaps = frames.slice(1).map((t, i) => (t - frames[i]) / 1000).sort((a, b) => a - b);
const mean = gaps.reduce((a, b) => a + b, 0) / Math.max(1, gaps.length);
const main = renderer ? traced.filter((e) => e.pid === renderer.pid && e.tid === renderer.tid && e.ph === "X") : [];
let busyUs = 0;
let end = 0;
for (const e of main.sort((a, b) => a.ts - b.ts)) {
  if (!kMainWork.has(e.name) || e.ts < end) continue;  // nested in a slice already counted
  busyUs += e.dur || 0;
  end = e.ts + (e.dur || 0);
}

// The page must come to show what the stream said last.
async function staleSlots() {
  const drawn = await page.evaluate(() => Array.from(document.querySelectorAll(".slot[data-ip]"),
    (s) => [s.dataset.ip, s.querySelector(".line1").textContent]));
  return drawn.filter(([ip, line1]) => (shown.get(ip) || {}).line1 !== line1).length;
}
let stale = await staleSlots();
for (const until = Date.now() + 5000; stale > 0 && Date.now() < until; stale = await staleSlots()) {
  await new Promise((r) => setTimeout(r, 100));
}

console.log(JSON.stringify({
  bytes_per_s: bytes / seconds,
  events_per_s: events / seconds,
  changed_slots_per_s: changed / seconds,
  stale_slots: stale,
  frames_per_s: frames.length / seconds,
  frame_mean_ms: mean,
  frame_p95_ms: gaps[Math.floor(gaps.length * 0.95)] || 0,
  main_busy_ms_per_s: busyUs / 1000 / seconds,
}));
await browser.close();
