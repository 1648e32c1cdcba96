// The Database Configuration panel and the Data Miner window in a real browser, against the
// real server and the private MariaDB server of scripts/peers.d/mariadb: a profile loaded,
// the database's tables and a table's columns listed, a mapping added and saved, the hash
// columns added, the database checked; then in the Data Miner a query built, run, exported, saved and loaded again, and an UPDATE refused. Both
// windows are saved as a screenshot.
import { test, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chooseEntry, fileMatching, startServer, stopServer, useBrowser, waitUntil } from "./hbserver.mjs";

const shots = process.env.HB_SCREENSHOT_DIR;
const peerFile = join(process.env.HB_MARIADB_ROOT || "/tmp/hb-mariadb", "peer.env");
const browser = useBrowser();
let peer = null;

function readPeer() {
  const env = {};
  for (const line of readFileSync(peerFile, "latin1").split(/\r?\n/)) {
    const m = line.match(/^([A-Z_]+)=(.*)$/);
    if (m) env[m[1]] = m[2].replace(/^["']|["']$/g, "");
  }
  return env;
}

function sql(statement) {
  return execFileSync("mariadb", ["--no-defaults", `--host=${peer.HOST}`, `--port=${peer.PORT}`, `--user=${peer.USER}`,
    `--password=${peer.PASSWORD}`, "--batch", "--skip-column-names", peer.DATABASE, "-e", statement],
  { encoding: "latin1" });
}

before(async () => {
  if (!existsSync(peerFile)) {
    if (process.env.HB_NO_PEERS) return;
    assert.fail(`no MariaDB peer: ${peerFile} is missing (scripts/peers.d/mariadb start)`);
  }
  peer = readPeer();
});

function writeProfile(folder, name) {
  mkdirSync(join(folder, "Database"), { recursive: true });
  writeFileSync(join(folder, "Database", name), ["[FILE]", "VERSION               = 1", "[LOGIN]",
    `PORT                 = ${peer.PORT}`, `SERVER               = "${peer.HOST}"`,
    `DATABASE             = "${peer.DATABASE}"`, `USER                 = "${peer.USER}"`,
    `PASSWORD             ="${peer.PASSWORD}"`, "OVERWRITE            = 0", "WINDOWS_CREDENTIALS  = 0",
    "OVERWRITE_DAYS       = 0", "LOCAL_FILE           = 0", 'JSON_API_KEY_NAME    = ""',
    'JSON_API_KEY_VALUE   = ""', "", "", "[FIELDS]", "COUNT  = 0", ""].join("\r\n"));
}

async function chooseRow(panel, key, text) {
  const row = panel.locator(`[data-key="${key}"] tbody tr`, { hasText: text }).first();
  await waitUntil(`${text} in ${key}`, () => row.count());
  await row.click();
  await waitUntil(`${text} chosen in ${key}`, async () => (await row.getAttribute("aria-selected")) === "true");
}

test("the database panel maps a column of the real database and the data miner runs only SELECT", async (t) => {
  if (!peer) return t.skip("HB_NO_PEERS is set");
  const table = `panel_drives_${process.pid}`;
  sql(`CREATE TABLE ${table} (recid INT AUTO_INCREMENT PRIMARY KEY, serial VARCHAR(64), result VARCHAR(32))`);
  sql(`INSERT INTO ${table} (serial, result) VALUES ('SN-100', 'PASSED'), ('SN-200', 'FAILED')`);
  const s = await startServer();
  try {
    writeProfile(s.folder, "Peer.ini");
    const context = await browser().newContext({ viewport: { width: 1400, height: 1500 } });
    const page = await context.newPage();
    await page.goto(s.url);
    await page.click('#button-bar button[data-row="4"]');
    const panel = page.locator('#panel[data-row="4"]');
    await waitUntil("the database panel", () => panel.locator("h2", { hasText: "Database Configuration" }).count());

    await chooseEntry(panel, "profile", "Peer.ini");
    await waitUntil("the profile's server", async () =>
      (await panel.locator('[data-key="server"] input').inputValue()) === peer.HOST);
    assert.equal(await panel.locator('[data-key="password"] input').getAttribute("type"), "password");

    await panel.locator('button[data-key="read_tables"]').click();
    await chooseRow(panel, "db_tables", table);
    await chooseRow(panel, "db_columns", "serial");
    await chooseRow(panel, "source_fields", "Serial Number");
    await panel.locator('button[data-key="add"]').click();
    const mappings = panel.locator('[data-key="mappings"]');
    await waitUntil("the new mapping", () => mappings.locator("caption", { hasText: "1 Mapped Fields" }).count());
    assert.equal(await mappings.locator("tbody tr td").nth(1).textContent(),
      `${table}:serial => Device Fields:Serial Number`);

    // A text the profile file cannot hold is refused and the field shows the stored value.
    const user = panel.locator('[data-key="user"] input');
    await user.fill('h"b');
    await user.press("Tab");
    await waitUntil("the refusal", () => page.locator("#boxes .box", { hasText: "double quote" }).count());
    await page.locator('#boxes .box button', { hasText: "OK" }).click();
    await waitUntil("the stored user", async () => (await user.inputValue()) === peer.USER);

    await panel.locator('button[data-key="save"]').click();
    await fileMatching(join(s.folder, "Database", "Peer.ini"),
      new RegExp(`TABLE_NAME_00\\s+= "${table}"[^]*MAPPED_FIELD_00 = "Serial Number"`));

    await panel.locator('button[data-key="add_hash"]').click();
    await waitUntil("the hash mappings", () => mappings.locator("caption", { hasText: "3 Mapped Fields" }).count());
    assert.match(sql(`SHOW COLUMNS FROM ${table}`), /HASH_KEY/);

    // The check is shown in the panel and kept in DB_Check.txt.
    await panel.locator('button[data-key="db_check"]').click();
    const check = panel.locator('[data-key="check_text"]');
    await waitUntil("the database check", () => check.count());
    assert.match(await check.textContent(), /Database notification v1/);
    assert.match(await check.textContent(), /lacking a field named 'parentid'/);
    await fileMatching(join(s.folder, "DB_Check.txt"), /Database notification v1/);
    await page.screenshot({ path: join(shots, "database_panel.png"), fullPage: true });

    const [miner] = await Promise.all([context.waitForEvent("page"), panel.locator('button[data-key="data_miner"]').click()]);
    await miner.setViewportSize({ width: 1300, height: 1000 });
    const window = miner.locator("#panel");
    await waitUntil("the data miner", () => window.locator("h2", { hasText: "Data Miner" }).count());
    await window.locator('button[data-key="read_tables"]').click();
    await chooseEntry(window, "qry_table", table);
    await chooseEntry(window, "qry_field", "serial");
    const value = window.locator('[data-key="qry_value"] input');
    await value.fill("'SN-1%'");
    await Promise.all([miner.waitForResponse((r) => r.url().includes("command=set")), value.press("Tab")]);
    await window.locator('button[data-key="add_condition"]').click();
    await waitUntil("the condition", () =>
      window.locator('[data-key="conditions"] tbody tr', { hasText: "SN-1%" }).count());
    await window.locator('button[data-key="build"]').click();
    const statement = window.locator('[data-key="statement"] input');
    const built = `SELECT * from ${table} WHERE ( serial LIKE 'SN-1%' )`;
    let shownStatement = "";
    await waitUntil(`the built statement ${built}`, async () => {
      shownStatement = await statement.inputValue();
      return shownStatement === built;
    }).catch((e) => assert.fail(`${e.message}, shown: ${shownStatement}`));
    await window.locator('button[data-key="run_query"]').click();
    const results = window.locator('[data-key="results"]');
    await waitUntil("the query's rows", () => results.locator("caption", { hasText: "1 Row" }).count());
    assert.equal(await results.locator("tbody tr").count(), 1);
    assert.match(await results.locator("tbody tr").textContent(), /SN-100.*PASSED/);
    await miner.screenshot({ path: join(shots, "data_miner.png"), fullPage: true });

    await window.locator('button[data-key="export_csv"]').click();
    await fileMatching(join(s.folder, "query_report.csv"), /^recid,serial,result,HASH,HASH_KEY\r?\n1,SN-100,PASSED,,/);
    await window.locator('button[data-key="save_query"]').click();
    const ask = miner.locator('#boxes form.box');
    await ask.locator('input[name="argument"]').fill("Serials");
    await ask.locator('button[data-answer="ok"]').click();
    await fileMatching(join(s.folder, "Database", "Serials.qry"),
      new RegExp(`LINE_00\\s+= "QRY1,AND,${table},serial,=,'SN-1%'"`));
    await window.locator('button[data-key="clear_conditions"]').click();
    await waitUntil("no conditions", () => window.locator('[data-key="conditions"] tr.empty').count());
    await chooseEntry(window, "query_file", "Serials.qry");
    await window.locator('button[data-key="load_query"]').click();
    await waitUntil("the loaded condition", () =>
      window.locator('[data-key="conditions"] tbody tr', { hasText: "SN-1%" }).count());

    await statement.fill(`UPDATE ${table} SET result = 'WIPED'`);
    await statement.press("Tab");
    await waitUntil("the edited statement kept", async () => {
      const model = await miner.evaluate(async () => {
        const token = (await (await fetch("/api/session")).json()).token;
        return (await fetch("/api/panel?name=Data%20Miner", { headers: { "X-HB-Token": token } })).json();
      });
      return model.fields.find((f) => f.key === "statement").value.startsWith("UPDATE");
    });
    await window.locator('button[data-key="run_query"]').click();
    const box = miner.locator("#boxes .box", { hasText: "SELECT is the only SQL Query Command Allowed" });
    await waitUntil("the SELECT-only box", () => box.count());
    assert.equal(await box.locator("h3").textContent(), "SQL Command Error");
    await miner.screenshot({ path: join(shots, "data_miner_refused.png") });
    assert.equal(sql(`SELECT COUNT(*) FROM ${table} WHERE result = 'WIPED'`).trim(), "0");
    await context.close();
  } finally {
    await stopServer(s);
    sql(`DROP TABLE IF EXISTS ${table}`);
  }
});
