// The system monitor page: the benches as groups of slots that follow the clients live
// (the monitor's own event stream sends only what changed), its menu, the context menu of a
// slot and the layout editor. Boxes of the server show here as on the console.
import { element } from "./dom.js";
import { connectionHandlers, follow, getJson, openSession, post } from "./session.js";
import { askText, dropServerBoxes, renderBoxes, showLocalError } from "./boxes.js";
import { closeMenus, Menus } from "./menus.js";
import { MonitorCanvas } from "./monitor_canvas.js";
import { LayoutEditor } from "./monitor_editor.js";

const STATES = ["Idle", "Waiting", "Downloading", "Starting WinPE", "Configuring WinPE", "Client running", "No DHCP"];
// The display-text choices of each line: one of each group is checked, the model's.
const LINE1_CHOICES = ["10420", "10421", "10422", "10685", "10610"];
const LINE2_CHOICES = ["10423", "10424", "10425", "10426", "10427", "10684", "10609"];
const SHOW_LAYOUT_CONTROL = 10416;

let model = null;
let consoleState = null;

// Runs a monitor command; its arguments go in the body, where a layout's "name" does not meet
// the panel's.
async function send(command, args = {}) {
  try {
    await post(`/api/panel?name=monitor&command=${command}`, args);
    return true;
  } catch (error) {
    showLocalError(error.message);
    return false;
  }
}

const editor = new LayoutEditor({
  send,
  askName: (title) => askText(title, "Layout name"),
  canvasWidth: () => document.getElementById("canvas-frame").clientWidth,
});

const canvas = new MonitorCanvas(document.getElementById("canvas"), {
  select: (index) => editor.select(index, canvas.slot(index)),
  // The viewer is scaled to fit the operator's screen.
  open: (index) => send("remote", { ip: canvas.slot(index).ip, screen: String(window.screen.width) }),
  menu: (index, x, y) => openContextMenu(canvas.slot(index), x, y),
});

const menus = new Menus({ [SHOW_LAYOUT_CONTROL]: () => editor.toggle() });

function lineChecked(id) {
  if (model === null) return undefined;
  if (LINE1_CHOICES.includes(id)) return Number(id) === model.line1;
  if (LINE2_CHOICES.includes(id)) return Number(id) === model.line2;
  return undefined;
}

function applyMenus() {
  if (consoleState !== null) menus.apply(consoleState, lineChecked);
}

// ---- context menu of a slot ----

const contextMenu = document.getElementById("context-menu");

function closeContextMenu() {
  contextMenu.hidden = true;
  contextMenu.replaceChildren();
}

function contextItem(label, command, args) {
  const b = element("button", { type: "button", role: "menuitem", class: "menu-item", "data-command": command }, label);
  b.addEventListener("click", (event) => {
    event.stopPropagation();
    closeContextMenu();
    send(command, args);
  });
  return b;
}

function openContextMenu(slot, x, y) {
  closeMenus();
  contextMenu.replaceChildren();
  // A running client (slot state 5) has its information and reports; any other address can
  // be taken over by an unmanaged switch.
  if (slot.state === 5) {
    contextMenu.append(element("div", { class: "context-title" }, slot.line1 ? `${slot.line1} (${slot.ip})` : slot.ip),
      element("hr"), contextItem("System Information", "info", { ip: slot.ip }));
    const sub = element("div", { class: "submenu" });
    const items = element("div", { class: "menu-items", role: "menu" });
    for (const type of ["PDF", "XML", "CSV"]) items.append(contextItem(type, "report", { ip: slot.ip, type: type.toLowerCase() }));
    sub.append(element("button", { class: "label", type: "button" }, "View Report"), items);
    contextMenu.append(sub);
  } else {
    contextMenu.append(element("div", { class: "context-title" }, slot.ip), element("hr"),
      contextItem("Mark as UNMANAGED SWITCH", "switch", { ip: slot.ip }));
  }
  contextMenu.hidden = false;
  const room = contextMenu.getBoundingClientRect();
  contextMenu.style.left = `${Math.min(x, window.innerWidth - room.width - 4)}px`;
  contextMenu.style.top = `${Math.min(y, window.innerHeight - room.height - 4)}px`;
}

// ---- the model ----

function applyModel(next) {
  model = next;
  document.title = model.title;
  document.getElementById("title").textContent = model.title;
  canvas.draw(model);
  editor.apply(model);
  editor.select(canvas.selected, canvas.slot(canvas.selected));
  document.getElementById("empty").hidden = model.slots.length > 0;
  const layout = model.layout || "no layout";
  document.getElementById("summary").textContent =
    `${layout}  \u00b7  ${model.groups.length} group${model.groups.length === 1 ? "" : "s"}, ` +
    `${model.slots.length} system${model.slots.length === 1 ? "" : "s"}  \u00b7  scale ${model.scale}%`;
  applyMenus();
}

function applyEvent(event) {
  // The whole model comes first and after every change of the layout; else single slots.
  if ("title" in event || model === null) {
    applyModel(event);
    return;
  }
  model.version = event.version;
  canvas.update(event.slots, event.version);
}

function applyConsole(state) {
  const first = consoleState === null;
  consoleState = state;
  if (first) menus.render(document.getElementById("monitor-menu"), state.monitorMenu);
  applyMenus();
  renderBoxes(state.boxes);
}

async function loadServers() {
  const panel = await getJson("/api/panel?name=server");
  const table = panel && panel.fields ? panel.fields.find((f) => f.key === "servers") : null;
  editor.servers(table ? table.rows.map((row) => row[1]).filter(Boolean) : []);
}

function renderLegend() {
  const legend = document.getElementById("legend");
  STATES.forEach((name, state) => {
    const item = element("li", { "data-state": String(state) });
    item.append(element("span", { class: "chip" }), document.createTextNode(name));
    legend.append(item);
  });
}

async function start() {
  renderLegend();
  // Any press outside the context menu closes it, a menu bar's included.
  document.addEventListener("pointerdown", (event) => {
    if (!contextMenu.contains(event.target)) closeContextMenu();
  }, true);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") closeContextMenu();
  });
  if (new URLSearchParams(location.search).get("editor") === "1") editor.show(true);
  await openSession();
  follow("/api/events", { open: dropServerBoxes, message: applyConsole, lost: () => {} });
  // The monitor may refuse to open (PXE mode needs this program as the DHCP server): its box
  // shows, and the window closes a second later.
  post("/api/panel?name=monitor&command=open").catch(() => setTimeout(() => window.close(), 1000));
  follow("/api/monitor/events", connectionHandlers(document.getElementById("connection"), {
    open: () => {},
    message: applyEvent,
  }));
  loadServers();
}

start().catch((error) => showLocalError(error.message));
