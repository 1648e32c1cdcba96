// The account management in a real browser against the real server: Administrator logs in
// from Operator > Login, makes a privilege group and two operators (one with its own
// privileges, one in the group), changes a password, requires login; the operators then log
// in with exactly their privileges. The window is saved as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { logIn, loginForm, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const browser = useBrowser();

const PXE = 10122;
const IMAGING = 10124;
const DATABASE = 10126;

async function menu(page, id) {
  await page.evaluate((i) => document.querySelector(`.menu-item[data-id="${i}"]`).click(), String(id));
}

// Logs in and waits until the form has gone.
async function logInAndWait(page, name, password) {
  await logIn(page, name, password);
  await page.waitForFunction(() => document.querySelector(".overlay.login") === null);
}

async function rows(win) {
  return win.locator(".operator-list tbody tr td:first-child").allTextContents();
}

// Presses an action button of the window and waits for the server's answer.
async function act(page, win, action) {
  await Promise.all([
    page.waitForResponse((r) => r.url().endsWith("/api/operators") && r.request().method() === "POST"),
    win.locator(`button[data-action="${action}"]`).click(),
  ]);
}

async function enable(win, privilege) {
  await win.locator('select[name="available"]').selectOption({ label: privilege });
  await win.locator('button[data-action="enable"]').click();
}

async function buttonGreyed(page, id) {
  return page.locator(`#button-bar button[data-id="${id}"]`).isDisabled();
}

