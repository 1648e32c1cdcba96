// The list view ("ZPX System View"): the expected systems and what their clients report,
// pushed whole on every change; start, stop, remote control, audit and the configuration.
import { element } from "./dom.js";
import { showLocalError } from "./boxes.js";
import { connectionHandlers, follow, openSession, post } from "./session.js";

const CONTENTS = ["MAC", "Serial number", "Manufacturer", "Model", "Rack ID", "Rack asset tag",
  "Expected disks", "Reported disks", "System status", "Progress"];
const PROGRESS = 9;
const STATUS = 8;

const ICONS = {
  laptop: '<path d="M4 5h16v10H4z" fill="#cfe0f5" stroke="#2b4a6f"/><path d="M2 16h20l-2 3H4z" fill="#2b4a6f"/>',
  desktop: '<path d="M3 4h18v12H3z" fill="#cfe0f5" stroke="#2b4a6f"/><path d="M9 16h6v3H9zM6 19h12v1H6z" fill="#2b4a6f"/>',
  all_in_one: '<path d="M2 3h20v14H2z" fill="#cfe0f5" stroke="#2b4a6f"/><path d="M2 14h20v3H2z" fill="#2b4a6f"/><path d="M10 17h4l1 3H9z" fill="#2b4a6f"/>',
  server: '<path d="M5 2h14v20H5z" fill="#d8dde3" stroke="#2b4a6f"/><path d="M7 5h10v2H7zM7 9h10v2H7zM7 13h10v2H7z" fill="#2b4a6f"/><circle cx="12" cy="18.5" r="1.2" fill="#3c9a3c"/>',
  hdd: '<rect x="3" y="6" width="18" height="12" rx="2" fill="#e2e6ea" stroke="#4a5663"/><circle cx="17" cy="12" r="1.5" fill="#3c9a3c"/><path d="M6 10h7v1H6zM6 13h7v1H6z" fill="#4a5663"/>',
};

let model = null;
let selected = null; // { system, disk } indexes; null: nothing, the commands act on all systems

function iconCell(role) {
  const cell = element("td", { class: "icon", "data-icon": `list_${role}` });
  cell.innerHTML = `<svg viewBox="0 0 24 24" aria-hidden="true">${ICONS[role]}</svg>`;
  return cell;
}

function roleOf(type) {
  if (type === "Laptop") return "laptop";
  if (type === "Desktop") return "desktop";
  if (type === "All-In-One") return "all_in_one";
  return "server";
}

function bar(percent, failed) {
  const outer = element("div", { class: failed ? "bar failed" : "bar" });
  const fill = element("div", { class: "fill" });
  fill.style.width = `${Math.max(0, Math.min(100, percent))}%`;
  outer.append(fill, element("span", {}, `${percent}%`));
  return outer;
}

function isSelected(system, disk) {
  return selected !== null && selected.system === system && selected.disk === disk;
}

function select(system, disk) {
  selected = isSelected(system, disk) ? null : { system, disk };
  render();
}

function matches(system, query) {
  if (!query) return true;
  const texts = [system.row, system.ip, system.type, ...system.disks.map((d) => d.row)];
  return texts.some((t) => t.toLowerCase().includes(query));
}

function renderHead() {
  const cols = document.querySelector("#systems colgroup");
  const head = document.querySelector("#systems thead");
  cols.replaceChildren(element("col"));
  const row = element("tr");
  row.append(element("th", { "aria-label": "Type" }));
  for (const column of model.columns) {
    const col = element("col");
    col.style.width = `${column.width + 2}ch`;
    cols.append(col);
    row.append(element("th", { "data-code": String(column.code) }, column.caption));
  }
  head.replaceChildren(row);
}

function systemRow(system, index) {
  const row = element("tr", {
    class: "system", "data-index": String(index), "data-serial": system.serial, "data-mac": system.mac,
    "data-status": system.status, "data-command": system.command,
  });
  if (system.command) row.title = `Queued: ${system.command}`;
  if (isSelected(index, null)) row.classList.add("selected");
  row.append(iconCell(roleOf(system.type)));
  model.columns.forEach((column, i) => {
    const cell = element("td", { class: column.code === STATUS ? "status" : "" });
    if (column.code === PROGRESS) {
      if (system.progress <= 100) cell.append(bar(system.progress, system.state === 3));
    } else {
      cell.textContent = system.cells[i];
    }
    row.append(cell);
  });
  row.addEventListener("click", () => select(index, null));
  return row;
}

function diskRow(disk, system, index) {
  const row = element("tr", { class: "disk", "data-system": String(system), "data-disk": String(index), "data-serial": disk.serial });
  if (isSelected(system, index)) row.classList.add("selected");
  row.append(iconCell("hdd"));
  const text = element("td", { class: "disk-text", colspan: String(Math.max(1, model.columns.length - 1)) }, disk.row);
  const progress = element("td");
  progress.append(bar(disk.percent, disk.status.includes("Failed!")));
  row.append(text, progress);
  row.addEventListener("click", () => select(system, index));
  return row;
}

function render() {
  if (!model) return;
  const body = document.querySelector("#systems tbody");
  const query = document.getElementById("search").value.trim().toLowerCase();
  const rows = [];
  model.systems.forEach((system, index) => {
    if (!matches(system, query)) return;
    rows.push(systemRow(system, index));
    system.disks.forEach((disk, d) => rows.push(diskRow(disk, index, d)));
  });
  if (rows.length === 0) {
    const empty = model.systems.length === 0 ? "No systems: load a CSV of expected systems with Configure." : "No system matches the search.";
    rows.push(element("tr", { class: "empty" }, ""));
    rows[0].append(element("td", { colspan: String(model.columns.length + 1) }, empty));
  }
  body.replaceChildren(...rows);
  document.getElementById("status-line").textContent = model.status_line;
  document.getElementById("selection").textContent = describeSelection();
}

