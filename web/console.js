// The operator console: renders the server's state (pushed as server-sent events) and sends
// menu commands, panel selections and box answers back with the session token.
import { element } from "./dom.js";
import { PanelView } from "./panel_view.js";
import { api, follow, getJson, openSession, post } from "./session.js";

let state = null;

// ---- menus ----

function menuTree(items) {
  const root = { children: new Map(), items: [] };
  for (const item of items) {
    let node = root;
    for (const part of item.path.split("/")) {
      if (!node.children.has(part)) {
        const child = { name: part, children: new Map(), items: [] };
        node.children.set(part, child);
        node.items.push({ submenu: child });
      }
      node = node.children.get(part);
    }
    node.items.push({ item });
  }
  return root;
}

function renderItems(node) {
  const list = element("div", { class: "menu-items", role: "menu" });
  for (const entry of node.items) {
    if (entry.submenu) {
      const sub = element("div", { class: "submenu" });
      sub.append(element("button", { class: "label", type: "button" }, entry.submenu.name), renderItems(entry.submenu));
      list.append(sub);
      continue;
    }
    const item = entry.item;
    const button = element("button", {
      class: "menu-item", type: "button", role: "menuitem",
      "data-id": String(item.id), "data-label": item.label,
    }, item.label);
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      closeMenus();
      runCommand(item);
    });
    list.append(button);
  }
  return list;
}

function renderMenubar(container, items) {
  container.replaceChildren();
  const tree = menuTree(items);
  for (const top of tree.children.values()) {
    const menu = element("div", { class: "menu", "data-menu": top.name });
    const button = element("button", { type: "button" }, top.name);
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      const open = menu.classList.contains("open");
      closeMenus();
      if (!open) menu.classList.add("open");
    });
    menu.append(button, renderItems(top));
    container.append(menu);
  }
}

function closeMenus() {
  for (const m of document.querySelectorAll(".menu.open")) m.classList.remove("open");
}

function applyMenuStates() {
  const all = [...state.mainMenu, ...state.monitorMenu];
  const byId = new Map(all.map((item) => [String(item.id), item]));
  for (const button of document.querySelectorAll(".menu-item")) {
    const item = byId.get(button.dataset.id);
    const greyed = !item.available || state.greys[button.dataset.id] === true;
    button.classList.toggle("grey", greyed);
    button.setAttribute("aria-disabled", greyed ? "true" : "false");
    button.title = item.available ? "" : "Not available in this version";
    const checked = state.checks[button.dataset.id] === true;
    button.classList.toggle("checked", checked);
    button.setAttribute("aria-checked", checked ? "true" : "false");
  }
}

function runCommand(item) {
  const greyed = !item.available || state.greys[String(item.id)] === true;
  if (greyed) return;
  if (item.document) {
    // Opened within the click, so that the browser allows the new tab.
    window.open(`/api/open?id=${item.id}&token=${api.token}`, "_blank");
    return;
  }
  post(`/api/command?id=${item.id}`).catch((error) => showLocalError(error.message));
}

// ---- button bar and panels ----

const PANELS = [
  { row: 0, name: "HBserver", up: 10121, view: 10013, model: "server" },
  { row: 1, name: "PXE Configuration", up: 10122, view: 10015, model: "PXE Configuration" },
  { row: 2, name: "Imaging Configuration", up: 10124, view: 10052, model: "Imaging Configuration" },
  { row: 3, name: "Device Driver Configuration", up: 10125, view: 10014, model: "Device Driver Configuration" },
  { row: 4, name: "Database Configuration", up: 10126, view: 10051, model: "Database Configuration" },
  { row: 5, name: "Chromebook Configuration", up: 10564, view: 10561, model: "Chromebook Configuration" },
  { row: 6, name: "Reporting Configuration", up: 10136, view: 10137, model: "Reporting Configuration" },
];

function renderButtonBar() {
  const bar = document.getElementById("button-bar");
  for (const panel of PANELS) {
    const button = element("button", {
      type: "button", title: panel.name, "aria-label": panel.name,
      "data-row": String(panel.row), "data-id": String(panel.up),
    }, panel.name.replace(" Configuration", ""));
    button.addEventListener("click", () => {
      post(`/api/command?id=${panel.up}`).catch((error) => showLocalError(error.message));
    });
    bar.append(button);
  }
}

