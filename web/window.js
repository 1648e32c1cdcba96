// A console window of its own (the data miner, the ERP settings, the script editor...): the
// model named by the page's "model" parameter, drawn as every panel is, kept up to date by the
// console's event stream, with the server's boxes shown here too.
import { element } from "./dom.js";
import { cssName, latestModel, noAccessNotice, PanelView, panelActions } from "./panel_view.js";
import { api, connectionHandlers, follow, openSession } from "./session.js";
import { dropServerBoxes, renderBoxes } from "./boxes.js";
import { SERVER_WINDOWS } from "./server_windows.js";

const MODEL = new URLSearchParams(location.search).get("model") || "";
document.title = MODEL;
document.getElementById("panel").classList.add(cssName(MODEL));
if (SERVER_WINDOWS.includes(MODEL)) document.getElementById("panel").classList.add("fixed-columns");
// null: not drawn yet (a model that never changed has no version at all). `open`: the model
// was shown open, so that its closing closes the page.
const shown = { version: null, requested: 0, applied: 0, open: false };

const view = new PanelView(document.getElementById("panel"), panelActions(() => MODEL, () => refresh()));

async function refresh() {
  const reply = await latestModel(shown, MODEL);
  if (!reply) return;
  if (reply.status === 403) {
    view.signature = "";
    document.getElementById("panel").replaceChildren(element("h2", {}, MODEL), noAccessNotice());
    return;
  }
  if (reply.status !== 200) {
    view.signature = "";
    document.getElementById("panel").replaceChildren(element("p", { class: "unavailable" }, "Not available"));
    return;
  }
  const model = reply.body;
  // A model may give its own heading (a window of several modes) and say it was closed.
  const heading = model.title || MODEL;
  document.title = heading;
  if (model.closed && shown.open) window.close();
  shown.open = !model.closed;
  view.show(heading, model.fields);
}

function renderDocuments(documents) {
  const tray = document.getElementById("documents");
  tray.replaceChildren();
  for (const doc of documents.slice(-2)) {
    const name = doc.target.split(/[\\/]/).pop() || doc.target;
    tray.append(element("a", { href: `/api/document?id=${doc.id}&token=${api.token}`, target: "_blank" }, name));
  }
}

function apply(state) {
  document.getElementById("status").textContent = state.status;
  renderBoxes(state.boxes);
  renderDocuments(state.documents);
  const version = state.panels[MODEL];
  if (version !== shown.version) {
    shown.version = version;
    refresh();
  }
}

async function start() {
  await openSession();
  follow("/api/events", connectionHandlers(document.getElementById("connection"), {
    open: () => {
      shown.version = null;
      dropServerBoxes();
    },
    message: apply,
  }));
}

start();
