// The ERP settings window in a real browser against the real server: each of its three modes
// opened from the Configure menu, edited and saved, with the files checked on disk; the menu
// does nothing while the window is open. Each mode is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chooseEntry, fileMatching, mainLoopDone, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

async function menuItem(page, id) {
  await page.click('.menu[data-menu="Configure"] > button');
  await page.click(`.menu-item[data-id="${id}"]`);
}

// Opens the window from the menu and waits for the mode's heading.
async function openWindow(context, page, id, heading) {
  const [win] = await Promise.all([context.waitForEvent("page"), menuItem(page, id)]);
  await win.setViewportSize({ width: 900, height: 900 });
  // The page may come before the server has opened the window: then it says it is closed.
  await waitUntil(`the ${heading} window`, async () =>
    await win.locator("#panel h2", { hasText: heading }).count() &&
    await win.locator('#panel button[data-key="close"]').count());
  return win;
}

// Each change waits for the server to take it, so that a Save after it saves it.
function changed(win, key) {
  return win.waitForResponse((r) => r.url().includes("command=set") && r.url().includes(`key=${key}`));
}

async function type(win, key, text) {
  const input = win.locator(`#panel [data-key="${key}"] input`);
  await input.fill(text);
  const [reply] = await Promise.all([changed(win, key), input.press("Tab")]);
  assert.ok(reply.ok(), `${key} = ${text} refused`);
}

async function choose(win, key, label) {
  await Promise.all([changed(win, key), chooseEntry(win.locator("#panel"), key, label)]);
}

async function tick(win, key) {
  await Promise.all([changed(win, key), win.locator(`#panel [data-key="${key}"] input`).check()]);
}

async function press(win, key) {
  await Promise.all([win.waitForResponse((r) => r.url().includes(`button=${key}`)),
    win.locator(`#panel button[data-key="${key}"]`).click()]);
}

async function closeWindow(win) {
  await Promise.all([win.waitForEvent("close"), win.locator('#panel button[data-key="close"]').click()]);
}

// A file of the override folder's configuration folder, under whichever spelling of "config"
// the server made it with (names are matched ignoring case).
function configFile(s, name) {
  const override = join(s.root, "MERVO_override");
  const folder = readdirSync(override).find((entry) => entry.toLowerCase() === "config") ?? "Config";
  return join(override, folder, name);
}

