// Draws the monitor's groups and slots: each slot is one element at its rectangle inside its
// group, with its status picture (or the client's screen), its progress inside and its two
// text lines in the band under it. Changes of single slots update their element in place.
import { element } from "./dom.js";
import { api } from "./session.js";

// The room the text band takes under a slot, as the slot's height gives it.
function bandHeight(height) {
  return 2 * Math.floor(height / 5) + 7;
}

function pictureAddress(slot, version) {
  if (slot.image === "THUMBNAIL") {
    return `/api/monitor/thumbnail?ip=${encodeURIComponent(slot.ip)}&token=${api.token}&v=${version}`;
  }
  return slot.image ? `/static/monitor/${slot.image.toLowerCase()}.svg` : "";
}

class SlotElement {
  constructor(slot, index) {
    this.index = index;
    this.root = element("div", { class: "slot", role: "button", tabindex: "-1" });
    this.picture = element("img", { class: "picture", alt: "", draggable: "false" });
    this.apple = element("img", { class: "apple", alt: "Apple", src: "/static/monitor/apple.svg", draggable: "false" });
    this.progress = element("div", { class: "progress" });
    this.band = element("div", { class: "band" });
    this.line1 = element("div", { class: "line1" });
    this.line2 = element("div", { class: "line2" });
    this.band.append(this.line1, this.line2);
    this.root.append(this.picture, this.apple, this.progress, this.band);
    this.slot = {};
    this.address = "";
  }

  // Applies the slot's fields; `version` is that of the event that brought them.
  apply(slot, version) {
    const s = this.slot;
    const r = this.root;
    if (s.ip !== slot.ip) r.dataset.ip = slot.ip;
    if (s.state !== slot.state) r.dataset.state = String(slot.state);
    if (s.image !== slot.image) r.dataset.image = slot.image;
    if (s.x !== slot.x || s.y !== slot.y || s.width !== slot.width || s.height !== slot.height) {
      r.style.left = `${slot.x}px`;
      r.style.top = `${slot.y + 10}px`;
      r.style.width = `${slot.width}px`;
      r.style.height = `${slot.height}px`;
      this.band.style.height = `${bandHeight(slot.height)}px`;
      r.style.setProperty("--text-size", `${Math.max(9, Math.min(22, Math.round(slot.height / 7)))}px`);
    }
    if (s.line1 !== slot.line1) this.line1.textContent = slot.line1;
    if (s.line2 !== slot.line2) this.line2.textContent = slot.line2 || slot.ip;
    if (s.progress !== slot.progress) this.progress.textContent = slot.progress;
    if (s.apple !== slot.apple) this.apple.hidden = !slot.apple;
    // A client's screen may change with nothing else: every event naming the slot refreshes it.
    const address = pictureAddress(slot, version);
    if (address !== this.address) {
      this.address = address;
      if (address) this.picture.src = address;
      else this.picture.removeAttribute("src");
    }
    this.picture.hidden = !address;
    r.title = `${slot.ip}${slot.alias ? ` (${slot.alias})` : ""}`;
    this.slot = { ...slot };
  }
}

export class MonitorCanvas {
  // `actions.select(index)`, `actions.open(index)` (double-click) and
  // `actions.menu(index, x, y)` (right-click) tell the page what the operator did.
  constructor(container, actions) {
    this.container = container;
    this.actions = actions;
    this.slots = new Map();  // ip -> SlotElement
    this.list = [];
    this.selected = -1;
  }

  // Draws the whole model anew.
  draw(model) {
    this.container.replaceChildren();
    this.slots = new Map();
    this.list = [];
    const groups = model.groups.map((g, i) => {
      const box = element("div", { class: "group", "data-group": String(i) });
      box.style.left = `${g.x}px`;
      box.style.top = `${g.y}px`;
      box.style.width = `${g.width}px`;
      box.style.height = `${g.height}px`;
      box.append(element("div", { class: "group-label" }, g.label || `Group ${i + 1}`),
        element("div", { class: "group-server" }, g.server));
      this.container.append(box);
      return box;
    });
    let right = 0;
    let bottom = 0;
    for (const g of model.groups) {
      right = Math.max(right, g.x + g.width);
      bottom = Math.max(bottom, g.y + g.height);
    }
    model.slots.forEach((slot, index) => {
      const view = new SlotElement(slot, index);
      view.apply(slot, model.version);
      const root = view.root;
      root.addEventListener("click", () => this.select(index));
      root.addEventListener("dblclick", () => this.actions.open(index));
      root.addEventListener("contextmenu", (event) => {
        event.preventDefault();
        this.select(index);
        this.actions.menu(index, event.clientX, event.clientY);
      });
      (groups[slot.group] || this.container).append(root);
      this.slots.set(slot.ip, view);
      this.list.push(view);
    });
    this.container.style.width = `${right + 20}px`;
    this.container.style.height = `${bottom + 20}px`;
    if (this.selected >= this.list.length) this.selected = -1;
    if (this.selected >= 0) this.list[this.selected].root.classList.add("selected");
  }

  // Applies the changed fields of single slots.
  update(changes, version) {
    for (const change of changes) {
      const view = this.slots.get(change.ip);
      if (view) view.apply({ ...view.slot, ...change }, version);
    }
  }

  select(index) {
    if (this.selected >= 0 && this.list[this.selected]) this.list[this.selected].root.classList.remove("selected");
    this.selected = index;
    if (index >= 0) this.list[index].root.classList.add("selected");
    this.actions.select(index);
  }

  slot(index) {
    return index >= 0 && this.list[index] ? this.list[index].slot : null;
  }
}
