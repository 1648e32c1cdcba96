// Draws a panel from its fields, the one way every panel looks: blocks headed by their
// group, labelled form rows, tables with headings, notices, pictures and button rows. Later models of
// the same panel update the drawn fields in place, so a field the operator is typing in, or
// a list that is open, is left alone. Also what every page drawing a model does with the
// server: the operator's changes posted, and the model asked for again.
import { element } from "./dom.js";
import { askText, showLocalError } from "./boxes.js";
import { api, post, request } from "./session.js";

// The class a drawn model's container carries: its name in lower case, runs of anything
// but letters and digits as one "-".
export function cssName(name) {
  return name.toLowerCase().replace(/[^a-z0-9]+/g, "-");
}

// The actions of a PanelView drawing the model `name()` (asked each time: a page may switch
// models). A change the server refuses is shown and `refresh()` draws the model again.
export function panelActions(name, refresh) {
  const send = (command, args) => {
    const query = Object.entries(args).map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join("");
    return post(`/api/panel?name=${encodeURIComponent(name())}&command=${command}${query}`).catch((e) => {
      showLocalError(e.message);
      refresh();
    });
  };
  return {
    set: (key, value) => send("set", { key, value }),
    run: async (key, prompt) => {
      const argument = prompt ? await askText(prompt) : "";
      if (argument !== null) send("run", { button: key, argument });
    },
    picture: (key, version) => `/api/panel/picture?name=${encodeURIComponent(name())}` +
      `&key=${encodeURIComponent(key)}&v=${encodeURIComponent(version)}&token=${api.token}`,
  };
}

// Asks the server for the model `name`. `order` counts the requests made and the replies
// applied: resolves with the reply, or with null when a later request's reply was applied
// already or `current()` says the page moved on, so a slow reply never undoes a newer one.
export async function latestModel(order, name, current = () => true) {
  const sequence = ++order.requested;
  const reply = await request(`/api/panel?name=${encodeURIComponent(name)}`);
  if (sequence < order.applied || !current()) return null;
  order.applied = sequence;
  return reply;
}

// What decides the shape of the drawn panel: a model with the same signature is applied in
// place, any other is drawn anew.
// A table's headings are updated in place: only their number shapes it.
function signature(fields) {
  return JSON.stringify(fields.map((f) => [f.key, f.kind, f.group, f.enabled, Boolean(f.fixed),
    f.kind === "table" ? [f.columns.length, Boolean(f.row_keys)] : f.choices || null]));
}

// An entry of a list whose entries are columns in a fixed-width font (a field marked "fixed",
// or a container of class "fixed-columns"): a list collapses runs of blanks, so those are
// kept as no-break spaces.
function columnsText(text) {
  return text.replace(/ {2,}/g, (blanks) => "\u00a0".repeat(blanks.length));
}

// The value a field's control holds, in the model's text form.
function controlValue(field, input) {
  if (field.kind === "check") return input.checked ? "1" : "0";
  if (field.kind === "choice" || field.kind === "multi") {
    const chosen = [...input.selectedOptions].map((o) => o.value).join(",");
    return chosen === "" ? "-1" : chosen;
  }
  return input.value;
}

function setControlValue(field, input, value) {
  if (field.kind === "check") {
    input.checked = value === "1";
  } else if (field.kind === "choice" || field.kind === "multi") {
    const chosen = new Set(value.split(","));
    for (const option of input.options) option.selected = chosen.has(option.value);
  } else if (input.tagName === "OUTPUT") {
    input.textContent = value;
  } else {
    input.value = value;
  }
}

