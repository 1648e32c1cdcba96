// The operator console: renders the server's state (pushed as server-sent events) and sends
// menu commands, panel selections and box answers back with the session token.
import { element } from "./dom.js";
import { latestModel, noAccessNotice, PanelView, panelActions } from "./panel_view.js";
import { api, connectionHandlers, dropSession, follow, onLoginNeeded, openSession, post } from "./session.js";
import { dropServerBoxes, renderBoxes, showLocalError } from "./boxes.js";
import { Menus } from "./menus.js";
import { showLoginForm } from "./login.js";
import { OperatorsWindow } from "./operators.js";
import { ServerWindows } from "./server_windows.js";

let state = null;
// The ERP settings window: one page in the mode the server opens it in. While it is open the
// server ignores the three items, and the page is only brought forward.
function openErpWindow(id) {
  // Named, and opened within the click, so that the browser allows it and finds it again.
  const page = window.open("", "erp-settings");
  if (page && page.location.pathname !== "/static/window.html") {
    page.location.href = `/static/window.html?model=${encodeURIComponent("ERP Settings Window")}`;
  }
  page?.focus();
  post(`/api/command?id=${id}`).catch((error) => showLocalError(error.message));
}

// ---- operator login ----

const LOGIN = "10463";
const LOGOUT = "10464";
const operators = new OperatorsWindow();

// Who the page's session is (a console without login: nobody, "anonymous").
function sessionOf() {
  return { kind: "anonymous", ...((state && state.session) || api.session) };
}

// The server wants a login before anything else: the form stays until somebody logged in.
// Administrator goes on to the account management.
onLoginNeeded(async () => {
  let answer = null;
  // A form opened from the menu may still be open, and cancelled: this one cannot be.
  while (!answer) answer = await showLoginForm();
  if (answer.kind === "administrator") operators.open();
});

// Operator > Login: the login form, or the account management for a logged-in Administrator.
async function login() {
  if (sessionOf().kind === "administrator") {
    operators.open();
    return;
  }
  const answer = await showLoginForm({ cancellable: true });
  if (!answer) return;
  // The login's session: its token, and the streams reopened with it.
  await openSession();
  if (answer.kind === "administrator") operators.open();
}

// Operator > Logout: back to the login form when login is required, else to a console
// without login.
async function logout() {
  operators.close();
  try {
    await post("/api/logout");
  } catch (error) {
    showLocalError(error.message);
    return;
  }
  dropSession();
  await openSession();
}

function renderOperator() {
  const session = sessionOf();
  const who = session.kind === "anonymous" || !session.operator ? "No operator logged in"
    : `Logged in: ${session.operator}${session.group ? ` (${session.group})` : ""}`;
  document.getElementById("operator").textContent = who;
  document.getElementById("operator-status").textContent = session.operatorStatus || "";
  document.getElementById("operators-open").hidden = !session.operatorsPanel;
  if (!session.operatorsPanel) operators.close();
}

// Show Layout Control opens the monitor with its layout editor. Login is greyed while an
// operator is logged in (Administrator uses it for the account management), Logout while
// nobody is.
const menus = new Menus({
  10416: () => window.open("/monitor?editor=1", "monitor"),
  10466: () => openErpWindow(10466),
  10465: () => openErpWindow(10465),
  4004: () => openErpWindow(4004),
  [LOGIN]: login,
  [LOGOUT]: logout,
}, (id) => {
  const kind = sessionOf().kind;
  if (id === LOGIN) return kind === "operator";
  if (id === LOGOUT) return kind === "anonymous";
  return false;
});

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

const panelView = new PanelView(document.getElementById("panel"),
  panelActions(() => shownPanel().model, () => refreshPanel()));
// Which panel is drawn and the version of its model; replies to panel requests carry a
// sequence number so that a slow, older reply never replaces a newer one.
const shown = { row: -1, version: undefined, requested: 0, applied: 0 };

function shownPanel() {
  return PANELS[state.selectedRow] || PANELS[0];
}

async function refreshPanel() {
  const panel = shownPanel();
  const reply = await latestModel(shown, panel.model, () => panel === shownPanel());
  if (!reply) return;
  const container = document.getElementById("panel");
  container.dataset.row = String(panel.row);
  if (reply.status === 403) {
    panelView.signature = "";
    container.replaceChildren(element("h2", {}, panel.name), noAccessNotice());
    return;
  }
  if (reply.status !== 200) {
    panelView.signature = "";
    container.replaceChildren(element("h2", {}, panel.name),
      element("p", { class: "unavailable" }, "Not available in this version"));
    return;
  }
  panelView.show(panel.name, reply.body.fields);
}

// The shown panel's button is down; a panel the session may not use is greyed.
function applyButtonBar() {
  for (const button of document.querySelectorAll("#button-bar button")) {
    const selected = Number(button.dataset.row) === state.selectedRow;
    button.classList.toggle("down", selected);
    button.setAttribute("aria-pressed", selected ? "true" : "false");
    const greyed = state.greys[button.dataset.id] === true;
    button.disabled = greyed;
    button.classList.toggle("grey", greyed);
  }
}

// ---- boxes and documents ----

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

// ---- windows the server opens ----

const serverWindows = new ServerWindows(document.getElementById("windows"));

// ---- state ----

function apply(newState) {
  const first = state === null;
  state = newState;
  document.title = state.title || "HBserver";
  document.getElementById("title").textContent = state.title;
  document.getElementById("status").textContent = state.status;
  if (first) {
    menus.render(document.getElementById("main-menu"), state.mainMenu);
    menus.render(document.getElementById("monitor-menu"), state.monitorMenu);
  }
  menus.apply(state);
  applyButtonBar();
  renderOperator();
  renderBoxes(state.boxes);
  renderUnseen();
  renderDocuments();
  serverWindows.apply(state);
  // Only the shown panel is drawn, and only when its own model moved.
  const version = state.panels[shownPanel().model];
  if (shown.row !== state.selectedRow || version !== shown.version) {
    shown.row = state.selectedRow;
    shown.version = version;
    refreshPanel();
  }
}

function connect() {
  follow("/api/events", connectionHandlers(document.getElementById("connection"), {
    open: () => {
      // What the page shows may come from a server that has since restarted: draw it anew.
      shown.row = -1;
      dropServerBoxes();
      serverWindows.reset();
    },
    message: apply,
  }));
}

async function start() {
  renderButtonBar();
  document.getElementById("operators-open").addEventListener("click", () => operators.open());
  await openSession();
  connect();
}

start();