// ---- the shown panel ----

const panelView = new PanelView(document.getElementById("panel"), {
  set: (key, value) => sendPanel("set", { key, value }),
  run: async (key, prompt) => {
    const argument = prompt ? await askText(prompt) : "";
    if (argument !== null) sendPanel("run", { button: key, argument });
  },
});
// Which panel is drawn and the version of its model; replies to panel requests carry a
// sequence number so that a slow, older reply never replaces a newer one.
const shown = { row: -1, version: undefined, requested: 0, applied: 0 };

function shownPanel() {
  return PANELS[state.selectedRow] || PANELS[0];
}

function sendPanel(command, args) {
  const panel = shownPanel();
  const query = Object.entries(args).map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join("");
  return post(`/api/panel?name=${encodeURIComponent(panel.model)}&command=${command}${query}`).catch((e) => {
    showLocalError(e.message);
    refreshPanel();
  });
}

async function refreshPanel() {
  const panel = shownPanel();
  const sequence = ++shown.requested;
  const model = await getJson(`/api/panel?name=${encodeURIComponent(panel.model)}`);
  if (sequence < shown.applied || panel !== shownPanel()) return;
  shown.applied = sequence;
  const container = document.getElementById("panel");
  container.dataset.row = String(panel.row);
  if (!model) {
    panelView.signature = "";
    container.replaceChildren(element("h2", {}, panel.name),
      element("p", { class: "unavailable" }, "Not available in this version"));
    return;
  }
  panelView.show(panel.name, model.fields);
}

function applyButtonBar() {
  for (const button of document.querySelectorAll("#button-bar button")) {
    const selected = Number(button.dataset.row) === state.selectedRow;
    button.classList.toggle("down", selected);
    button.setAttribute("aria-pressed", selected ? "true" : "false");
  }
}

// ---- boxes and documents ----

const BUTTONS = {
  ok: [["OK", "ok"]],
  okcancel: [["OK", "ok"], ["Cancel", "cancel"]],
  yesno: [["Yes", "yes"], ["No", "no"]],
  yesnocancel: [["Yes", "yes"], ["No", "no"], ["Cancel", "cancel"]],
};

function renderBoxes() {
  const container = document.getElementById("boxes");
  // The page's own boxes ("local": errors, text prompts) are not the server's to close.
  const serverBoxes = [...container.children].filter((c) => c.dataset.box !== "local");
  const shown = new Set(serverBoxes.map((c) => c.dataset.box));
  const wanted = new Set(state.boxes.map((b) => String(b.id)));
  for (const child of serverBoxes) {
    if (!wanted.has(child.dataset.box)) child.remove();
  }
  for (const box of state.boxes) {
    if (shown.has(String(box.id))) continue;
    const overlay = element("div", { class: "overlay", "data-box": String(box.id) });
    const dialog = element("div", { class: "box", role: "dialog", "aria-modal": "true", "aria-label": box.title });
    dialog.append(element("h3", {}, box.title));
    if (box.text) dialog.append(element("p", {}, box.text.replace(/\r\n/g, "\n")));
    const inputs = box.fields.map((field, i) => {
      const label = element("label", { class: "field" }, field.label);
      const input = element("input", { type: "text", name: `f${i}`, maxlength: String(field.capacity) });
      input.value = field.value;
      label.append(input);
      dialog.append(label);
      return input;
    });
    const buttons = element("div", { class: "buttons" });
    for (const [label, answer] of BUTTONS[box.buttons]) {
      const b = element("button", { type: "button", "data-answer": answer }, label);
      b.addEventListener("click", () => {
        const values = inputs.map((input, i) => `&f${i}=${encodeURIComponent(input.value)}`).join("");
        const path = box.question ? `/api/answer?box=${box.id}&answer=${answer}${values}` : `/api/close?box=${box.id}`;
        // The box goes once the server took the answer; until then it stays, so an answer
        // lost to a restart can be given again.
        for (const other of buttons.children) other.disabled = true;
        post(path).then(() => overlay.remove()).catch((error) => {
          for (const other of buttons.children) other.disabled = false;
          showLocalError(error.message);
        });
      });
      buttons.append(b);
    }
    dialog.append(buttons);
    overlay.append(dialog);
    container.append(overlay);
  }
}