// The rows of a table; with `row_keys` each row can be chosen (`choose(key)`), and the row
// whose key is the field's value is marked chosen.
function tableBody(field, choose) {
  const body = element("tbody");
  if (field.rows.length === 0) {
    const tr = element("tr", { class: "empty" });
    tr.append(element("td", { colspan: String(field.columns.length) }, "No entries"));
    body.append(tr);
  }
  field.rows.forEach((row, i) => {
    const tr = element("tr");
    for (const cell of row) tr.append(element("td", {}, cell));
    const key = field.row_keys ? field.row_keys[i] : undefined;
    if (key !== undefined) {
      const chosen = key === field.value;
      tr.classList.add("choosable");
      tr.classList.toggle("chosen", chosen);
      tr.setAttribute("aria-selected", chosen ? "true" : "false");
      tr.dataset.rowKey = key;
      tr.tabIndex = 0;
      tr.addEventListener("click", () => choose(key));
      tr.addEventListener("keydown", (event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          choose(key);
        }
      });
    }
    body.append(tr);
  });
  return body;
}

// What decides a table's drawn rows.
function tableState(field) {
  return JSON.stringify([field.rows, field.row_keys || null, field.value]);
}

// What a panel shows in place of its fields when the session's operator may not use it.
export function noAccessNotice() {
  const note = element("div", { class: "notice no-access", role: "note" });
  note.append(element("strong", {}, "No access"), element("p", {}, "Your operator account has no access to this panel"));
  return note;
}

export class PanelView {
  // `actions.set(key, value)` and `actions.run(key, prompt)` carry the operator's changes
  // to the server; each returns a promise that settles when the server has answered.
  // `actions.picture(key, version)` gives the address of a picture field's picture.
  constructor(container, actions) {
    this.container = container;
    this.actions = actions;
    this.signature = "";
    this.entries = new Map();
  }

  // Draws `fields` under `heading`, in place when the panel keeps its shape.
  show(heading, fields) {
    const shape = `${heading}\n${signature(fields)}`;
    if (shape !== this.signature) {
      this.draw(heading, fields);
      this.signature = shape;
      return;
    }
    for (const field of fields) this.update(this.entries.get(field.key), field);
  }

  draw(heading, fields) {
    this.entries = new Map();
    this.container.replaceChildren(element("h2", {}, heading));
    let group = null;
    let body = null;
    let buttons = null;
    for (const field of fields) {
      if (field.group !== group || body === null) {
        group = field.group;
        const block = element("fieldset", { "data-group": group });
        block.append(element("legend", {}, group));
        body = element("div", { class: "fields" });
        block.append(body);
        this.container.append(block);
        buttons = null;
      }
      if (field.kind === "button") {
        if (buttons === null) {
          buttons = element("div", { class: "panel-buttons" });
          body.append(buttons);
        }
        buttons.append(this.button(field));
        continue;
      }
      buttons = null;
      body.append(this.control(field));
    }
  }

  button(field) {
    const b = element("button", { type: "button", "data-key": field.key }, field.label);
    if (field.tooltip) b.title = field.tooltip;
    b.disabled = !field.enabled;
    b.addEventListener("click", () => {
      // Opened within the click, so that the browser allows the new window.
      if (field.value) window.open(field.value, field.key);
      if (!field.value || field.runs) this.actions.run(field.key, field.prompt);
    });
    this.entries.set(field.key, { kind: field.kind, button: b });
    return b;
  }