test("the ERP settings window edits erp.ini, market.ini and MethodMap.ini in its three modes", async () => {
  const s = await startServer();
  mkdirSync(join(s.root, "MERVO_override", "scripts"));
  writeFileSync(join(s.root, "MERVO_override", "scripts", "asset_push.api"), "[DATABASE]\r\nTYPE = \"MYSQL\"\r\n");
  writeFileSync(join(s.root, "MERVO_override", "scripts", "status_post.api"), "[DATABASE]\r\nTYPE = \"MYSQL\"\r\n");
  try {
    const context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.waitForFunction(() => document.querySelector('.menu-item[data-id="10466"]') !== null);

    // ERP mode: the Script API shows its format, script and stage lists.
    let win = await openWindow(context, page, 10466, "ERP Settings");
    const panel = win.locator("#panel");
    await choose(win, "erp_kind", "Script API");
    await waitUntil("the stage list", () => panel.locator('[data-key="stages"] select').count());
    assert.equal(await panel.locator('[data-key="stages"] option').first().textContent(), "0:  System Start  (not ES)");
    await type(win, "url", "https://erp.example.lan/api");
    await type(win, "user", "bench01");
    await type(win, "password", "s3cret");
    assert.equal(await panel.locator('[data-key="password"] input').getAttribute("type"), "password");
    await choose(win, "format", "Standard Format XML");
    await choose(win, "script", "asset_push.api");
    await win.screenshot({ path: join(shots, "erp_settings.png"), fullPage: true });

    // Razor ticked: ten sections, DEFAULT Razor; the Script API's typing was not saved.
    await choose(win, "erp_kind", "Razor");
    assert.deepEqual(await panel.locator("label.field .field-label").allTextContents(),
      ["ERP", "Use This ERP", "Erasure Method Check", "User Name", "Password"]);
    await type(win, "user", "razor_bench");
    await type(win, "password", "pw1");
    await choose(win, "method_check", "Wait Until Available and Use Method");
    await tick(win, "is_default");
    await press(win, "save");
    const erp = await fileMatching(configFile(s, "erp.ini"), /DEFAULT {2}= "Razor" \r\nOVERRIDE = 2 \r\n/);
    assert.equal(erp.match(/^\[.*\]\r$/gm).length, 11);
    assert.match(erp, /\[Razor\]\r\nURL {6}= "" \r\nUSER {5}= "razor_bench" \r\nPASSWORD = "pw1" \r\n/);
    assert.match(erp, /\[Script API\]\r\nURL {6}= "" \r\n/);
    await waitUntil("the saved notice", () => panel.locator('[data-key="message"]', { hasText: "Razor" }).count());

    // Makor ticked is configured at once and its status shown.
    await choose(win, "erp_kind", "Makor");
    await type(win, "url", "makor.example.lan");
    await tick(win, "is_default");
    await press(win, "save");
    const status = win.locator('#boxes .box[aria-label="Makor API Status"]');
    await status.waitFor();
    assert.match(await status.textContent(), /Makor Successfully Configured in API2 Mode!/);
    await fileMatching(configFile(s, "erp.ini"), /DEFAULT {2}= "Makor" /);
    await win.screenshot({ path: join(shots, "erp_settings_makor.png"), fullPage: true });
    await status.locator('button[data-answer="ok"]').click();

    // While the window is open the other two items leave it as it is.
    await menuItem(page, 10465);
    await menuItem(page, 4004);
    await mainLoopDone(page);
    assert.equal(await win.locator("#panel h2").textContent(), "ERP Settings");
    assert.equal(context.pages().length, 2);
    await closeWindow(win);

    // Marketplace mode: the chosen store's boxes are written and the other store keeps its own.
    win = await openWindow(context, page, 10465, "Marketplace Settings");
    await tick(win, "price_sys");
    await press(win, "save");
    await choose(win, "store", "NewEgg");
    await tick(win, "price_cpu");
    await tick(win, "price_hdd");
    await press(win, "save");
    const market = await fileMatching(configFile(s, "market.ini"),
      /\[NewEgg\]\r\nPRICE_SYS {6}= 0 \r\nPRICE_MB {7}= 0 \r\nPRICE_CPU {6}= 1 \r\nPRICE_MEM {6}= 0 \r\nPRICE_HDD {6}= 1 \r\n/);
    assert.match(market, /\[EBay\]\r\nPRICE_SYS {6}= 1 \r\n/);
    await win.screenshot({ path: join(shots, "erp_marketplace.png"), fullPage: true });
    await closeWindow(win);

    // Method-map mode: every add and delete is saved at once; a chosen line takes the new
    // pair before it.
    win = await openWindow(context, page, 4004, "ERP/Database Erasure Method Mapping");
    const rows = win.locator('#panel [data-key="map"] tbody tr');
    const pairs = [["DOD3", "DoD 5220.22-M (3 Pass)"], ["NIST-CLEAR", "NIST 800-88 Clear"], ["QUICK", "Zero Fill"]];
    for (const [name, method] of pairs) {
      await type(win, "map_name", name);
      await type(win, "map_method", method);
      await press(win, "add_mapping");
    }
    await waitUntil("three lines", async () => (await rows.count()) === 3);
    await rows.nth(1).click();
    await waitUntil("the second line chosen", async () => (await rows.nth(1).getAttribute("aria-selected")) === "true");
    await type(win, "map_name", "SECURE");
    await type(win, "map_method", "Secure Erase");
    await press(win, "add_mapping");
    await fileMatching(configFile(s, "MethodMap.ini"), new RegExp(["\\[METHOD_MAP\\]", "COUNT = 4", "",
      'MAP_0_NAME   = "DOD3"', 'MAP_0_METHOD = "DoD 5220.22-M \\(3 Pass\\)"', 'MAP_1_NAME   = "SECURE"',
      'MAP_1_METHOD = "Secure Erase"', 'MAP_2_NAME   = "NIST-CLEAR"'].join("\r\n")));
    // The file is written before the page draws the new table.
    await waitUntil("the new pair on the second line",
      async () => (await rows.nth(1).locator("td").nth(1).textContent()) === "SECURE = Secure Erase");
    await rows.nth(3).click();
    await press(win, "delete_mapping");
    await fileMatching(configFile(s, "MethodMap.ini"), /COUNT = 3\r\n/);
    assert.doesNotMatch(readFileSync(configFile(s, "MethodMap.ini"), "latin1"), /QUICK/);
    await win.screenshot({ path: join(shots, "erp_method_map.png"), fullPage: true });
    await closeWindow(win);
    await context.close();
  } finally {
    await stopServer(s);
  }
});
