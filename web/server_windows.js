// Windows the server opens by itself (the updates window at start-up or from the menu): while
// the model is open the main page shows it as a modal dialog drawn as every panel is, and
// takes it away once the model is closed. Their lists are columns in a fixed-width font.
import { element } from "./dom.js";
import { PanelView } from "./panel_view.js";
import { api, post, request } from "./session.js";
import { askText, showLocalError } from "./boxes.js";

export const SERVER_WINDOWS = ["Product Updates Are Available"];

function cssName(name) {
  return name.toLowerCase().replace(/[^a-z0-9]+/g, "-");
}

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
  }

  send(command, args) {
    const query = Object.entries(args).map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join("");
    return post(`/api/panel?name=${encodeURIComponent(this.name)}&command=${command}${query}`).catch((e) => {
      showLocalError(e.message);
      this.refresh();
    });
  }

  // The dialog: the model's heading as its title bar, a close control, the fields below.
  build() {
    const overlay = element("div", { class: "overlay server-window", "data-window": this.name });
    const dialog = element("div", { class: "box window-box", role: "dialog", "aria-modal": "true", "aria-label": this.name });
    const close = element("button", { type: "button", class: "window-close", "aria-label": "Close", title: "Close" }, "\u00d7");
    close.addEventListener("click", () => this.send("run", { button: "close", argument: "" }));
    const body = element("section", { class: `window-panel fixed-columns ${cssName(this.name)}`, "aria-live": "polite" });
    dialog.append(close, body);
    overlay.append(dialog);
    this.view = new PanelView(body, {
      set: (key, value) => this.send("set", { key, value }),
      run: async (key, prompt) => {
        const argument = prompt ? await askText(prompt) : "";
        if (argument !== null) this.send("run", { button: key, argument });
      },
      picture: (key, version) => `/api/panel/picture?name=${encodeURIComponent(this.name)}` +
        `&key=${encodeURIComponent(key)}&v=${encodeURIComponent(version)}&token=${api.token}`,
    });
    this.container.append(overlay);
    this.overlay = overlay;
  }

  remove() {
    this.overlay?.remove();
    this.overlay = null;
    this.view = null;
  }

  async refresh() {
    const sequence = ++this.requested;
    const reply = await request(`/api/panel?name=${encodeURIComponent(this.name)}`);
    if (sequence < this.applied) return;
    this.applied = sequence;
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