  control(field) {
    if (field.kind === "table") {
      const wrap = element("div", { class: field.fixed ? "table-field fixed" : "table-field", "data-key": field.key });
      if (field.tooltip) wrap.title = field.tooltip;
      const table = element("table", field.row_keys ? { role: "grid" } : {});
      const caption = element("caption", {}, field.label);
      const head = element("thead");
      const tr = element("tr");
      const headings = field.columns.map((c) => element("th", { scope: "col" }, c));
      tr.append(...headings);
      head.append(tr);
      const entry = { kind: field.kind, caption, headings, table, rows: tableState(field) };
      entry.choose = (key) => this.actions.set(field.key, key);
      entry.body = tableBody(field, entry.choose);
      table.append(caption, head, entry.body);
      wrap.append(table);
      this.entries.set(field.key, entry);
      return wrap;
    }
    if (field.kind === "picture") {
      const figure = element("figure", { class: "picture", "data-key": field.key });
      const img = element("img", { alt: field.label });
      const caption = element("figcaption", {}, field.label);
      figure.append(img, caption);
      const entry = { kind: field.kind, img, caption, version: null };
      this.showPicture(entry, field);
      this.entries.set(field.key, entry);
      return figure;
    }
    if (field.kind === "notice") {
      const note = element("div", { class: field.fixed ? "notice fixed" : "notice", role: "note", "data-key": field.key });
      if (field.tooltip) note.title = field.tooltip;
      const title = element("strong", {}, field.label);
      const text = element("p", {}, field.value.replace(/\r\n/g, "\n"));
      note.append(title, text);
      this.entries.set(field.key, { kind: field.kind, title, text });
      return note;
    }
    const label = element("label", { class: field.fixed ? "field fixed" : "field", "data-key": field.key });
    if (field.tooltip) label.title = field.tooltip;
    const name = element("span", { class: "field-label" }, field.label);
    label.append(name);
    let input;
    if (field.kind === "check") {
      input = element("input", { type: "checkbox" });
    } else if (field.kind === "choice" || field.kind === "multi") {
      // A multiple choice shows every entry (up to ten) without scrolling.
      const size = String(Math.min(Math.max(field.choices.length, 2), 10));
      input = element("select", field.kind === "multi" ? { multiple: "", size } : {});
      const columns = field.fixed || this.container.classList.contains("fixed-columns");
      field.choices.forEach((choice, i) =>
        input.append(element("option", { value: String(i) }, columns ? columnsText(choice) : choice)));
    } else if (!field.enabled) {
      input = element("output");
    } else {
      const type = field.kind === "number" ? "number" : field.masked ? "password" : "text";
      input = element("input", { type, autocomplete: "off" });
      if (field.choices && field.choices.length) {
        const id = `choices-${field.key}`;
        const list = element("datalist", { id });
        for (const c of field.choices) list.append(element("option", { value: c }));
        label.append(list);
        input.setAttribute("list", id);
      }
    }
    input.name = field.key;
    if (input.tagName !== "OUTPUT") input.disabled = !field.enabled;
    setControlValue(field, input, field.value);
    const entry = { kind: field.kind, field, name, input, shown: field.value };
    input.addEventListener("change", () => {
      const value = controlValue(field, input);
      // What the operator chose is what the server is now asked to keep: a later model
      // brings the stored value, or the old one when the change was refused.
      entry.shown = value;
      this.actions.set(field.key, value);
    });
    label.append(input);
    this.entries.set(field.key, entry);
    return label;
  }

  // A new version loads the new picture; the figure says which version it shows once loaded.
  showPicture(entry, field) {
    if (entry.version === field.value) return;
    entry.version = field.value;
    entry.img.hidden = field.value === "";
    if (field.value === "") return;
    const version = field.value;
    entry.img.onload = () => {
      if (entry.version === version) entry.img.dataset.shown = version;
    };
    entry.img.src = this.actions.picture(field.key, version);
  }

  update(entry, field) {
    if (!entry) return;
    if (entry.kind === "picture") {
      entry.caption.textContent = field.label;
      this.showPicture(entry, field);
      return;
    }
    if (entry.kind === "button") {
      entry.button.textContent = field.label;
      entry.button.disabled = !field.enabled;
      return;
    }
    if (entry.kind === "table") {
      entry.caption.textContent = field.label;
      field.columns.forEach((c, i) => { entry.headings[i].textContent = c; });
      const rows = tableState(field);
      if (rows !== entry.rows) {
        const body = tableBody(field, entry.choose);
        entry.body.replaceWith(body);
        entry.body = body;
        entry.rows = rows;
      }
      return;
    }
    if (entry.kind === "notice") {
      entry.title.textContent = field.label;
      entry.text.textContent = field.value.replace(/\r\n/g, "\n");
      return;
    }
    entry.name.textContent = field.label;
    const editing = entry.input === document.activeElement &&
      controlValue(entry.field, entry.input) !== entry.shown;
    if (editing) return;
    if (controlValue(entry.field, entry.input) !== field.value) setControlValue(field, entry.input, field.value);
    entry.field = field;
    entry.shown = field.value;
  }
}
