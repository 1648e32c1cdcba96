// Operator login in a real browser against the real server: a loopback console without the
// login-required switch works without login; with the switch on, the page shows the login
// form, a wrong password is refused with "Invalid Password" after the server's pause, an
// operator sees only its privileges (greyed panels, the no-access notice), secondary windows
// go back to the login, logout returns to the form, and a lockout keeps the Login button
// waiting. The login form, its refusals and the greyed console are saved as screenshots.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { logIn, loginForm, openSession, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

// The panels' button-bar (up) and View menu ids.
const PXE = { row: 1, up: 10122, view: 10015 };
const RESTRICTED = [
  { name: "Imaging Configuration", row: 2, up: 10124, view: 10052 },
  { name: "Device Driver Configuration", row: 3, up: 10125, view: 10014 },
  { name: "Database Configuration", row: 4, up: 10126, view: 10051 },
];
const LOGIN = 10463;
const LOGOUT = 10464;

async function openPage(s) {
  const context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(s.url);
  return { context, page };
}

async function consoleShown(page) {
  await page.waitForFunction(() => document.getElementById("connection").className === "online");
  await page.waitForFunction(() => document.querySelector(".menu-item") !== null);
}


async function greyed(page, selector) {
  return page.locator(selector).evaluate((e) => e.disabled === true || e.getAttribute("aria-disabled") === "true");
}

