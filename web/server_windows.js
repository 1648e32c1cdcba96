// Windows the server opens by itself (the updates window at start-up or from the menu): while
// the model is open the main page shows it as a modal dialog drawn as every panel is, and
// takes it away once the model is closed. Their lists are columns in a fixed-width font.
import { element } from "./dom.js";
import { cssName, latestModel, PanelView, panelActions } from "./panel_view.js";

export const SERVER_WINDOWS = ["Product Updates Are Available"];

class ServerWindow {
  constructor(name, container) {
    this.name = name;
    this.container = container;
    this.overlay = null;
    this.view = null;
    // Versions of the model seen and the replies applied, so a slow reply never undoes a newer one.
    this.version = undefined;
    this.requested = 0;
    this.applied = 0;
    this.actions = panelActions(() => this.name, () => this.refresh());
  }

  // The dialog: the model's heading as its title bar, a close control, the fields below.
  build() {
    const overlay = element("div", { class: "overlay server-window", "data-window": this.name });
    const dialog = element("div", { class: "box window-box", role: "dialog", "aria-modal": "true", "aria-label": this.name });
    const close = element("button", { type: "button", class: "window-close", "aria-label": "Close", title: "Close" }, "\u00d7");
    close.addEventListener("click", () => this.actions.run("close", ""));
    const body = element("section", { class: `window-panel fixed-columns ${cssName(this.name)}`, "aria-live": "polite" });
    dialog.append(close, body);
    overlay.append(dialog);
    this.view = new PanelView(body, this.actions);
    this.container.append(overlay);
    this.overlay = overlay;
  }

  remove() {
    this.overlay?.remove();
    this.overlay = null;
    this.view = null;
  }

  async refresh() {
    const reply = await latestModel(this, this.name);
    if (!reply) return;
    // A window the session may not use, or a server without it, shows nothing.
    if (reply.status !== 200 || reply.body.closed) {
      this.remove();
      return;
    }
    if (!this.overlay) this.build();
    this.view.show(reply.body.title || this.name, reply.body.fields);
  }

  // A state of the console: draws the window again when its model moved.
  apply(state) {
    const version = state.panels[this.name];
    if (version === this.version) return;
    this.version = version;
    // A model that never changed was never opened.
    if (version === undefined) {
      this.remove();
      return;
    }
    this.refresh();
  }

  // After a reconnect the server may have restarted: ask again.
  reset() {
    this.version = undefined;
    this.remove();
  }
}

export class ServerWindows {
  constructor(container) {
    this.windows = SERVER_WINDOWS.map((name) => new ServerWindow(name, container));
  }

  apply(state) {
    for (const w of this.windows) w.apply(state);
  }

  reset() {
    for (const w of this.windows) w.reset();
  }
}
