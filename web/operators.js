// The account management of a logged-in Administrator, drawn as the "Operator Login" window:
// the operator list (Administrator first, "Privilege Group" last), the chosen entry's form
// (an operator's group and privileges and its password, a new user, or a privilege group),
// the privileges moved between "Available Privileges" and "Enabled Privileges", and the login
// settings. Everything goes through GET and POST /api/operators; refusals show the server's
// reason.
import { element } from "./dom.js";
import { getJson, post } from "./session.js";

const ADMINISTRATOR = "Administrator";
const GROUP_ENTRY = "Privilege Group";
const NEW_USER = "New User";
const NO_GROUP = "(none)";
const DURATIONS = ["Until Logout", "Time Restriction", "Drive Restriction"];
const UNITS = ["", "minutes", "drives"];

function field(label, input) {
  const row = element("label", { class: "field" });
  row.append(element("span", { class: "field-label" }, label), input);
  return row;
}

function fieldset(legend, key) {
  const set = element("fieldset", { "data-part": key });
  set.append(element("legend", {}, legend));
  return set;
}

function button(label, key, onClick, type = "button") {
  const b = element("button", { type, "data-action": key }, label);
  b.addEventListener("click", onClick);
  return b;
}

function groupChoice(groups, current) {
  const select = element("select", { name: "group" });
  for (const group of ["", ...groups]) {
    select.append(element("option", { value: group }, group || NO_GROUP));
  }
  select.value = current;
  return select;
}

// The two privilege lists with the buttons that move entries between them. `enabled`: the
// names on at first. Returns the element and `names()`, the enabled names in table order.
function privilegeLists(all, enabled) {
  const on = new Set(enabled);
  const lists = element("div", { class: "privilege-lists" });
  const available = element("select", { multiple: "", size: String(all.length), name: "available", "aria-label": "Available Privileges" });
  const chosen = element("select", { multiple: "", size: String(all.length), name: "enabled", "aria-label": "Enabled Privileges" });
  function fill() {
    available.replaceChildren();
    chosen.replaceChildren();
    for (const name of all) (on.has(name) ? chosen : available).append(element("option", { value: name }, name));
  }
  function move(from, turnOn) {
    for (const option of [...from.selectedOptions]) {
      if (turnOn) on.add(option.value);
      else on.delete(option.value);
    }
    fill();
  }
  available.addEventListener("dblclick", () => move(available, true));
  chosen.addEventListener("dblclick", () => move(chosen, false));
  const column = (caption, select) => {
    const c = element("div", { class: "privilege-list" });
    c.append(element("span", { class: "list-heading" }, caption), select);
    return c;
  };
  const moves = element("div", { class: "privilege-moves" });
  moves.append(
    button("Enable \u25B8", "enable", () => move(available, true)),
    button("\u25C2 Disable", "disable", () => move(chosen, false)),
    button("Enable All", "enable-all", () => { for (const name of all) on.add(name); fill(); }),
    button("Disable All", "disable-all", () => { on.clear(); fill(); }),
  );
  lists.append(column("Available Privileges", available), moves, column("Enabled Privileges", chosen));
  fill();
  return {
    element: lists,
    names: () => all.filter((name) => on.has(name)),
    disable(disabled) {
      for (const control of lists.querySelectorAll("select, button")) control.disabled = disabled;
    },
  };
}

export class OperatorsWindow {
  constructor() {
    this.overlay = null;
    this.data = null;
    this.chosen = ADMINISTRATOR;
  }

  get isOpen() {
    return this.overlay !== null && this.overlay.isConnected;
  }

  async open() {
    if (!this.isOpen) {
      this.overlay = element("div", { class: "overlay operators", "data-box": "local" });
      this.box = element("div", { class: "box operators-window", role: "dialog", "aria-modal": "true", "aria-label": "Operator Login" });
      this.overlay.append(this.box);
      document.getElementById("boxes").append(this.overlay);
    }
    await this.reload();
  }

  close() {
    if (this.overlay) this.overlay.remove();
    this.overlay = null;
  }

  async reload(message = "") {
    const data = await getJson("/api/operators");
    if (!this.isOpen) return;
    if (!data) {
      this.close();
      return;
    }
    this.data = data;
    const known = data.operators.some((o) => o.name === this.chosen);
    if (!known && this.chosen !== GROUP_ENTRY && this.chosen !== NEW_USER) this.chosen = ADMINISTRATOR;
    this.draw(message);
  }