function renderUnseen() {
  const count = state.closedUnseen || 0;
  document.getElementById("unseen").textContent =
    count > 0 ? `${count} older message${count === 1 ? "" : "s"} closed unseen (see HBserver.log)` : "";
}

function renderDocuments() {
  const tray = document.getElementById("documents");
  tray.replaceChildren();
  for (const doc of state.documents.slice(-3)) {
    const name = doc.target.split(/[\\/]/).pop() || doc.target;
    tray.append(element("a", { href: `/api/document?id=${doc.id}&token=${api.token}`, target: "_blank" }, name));
  }
}

// A text the page asks before a command that needs one; null when cancelled.
function askText(title) {
  return new Promise((resolve) => {
    const container = document.getElementById("boxes");
    const overlay = element("div", { class: "overlay", "data-box": "local" });
    const dialog = element("form", { class: "box", role: "dialog", "aria-modal": "true", "aria-label": title });
    const label = element("label", { class: "field" }, "Name");
    const input = element("input", { type: "text", name: "argument" });
    label.append(input);
    const buttons = element("div", { class: "buttons" });
    const ok = element("button", { type: "submit", "data-answer": "ok" }, "OK");
    const cancel = element("button", { type: "button", "data-answer": "cancel" }, "Cancel");
    buttons.append(ok, cancel);
    dialog.append(element("h3", {}, title), label, buttons);
    const close = (value) => {
      overlay.remove();
      resolve(value);
    };
    dialog.addEventListener("submit", (event) => {
      event.preventDefault();
      close(input.value);
    });
    cancel.addEventListener("click", () => close(null));
    overlay.append(dialog);
    container.append(overlay);
    input.focus();
  });
}

function showLocalError(message) {
  const container = document.getElementById("boxes");
  const overlay = element("div", { class: "overlay", "data-box": "local" });
  const dialog = element("div", { class: "box", role: "dialog" });
  dialog.append(element("h3", {}, "HBserver"), element("p", {}, message));
  const buttons = element("div", { class: "buttons" });
  const ok = element("button", { type: "button" }, "OK");
  ok.addEventListener("click", () => overlay.remove());
  buttons.append(ok);
  dialog.append(buttons);
  overlay.append(dialog);
  container.append(overlay);
}

// ---- state ----

function apply(newState) {
  const first = state === null;
  state = newState;
  document.title = state.title || "HBserver";
  document.getElementById("title").textContent = state.title;
  document.getElementById("status").textContent = state.status;
  if (first) {
    renderMenubar(document.getElementById("main-menu"), state.mainMenu);
    renderMenubar(document.getElementById("monitor-menu"), state.monitorMenu);
  }
  applyMenuStates();
  applyButtonBar();
  renderBoxes();
  renderUnseen();
  renderDocuments();
  // Only the shown panel is drawn, and only when its own model moved.
  const version = state.panels[shownPanel().model];
  if (shown.row !== state.selectedRow || version !== shown.version) {
    shown.row = state.selectedRow;
    shown.version = version;
    refreshPanel();
  }
}

function connect() {
  const status = document.getElementById("connection");
  follow("/api/events", {
    onOpen: () => {
      status.textContent = "connected";
      status.className = "online";
      // What the page shows may come from a server that has since restarted: draw it anew.
      shown.row = -1;
      for (const box of document.querySelectorAll('#boxes .overlay:not([data-box="local"])')) box.remove();
    },
    onMessage: apply,
    onLost: () => {
      status.textContent = "server not reachable";
      status.className = "offline";
    },
  });
}

async function start() {
  renderButtonBar();
  document.addEventListener("click", closeMenus);
  await openSession();
  connect();
}

start();