function describeSelection() {
  if (selected === null) return "No row selected: the commands act on all systems";
  const system = model.systems[selected.system];
  if (selected.disk === null) return `Selected: ${system.serial || system.mac}`;
  return `Selected: disk ${system.disks[selected.disk].serial || selected.disk + 1} of ${system.serial || system.mac}`;
}

function apply(next) {
  const newHead = !model || JSON.stringify(model.columns) !== JSON.stringify(next.columns);
  model = next;
  if (selected !== null) {
    const system = model.systems[selected.system];
    if (!system || (selected.disk !== null && !system.disks[selected.disk])) selected = null;
  }
  document.getElementById("csv").textContent = model.csv ? `Expected systems: ${model.csv}` : "No CSV loaded";
  const notice = document.getElementById("notice");
  notice.hidden = !model.error;
  notice.textContent = model.error;
  if (newHead) renderHead();
  render();
}

// ---- commands ----

function command(name, args = {}) {
  const query = Object.entries(args).map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join("");
  return post(`/api/panel?name=listview&command=${name}${query}`);
}

function selectionArgs() {
  if (selected === null) return {};
  return selected.disk === null ? { system: selected.system } : { system: selected.system, disk: selected.disk };
}

// The page's own dialog ("local": not one of the server's boxes).
function dialog(title) {
  const overlay = element("div", { class: "overlay", "data-box": "local" });
  const box = element("form", { class: "box", role: "dialog", "aria-modal": "true", "aria-label": title });
  box.append(element("h3", {}, title));
  overlay.append(box);
  document.getElementById("boxes").append(overlay);
  return { overlay, box };
}

function run(name, args) {
  command(name, args).catch((error) => showLocalError(error.message));
}

function choice(name, values, current, empty) {
  const select = element("select", { name });
  if (!values.includes(current)) values = [current, ...values];
  for (const value of values) {
    const option = element("option", { value }, value || empty);
    if (value === current) option.selected = true;
    select.append(option);
  }
  return select;
}

function columnRow(column) {
  const row = element("tr");
  const caption = element("input", { type: "text", name: "caption", maxlength: "31", "aria-label": "Caption" });
  caption.value = column.caption;
  const content = element("select", { name: "code", "aria-label": "Content" });
  CONTENTS.forEach((label, code) => {
    const option = element("option", { value: String(code) }, label);
    if (code === column.code) option.selected = true;
    content.append(option);
  });
  const width = element("input", { type: "number", name: "width", min: "1", max: "200", "aria-label": "Width" });
  width.value = String(column.width);
  const remove = element("button", { type: "button", title: "Remove the column" }, "\u2715");
  remove.addEventListener("click", () => row.remove());
  for (const part of [caption, content, width, remove]) {
    const cell = element("td");
    cell.append(part);
    row.append(cell);
  }
  return row;
}

function configure() {
  const { overlay, box } = dialog("ListView Configuration");
  const csvField = element("label", { class: "field" }, "CSV file");
  const csv = choice("csv", model.csvs, model.csv, "(none)");
  csvField.append(csv);
  const profileField = element("label", { class: "field" }, "PXE profile");
  const profile = choice("profile", model.profiles, model.profile, "(none)");
  profileField.append(profile);
  const set = element("fieldset");
  set.append(element("legend", {}, "Columns"));
  const table = element("table", { class: "columns" });
  const head = element("tr");
  for (const text of ["Caption", "Content", "Width", ""]) head.append(element("th", {}, text));
  const body = element("tbody");
  for (const column of model.columns) body.append(columnRow(column));
  table.append(element("thead"), body);
  table.tHead.append(head);
  const add = element("button", { type: "button" }, "Add column");
  add.addEventListener("click", () => {
    if (body.children.length < 10) body.append(columnRow({ caption: "", code: 0, width: 12 }));
  });
  set.append(table, add);
  const error = element("div", { class: "error", role: "alert" });
  const buttons = element("div", { class: "buttons" });
  const save = element("button", { type: "submit", "data-answer": "ok" }, "Save");
  const cancel = element("button", { type: "button", "data-answer": "cancel" }, "Cancel");
  cancel.addEventListener("click", () => overlay.remove());
  buttons.append(save, cancel);
  box.append(csvField, profileField, set, error, buttons);
  box.addEventListener("submit", (event) => {
    event.preventDefault();
    const columns = [...body.children].map((row) => {
      const value = (name) => row.querySelector(`[name="${name}"]`).value.replace(/[,;]/g, " ");
      return `${value("caption")},${value("code")},${value("width")}`;
    }).join(";");
    save.disabled = true;
    command("configure", { csv: csv.value, profile: profile.value, columns })
      .then(() => overlay.remove())
      .catch((e) => {
        error.textContent = e.message;
        save.disabled = false;
      });
  });
  csv.focus();
}

const ACTIONS = {
  start: () => run("start", selectionArgs()),
  stop: () => run("stop", selectionArgs()),
  remote: () => {
    if (selected === null) showLocalError("Select a system to control.");
    else run("remote", { system: selected.system });
  },
  configure,
  audit: () => run("audit"),
};

function connect() {
  follow("/api/listview/events", connectionHandlers(document.getElementById("connection"), { open: () => {}, message: apply }));
}

async function start() {
  for (const button of document.querySelectorAll("#toolbar button")) {
    button.addEventListener("click", () => ACTIONS[button.dataset.command]());
  }
  document.getElementById("search").addEventListener("input", render);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && selected !== null && !document.querySelector(".overlay")) {
      selected = null;
      render();
    }
  });
  await openSession();
  connect();
}

start();