test("on loopback with the switch off the console works without login, every control usable", async () => {
  const s = await startServer();
  try {
    const { context, page } = await openPage(s);
    await consoleShown(page);
    assert.equal(await loginForm(page).count(), 0, "no login form");
    await page.waitForFunction(() => document.getElementById("operator").textContent.length > 0);
    assert.equal(await page.locator("#operator").textContent(), "No operator logged in");
    assert.ok(await page.locator("#operators-open").isHidden(), "no account management");
    for (const panel of [PXE, ...RESTRICTED]) {
      assert.equal(await greyed(page, `#button-bar button[data-id="${panel.up}"]`), false);
      assert.equal(await greyed(page, `.menu-item[data-id="${panel.view}"]`), false);
    }
    assert.equal(await greyed(page, `.menu-item[data-id="${LOGIN}"]`), false, "Login offered");
    assert.equal(await greyed(page, `.menu-item[data-id="${LOGOUT}"]`), true, "Logout greyed: nobody is logged in");
    await page.click(`#button-bar button[data-row="4"]`);
    await page.waitForSelector('#panel[data-row="4"] fieldset');
    assert.equal(await page.locator("#panel .no-access").count(), 0);
    if (shots) await page.screenshot({ path: join(shots, "login-none-database.png") });
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("with login required an operator logs in, sees only its privileges and logs out", async () => {
  const s = await startServer();
  try {
    // The console shows the database panel; then Administrator adds ann (PXE only) and
    // requires login.
    await (await openSession(s.url)).post(`/api/command?id=${RESTRICTED[2].up}`);
    const admin = await openSession(s.url, { name: "Administrator", password: "tamvi" });
    await admin.post("/api/operators", { action: "add", name: "ann", password: "ann-secret", group: "", privileges: "PXE Configuration" });
    await admin.post("/api/operators", { action: "settings", loginRequired: "1", durationType: "0", restriction: "0" });

    const { context, page } = await openPage(s);
    const form = loginForm(page);
    await form.waitFor();
    assert.equal(await form.locator(".field-label").allTextContents().then((l) => l.join("|")), "Operator Name|Login Password");
    assert.equal(await form.locator('input[name="password"]').getAttribute("maxlength"), "83");
    assert.equal(await form.locator('input[name="password"]').getAttribute("type"), "password");
    assert.equal(await form.locator('button[data-answer="cancel"]').count(), 0, "no way around the form");
    if (shots) await page.screenshot({ path: join(shots, "login-form.png") });

    // A wrong password: the button waits for the server's answer, which comes no sooner
    // than 2 s later.
    const started = Date.now();
    await logIn(page, "ann", "wrong");
    await waitUntil("the Login button waiting", () => form.locator("button.waiting").count());
    await page.waitForFunction(() => document.querySelector('[data-testid="login-title"]').textContent === "Invalid Password");
    assert.ok(Date.now() - started >= 2000, "the refusal took at least 2 s");
    assert.equal(await form.locator("button.waiting").count(), 0);
    if (shots) await page.screenshot({ path: join(shots, "login-invalid.png") });

    // A window of its own without a session goes back to the console's login.
    const other = await context.newPage();
    await other.goto(`${s.url}static/window.html?model=${encodeURIComponent("Data Miner")}`);
    await other.waitForURL((url) => url.pathname === "/");
    await loginForm(other).waitFor();
    await other.close();

    await logIn(page, "ann", "ann-secret");
    await page.waitForFunction(() => document.querySelector(".overlay.login") === null);
    await consoleShown(page);
    await page.waitForFunction(() => document.getElementById("operator").textContent === "Logged in: ann");
    await page.waitForFunction(() => document.getElementById("operator-status").textContent.startsWith("ann"));
    for (const panel of RESTRICTED) {
      await page.waitForFunction((id) => document.querySelector(`#button-bar button[data-id="${id}"]`).disabled, panel.up);
      assert.equal(await greyed(page, `.menu-item[data-id="${panel.view}"]`), true, `${panel.name} greyed in the View menu`);
    }
    assert.equal(await greyed(page, `#button-bar button[data-id="${PXE.up}"]`), false, "PXE enabled");
    assert.equal(await greyed(page, `.menu-item[data-id="${PXE.view}"]`), false);
    assert.equal(await greyed(page, `.menu-item[data-id="${LOGIN}"]`), true, "Login greyed while ann is logged in");
    assert.equal(await greyed(page, `.menu-item[data-id="${LOGOUT}"]`), false);
    assert.ok(await page.locator("#operators-open").isHidden());
    // The console still shows the database panel, which ann may not use.
    const notice = page.locator("#panel .no-access");
    await notice.waitFor();
    assert.equal(await page.locator("#panel h2").textContent(), "Database Configuration");
    assert.equal(await notice.locator("p").textContent(), "Your operator account has no access to this panel");
    if (shots) await page.screenshot({ path: join(shots, "console-greyed.png") });
    // The server refuses a greyed command sent anyway.
    const refused = await page.evaluate(async (id) => {
      const { api } = await import("/static/session.js");
      const r = await fetch(`/api/command?id=${id}`, { method: "POST", headers: { "X-HB-Token": api.token } });
      return r.status;
    }, RESTRICTED[0].up);
    assert.equal(refused, 403);

    await page.click(`#button-bar button[data-row="${PXE.row}"]`);
    await page.waitForFunction(() => document.getElementById("panel").dataset.row === "1" && document.querySelector("#panel fieldset"));
    assert.equal(await page.locator("#panel .no-access").count(), 0);

    // Logout returns to the login form.
    await page.evaluate((id) => document.querySelector(`.menu-item[data-id="${id}"]`).click(), String(LOGOUT));
    await loginForm(page).waitFor();
    const after = await page.evaluate(async () => (await fetch("/api/state")).status);
    assert.equal(after, 401, "the ended session opens nothing");
    await context.close();
  } finally {
    await stopServer(s);
  }
});

test("after five refused logins the form shows the lockout and the Login button waits it out", async () => {
  const s = await startServer();
  try {
    const admin = await openSession(s.url, { name: "Administrator", password: "tamvi" });
    await admin.post("/api/operators", { action: "settings", loginRequired: "1" });
    const { context, page } = await openPage(s);
    const form = loginForm(page);
    const title = page.locator('[data-testid="login-title"]');
    for (let i = 0; i < 5; i += 1) {
      await logIn(page, "Administrator", `wrong-${i}`);
      await waitUntil("the refusal", async () => (await title.textContent()) === "Invalid Password" &&
        (await form.locator("button.waiting").count()) === 0);
      await page.evaluate(() => { document.querySelector('[data-testid="login-title"]').textContent = ""; });
    }
    await logIn(page, "Administrator", "tamvi");
    await waitUntil("the lockout", async () => /^Too many failed logins: try again in \d+ seconds\.$/.test(await title.textContent()));
    const login = form.locator('button[data-answer="login"]');
    assert.ok(await login.isDisabled(), "Login waits");
    assert.match(await login.textContent(), /^Wait \d+ s$/);
    if (shots) await page.screenshot({ path: join(shots, "login-locked.png") });
    await context.close();
  } finally {
    await stopServer(s);
  }
});
