// The layout editor beside the monitor's canvas: the saved layouts, adding a group, the
// selected system's address and alias, and scaling. Each control sends one monitor command.
import { element } from "./dom.js";

function byId(id) {
  return document.getElementById(id);
}

export class LayoutEditor {
  // `send(command, args)` runs a monitor command and resolves true when it succeeded;
  // `askName(title)` asks the operator for a layout name (null: cancelled);
  // `canvasWidth()` is the width the canvas has on the screen.
  constructor(hooks) {
    this.hooks = hooks;
    this.model = null;
    this.index = -1;
    this.panel = byId("editor");
    byId("editor-close").addEventListener("click", () => this.show(false));
    byId("load").addEventListener("click", () => this.load());
    byId("layouts").addEventListener("dblclick", () => this.load());
    byId("save").addEventListener("click", () => this.save(false));
    byId("save-as").addEventListener("click", () => this.save(true));
    byId("delete").addEventListener("click", () => {
      const name = byId("layouts").value;
      if (name) hooks.send("delete", { name });
    });
    byId("add-group").addEventListener("click", () => this.addGroup());
    byId("slot-apply").addEventListener("click", () => {
      if (this.index < 0) return;
      hooks.send("slot", { slot: String(this.index), ip: byId("slot-ip").value, alias: byId("slot-alias").value });
    });
    byId("scale-up").addEventListener("click", () => this.scale(1));
    byId("scale-down").addEventListener("click", () => this.scale(-1));
  }

  show(visible) {
    this.panel.hidden = !visible;
  }

  toggle() {
    this.show(this.panel.hidden);
  }

  // Takes the values of a whole model; a field the operator is typing in is left alone.
  apply(model) {
    this.model = model;
    const list = byId("layouts");
    const names = JSON.stringify(model.layouts);
    if (list.dataset.names !== names) {
      const chosen = list.value;
      list.replaceChildren(...model.layouts.map((name) => element("option", { value: name }, name)));
      list.dataset.names = names;
      list.value = model.layouts.includes(chosen) ? chosen : "";
    }
    if (!list.value && model.layout) list.value = model.layout;
    const start = byId("start");
    if (document.activeElement !== start) start.value = model.start;
    const server = byId("server");
    if (!server.value && model.groups.length) server.value = model.groups[model.groups.length - 1].server;
  }

  // The DHCP servers the operator may choose for a group.
  servers(addresses) {
    byId("servers").replaceChildren(...addresses.map((a) => element("option", { value: a })));
    const server = byId("server");
    if (!server.value && addresses.length) server.value = addresses[0];
  }

  // Shows the selected slot (`slot` null: none).
  select(index, slot) {
    this.index = slot ? index : -1;
    for (const id of ["slot-ip", "slot-alias", "slot-apply"]) byId(id).disabled = !slot;
    byId("slot-ip").value = slot ? slot.ip : "";
    byId("slot-alias").value = slot ? slot.alias : "";
  }

  load() {
    const name = byId("layouts").value;
    if (name) this.hooks.send("load", { name });
  }

  async save(asNew) {
    let name = asNew || !this.model.layout ? await this.hooks.askName("Save Layout As") : "";
    if (name === null) return;
    this.hooks.send("save", name ? { name } : {});
  }

  async addGroup() {
    const args = {
      rows: byId("rows").value, columns: byId("columns").value, label: byId("label").value,
      server: byId("server").value, start: byId("start").value, width: String(this.hooks.canvasWidth()),
    };
    // A layout without a file gets its name now, for the save that follows the new group.
    if (!this.model.layout) {
      const name = await this.hooks.askName("Save Layout As");
      if (name === null) return;
      args.name = name;
    }
    this.hooks.send("addgroup", args);
  }

  // The layout grows or shrinks by the factor: the monitor is sent the percentage of the
  // current size to go to.
  scale(direction) {
    const factor = Math.min(99, Math.max(1, Number(byId("factor").value) || 10));
    this.hooks.send("scale", { factor: String(100 + direction * factor) });
  }
}