  // Sends one action; on success draws the window anew with `done` in its status line, else
  // shows the server's reason and keeps what was typed.
  async act(form, done) {
    this.error.textContent = "";
    this.note.textContent = "";
    const usable = [...this.box.querySelectorAll("button:not(:disabled)")];
    for (const b of usable) b.disabled = true;
    try {
      await post("/api/operators", form);
    } catch (error) {
      for (const b of usable) b.disabled = false;
      this.error.textContent = error.message;
      return false;
    }
    await this.reload(done);
    return true;
  }

  choose(entry) {
    this.chosen = entry;
    this.draw();
  }

  draw(message = "") {
    const data = this.data;
    const head = element("div", { class: "window-head" });
    head.append(element("h3", { "data-testid": "operators-title" }, `Operator Login  \u2013  ${data.title}`));
    const closeButton = button("Close", "close", () => this.close());
    closeButton.setAttribute("aria-label", "Close");
    head.append(closeButton);
    this.note = element("div", { class: "window-note", role: "status" }, message);
    this.error = element("div", { class: "window-error", role: "alert" });
    const body = element("div", { class: "window-body" });
    body.append(this.operatorList(), this.editor());
    this.box.replaceChildren(head, body, this.settings(), this.note, this.error);
  }

  // The operator list as a table; a row is chosen with a click (or Enter).
  operatorList() {
    const set = fieldset("Operators", "list");
    const table = element("table", { class: "operator-list", role: "grid" });
    const headRow = element("tr");
    for (const heading of ["Operator", "Privileges"]) headRow.append(element("th", { scope: "col" }, heading));
    const thead = element("thead");
    thead.append(headRow);
    const tbody = element("tbody");
    const row = (entry, cells, extra = {}) => {
      const tr = element("tr", { class: "choosable", tabindex: "0", "data-entry": entry, ...extra });
      const chosen = entry === this.chosen;
      tr.classList.toggle("chosen", chosen);
      tr.setAttribute("aria-selected", chosen ? "true" : "false");
      for (const cell of cells) tr.append(element("td", {}, cell));
      tr.addEventListener("click", () => this.choose(entry));
      tr.addEventListener("keydown", (event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          this.choose(entry);
        }
      });
      tbody.append(tr);
    };
    for (const operator of this.data.operators) {
      const privileges = operator.name === ADMINISTRATOR ? "Account management"
        : operator.privileges.length ? operator.privileges.join(", ") : "None";
      row(operator.name, [operator.label, privileges]);
    }
    row(GROUP_ENTRY, [GROUP_ENTRY, `${this.data.groups.length} group${this.data.groups.length === 1 ? "" : "s"}`], { class: "choosable group-entry" });
    table.append(thead, tbody);
    const add = button(NEW_USER, "new-user", () => this.choose(NEW_USER));
    add.classList.toggle("chosen", this.chosen === NEW_USER);
    set.append(table, add);
    return set;
  }

  editor() {
    if (this.chosen === NEW_USER) return this.newUser();
    if (this.chosen === GROUP_ENTRY) return this.groupEditor();
    const operator = this.data.operators.find((o) => o.name === this.chosen);
    const wrap = element("div", { class: "editor" });
    if (operator.name !== ADMINISTRATOR) wrap.append(this.privilegesEditor(operator));
    else {
      const set = fieldset(ADMINISTRATOR, "administrator");
      set.append(element("p", { class: "hint" },
        "Administrator manages the operator accounts, and uses every control while login is not required."));
      wrap.append(set);
    }
    wrap.append(this.passwordEditor(operator));
    return wrap;
  }

  // The privileges a group's file gives, members or not.
  groupPrivileges(group) {
    return (this.data.groupPrivileges && this.data.groupPrivileges[group]) || [];
  }

  privilegesEditor(operator) {
    const set = fieldset(`Privileges of ${operator.name}`, "privileges");
    const group = groupChoice(this.data.groups, operator.group);
    const lists = privilegeLists(this.data.privileges, operator.privileges);
    const hint = element("p", { class: "hint" });
    const follow = () => {
      const grouped = group.value !== "";
      lists.disable(grouped);
      hint.textContent = grouped ? `The privileges of the group "${group.value}" apply.` : "";
    };
    group.addEventListener("change", follow);
    const save = button("Save", "save-privileges", () => this.act({
      action: "privileges", name: operator.name, group: group.value, privileges: lists.names().join(","),
    }, `Privileges of ${operator.name} saved`));
    const buttons = element("div", { class: "buttons" });
    buttons.append(save);
    set.append(field("Privilege Group", group), hint, lists.element, buttons);
    follow();
    return set;
  }

  passwordEditor(operator) {
    const set = fieldset("Change Password", "password");
    const password = element("input", { type: "password", name: "new-password", maxlength: "83", autocomplete: "new-password" });
    const change = button("Change Password", "change-password", () => this.act({
      action: "password", name: operator.name, password: password.value,
    }, `Password of ${operator.name} changed`));
    const buttons = element("div", { class: "buttons" });
    buttons.append(change);
    set.append(field("New Password", password), buttons);
    return set;
  }

  newUser() {
    const set = fieldset(NEW_USER, "new-user");
    const name = element("input", { type: "text", name: "new-name", maxlength: "31", autocomplete: "off" });
    const password = element("input", { type: "password", name: "new-password", maxlength: "83", autocomplete: "new-password" });
    const group = groupChoice(this.data.groups, "");
    const lists = privilegeLists(this.data.privileges, []);
    group.addEventListener("change", () => lists.disable(group.value !== ""));
    const add = button("Add User", "add-user", async () => {
      const added = name.value;
      const done = await this.act({
        action: "add", name: added, password: password.value, group: group.value, privileges: lists.names().join(","),
      }, `${added} added`);
      if (done) this.choose(added);
    });
    const buttons = element("div", { class: "buttons" });
    buttons.append(add);
    set.append(field("Operator Name", name), field("Login Password", password), field("Privilege Group", group),
      lists.element, buttons);
    return set;
  }

  groupEditor() {
    const set = fieldset(GROUP_ENTRY, "group");
    const name = element("input", { type: "text", name: "group-name", maxlength: "29", autocomplete: "off", list: "privilege-groups" });
    const known = element("datalist", { id: "privilege-groups" });
    for (const group of this.data.groups) known.append(element("option", { value: group }));
    const listsPlace = element("div");
    let lists = privilegeLists(this.data.privileges, []);
    listsPlace.append(lists.element);
    // Naming a group that exists (typed or chosen from the list) shows its privileges to edit.
    name.addEventListener("input", () => {
      if (!this.data.groups.includes(name.value)) return;
      lists = privilegeLists(this.data.privileges, this.groupPrivileges(name.value));
      listsPlace.replaceChildren(lists.element);
    });
    const save = button("Save Group", "save-group", () => this.act({
      action: "savegroup", group: name.value, privileges: lists.names().join(","),
    }, `Privilege group ${name.value} saved`));
    const buttons = element("div", { class: "buttons" });
    buttons.append(save);
    set.append(field("Group Name", name), known, listsPlace, buttons);
    return set;
  }

  async redrawSettings() {
    const data = await getJson("/api/operators");
    if (!data || !this.isOpen || !this.settingsSet || !this.settingsSet.isConnected) return;
    this.data = data;
    this.settingsSet.replaceWith(this.settings());
  }

  // The login settings take effect when changed.
  settings() {
    const set = fieldset("Login Settings", "settings");
    this.settingsSet = set;
    const current = this.data.settings;
    const required = element("input", { type: "checkbox", name: "loginRequired" });
    required.checked = current.loginRequired;
    const duration = element("select", { name: "durationType" });
    DURATIONS.forEach((label, i) => duration.append(element("option", { value: String(i) }, label)));
    duration.value = String(current.durationType);
    const restriction = element("input", { type: "number", name: "restriction", min: "0", max: "255" });
    restriction.value = String(current.restriction);
    const unit = element("span", { class: "unit" });
    const showUnit = () => {
      unit.textContent = UNITS[Number(duration.value)];
      restriction.disabled = duration.value === "0";
    };
    showUnit();
    // A refused change leaves the controls as the server has the settings.
    const save = async () => {
      const saved = await this.act({
        action: "settings", loginRequired: required.checked ? "1" : "0", durationType: duration.value, restriction: restriction.value,
      }, "Login settings saved");
      if (!saved) await this.redrawSettings();
    };
    required.addEventListener("change", save);
    duration.addEventListener("change", () => {
      showUnit();
      save();
    });
    restriction.addEventListener("change", save);
    const value = element("span", { class: "with-unit" });
    value.append(restriction, unit);
    const fields = element("div", { class: "settings-fields" });
    fields.append(field("Login Required", required), field("Login Duration", duration), field("Restriction", value));
    set.append(fields);
    return set;
  }
}
