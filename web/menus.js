// Menu bars drawn from the server's menu items ("path" with "/" between submenus), with
// their check marks and grey states.
import { element } from "./dom.js";
import { api, post } from "./session.js";
import { showLocalError } from "./boxes.js";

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

export function closeMenus() {
  for (const m of document.querySelectorAll(".menu.open")) m.classList.remove("open");
}

// The page's own commands (`local`: id -> function) run here; any other goes to the server.
// `localGrey(id)` tells which of the page's own commands are greyed now.
export class Menus {
  constructor(local = {}, localGrey = () => false) {
    this.local = local;
    this.localGrey = localGrey;
    this.state = null;
    document.addEventListener("click", closeMenus);
  }

  // Draws the menu bar of `items` into `container`.
  render(container, items) {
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
      menu.append(button, this.items(top));
      container.append(menu);
    }
  }

  items(node) {
    const list = element("div", { class: "menu-items", role: "menu" });
    for (const entry of node.items) {
      if (entry.submenu) {
        const sub = element("div", { class: "submenu" });
        sub.append(element("button", { class: "label", type: "button" }, entry.submenu.name), this.items(entry.submenu));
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
        this.run(item);
      });
      list.append(button);
    }
    return list;
  }

  available(item) {
    return item.available || String(item.id) in this.local;
  }

  greyed(item) {
    const id = String(item.id);
    return !this.available(item) || this.state.greys[id] === true || (id in this.local && this.localGrey(id));
  }

  // Applies the check marks and grey states of the console state; `checked(id)`, when
  // given, decides the marks the page knows better itself.
  apply(state, checked = () => undefined) {
    this.state = state;
    const all = [...state.mainMenu, ...state.monitorMenu];
    const byId = new Map(all.map((item) => [String(item.id), item]));
    for (const button of document.querySelectorAll(".menu-item[data-id]")) {
      const item = byId.get(button.dataset.id);
      if (!item) continue;
      const greyed = this.greyed(item);
      button.classList.toggle("grey", greyed);
      button.setAttribute("aria-disabled", greyed ? "true" : "false");
      button.title = this.available(item) ? "" : "Not available in this version";
      const own = checked(button.dataset.id);
      const mark = own === undefined ? state.checks[button.dataset.id] === true : own;
      button.classList.toggle("checked", mark);
      button.setAttribute("aria-checked", mark ? "true" : "false");
    }
  }

  run(item) {
    if (this.state === null || this.greyed(item)) return;
    const local = this.local[String(item.id)];
    if (local) {
      local();
      return;
    }
    if (item.document) {
      // Opened within the click, so that the browser allows the new tab.
      window.open(`/api/open?id=${item.id}&token=${api.token}`, "_blank");
      return;
    }
    post(`/api/command?id=${item.id}`).catch((error) => showLocalError(error.message));
  }
}