test("Administrator manages operators and groups; the operators get exactly their privileges", async () => {
  const s = await startServer();
  try {
    const context = await browser().newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.waitForFunction(() => document.getElementById("connection").className === "online");
    await page.waitForFunction(() => document.querySelector(".menu-item") !== null);

    // Operator > Login without login required: the form can be cancelled.
    await menu(page, 10463);
    await loginForm(page).waitFor();
    await loginForm(page).locator('button[data-answer="cancel"]').click();
    assert.equal(await loginForm(page).count(), 0);

    await menu(page, 10463);
    await logInAndWait(page, "Administrator", "tamvi");
    const win = page.locator(".operators-window");
    await win.waitFor();
    await page.waitForFunction(() => document.getElementById("operator").textContent === "Logged in: Administrator");
    // The title line shows the server's word on the login.
    assert.match(await win.locator("h3").textContent(), /^Operator Login {2}\u2013 {2}(Password Accepted|Administrator Logged In)$/);
    assert.deepEqual(await win.locator(".operator-list th").allTextContents(), ["Operator", "Privileges"]);
    assert.deepEqual(await rows(win), ["Administrator", "Privilege Group"]);
    assert.equal(await win.locator('input[name="loginRequired"]').isChecked(), false);

    // A privilege group with Imaging Configuration.
    await win.locator('tr[data-entry="Privilege Group"]').click();
    await win.locator('input[name="group-name"]').fill("Imagers");
    await enable(win, "Imaging Configuration");
    await enable(win, "Database Configuration");
    if (shots) await page.screenshot({ path: join(shots, "operators-group-editor.png") });
    await act(page, win, "save-group");
    await waitUntil("the group saved", async () => (await win.locator(".window-note").textContent()) === "Privilege group Imagers saved");

    // Choosing that group again, without members yet, shows what its file gives to edit.
    await win.locator('tr[data-entry="Privilege Group"]').click();
    await win.locator('input[name="group-name"]').fill("Imagers");
    await waitUntil("the group's privileges shown", async () =>
      (await win.locator('select[name="enabled"] option').allTextContents()).join() === "Imaging Configuration,Database Configuration");
    await win.locator('select[name="enabled"]').selectOption({ label: "Database Configuration" });
    await win.locator('button[data-action="disable"]').click();
    await act(page, win, "save-group");
    await waitUntil("the group saved again", async () => (await win.locator(".window-note").textContent()) === "Privilege group Imagers saved");

    // ann with PXE Configuration only; bob in the group.
    await win.locator('button[data-action="new-user"]').click();
    await win.locator('input[name="new-name"]').fill("ann");
    await win.locator('input[name="new-password"]').fill("ann-secret");
    await enable(win, "PXE Configuration");
    assert.deepEqual(await win.locator('select[name="enabled"] option').allTextContents(), ["PXE Configuration"]);
    if (shots) await page.screenshot({ path: join(shots, "operators-new-user.png") });
    await act(page, win, "add-user");
    await waitUntil("ann listed", async () => (await rows(win)).includes("ann"));

    await win.locator('button[data-action="new-user"]').click();
    await win.locator('input[name="new-name"]').fill("bob");
    await win.locator('input[name="new-password"]').fill("bob-secret");
    await win.locator('select[name="group"]').selectOption("Imagers");
    await act(page, win, "add-user");
    await waitUntil("bob listed", async () => (await rows(win)).includes("bob (Imagers)"));
    assert.deepEqual(await rows(win), ["Administrator", "ann", "bob (Imagers)", "Privilege Group"]);

    // A taken name: the server's reason, nothing added.
    await win.locator('button[data-action="new-user"]').click();
    await win.locator('input[name="new-name"]').fill("ann");
    await win.locator('input[name="new-password"]').fill("other");
    await act(page, win, "add-user");
    await waitUntil("the refusal shown", async () => (await win.locator(".window-error").textContent()) === "User Already Exists!");
    assert.deepEqual(await rows(win), ["Administrator", "ann", "bob (Imagers)", "Privilege Group"]);

    // ann's privileges as the window shows them, and a new password.
    await win.locator('tr[data-entry="ann"]').click();
    assert.deepEqual(await win.locator('select[name="enabled"] option').allTextContents(), ["PXE Configuration"]);
    assert.equal(await win.locator('select[name="group"]').inputValue(), "");
    if (shots) await page.screenshot({ path: join(shots, "operators-window.png") });
    await win.locator('input[name="new-password"]').fill("ann-new");
    await act(page, win, "change-password");
    await waitUntil("the password changed", async () => (await win.locator(".window-note").textContent()) === "Password of ann changed");

    // A refused setting: the server's reason, and the controls as the server has them.
    await win.locator('select[name="durationType"]').selectOption("1");
    await waitUntil("the duration saved", async () => (await win.locator(".window-note").textContent()) === "Login settings saved");
    await win.locator('input[name="restriction"]').fill("300");
    await win.locator('input[name="restriction"]').blur();
    await waitUntil("the refusal shown", async () => (await win.locator(".window-error").textContent()) === "restriction is a number from 0 to 255");
    await waitUntil("the restriction redrawn", async () => (await win.locator('input[name="restriction"]').inputValue()) === "0");
    await win.locator('select[name="durationType"]').selectOption("0");
    await waitUntil("the duration saved", async () => (await win.locator(".window-note").textContent()) === "Login settings saved");

    await win.locator('input[name="loginRequired"]').check();
    await waitUntil("the switch saved", async () => (await win.locator(".window-note").textContent()) === "Login settings saved");
    assert.equal(await win.locator('input[name="loginRequired"]').isChecked(), true);

    // Logout: with login required the form comes back, without a way around it.
    await page.locator("#operators-open").waitFor();
    await win.locator('button[data-action="close"]').click();
    await menu(page, 10464);
    await loginForm(page).waitFor();
    assert.equal(await loginForm(page).locator('button[data-answer="cancel"]').count(), 0);

    await logInAndWait(page, "bob", "bob-secret");
    await page.waitForFunction(() => document.getElementById("operator").textContent === "Logged in: bob (Imagers)");
    await page.waitForFunction((id) => document.querySelector(`#button-bar button[data-id="${id}"]`).disabled, PXE);
    assert.equal(await buttonGreyed(page, IMAGING), false, "the group gives Imaging");
    assert.equal(await buttonGreyed(page, DATABASE), true);
    assert.ok(await page.locator("#operators-open").isHidden());

    await menu(page, 10464);
    await logInAndWait(page, "ann", "ann-new");
    await page.waitForFunction(() => document.getElementById("operator").textContent === "Logged in: ann");
    await page.waitForFunction((id) => document.querySelector(`#button-bar button[data-id="${id}"]`).disabled, IMAGING);
    assert.equal(await buttonGreyed(page, PXE), false, "ann has PXE");
    await context.close();
  } finally {
    await stopServer(s);
  }
});
