// The server's boxes (Notify, Ask, prompt windows) as modal dialogs, and the page's own:
// errors and text prompts.
import { element } from "./dom.js";
import { post } from "./session.js";

const BUTTONS = {
  ok: [["OK", "ok"]],
  okcancel: [["OK", "ok"], ["Cancel", "cancel"]],
  yesno: [["Yes", "yes"], ["No", "no"]],
  yesnocancel: [["Yes", "yes"], ["No", "no"], ["Cancel", "cancel"]],
};

function container() {
  return document.getElementById("boxes");
}

// Draws the boxes the server holds open and removes those it no longer does.
export function renderBoxes(boxes) {
  // The page's own boxes ("local": errors, text prompts) are not the server's to close.
  const serverBoxes = [...container().children].filter((c) => c.dataset.box !== "local");
  const shown = new Set(serverBoxes.map((c) => c.dataset.box));
  const wanted = new Set(boxes.map((b) => String(b.id)));
  for (const child of serverBoxes) {
    if (!wanted.has(child.dataset.box)) child.remove();
  }
  for (const box of boxes) {
    if (shown.has(String(box.id))) continue;
    dropLocalErrors(box.text || "");
    const overlay = element("div", { class: "overlay", "data-box": String(box.id) });
    const dialog = element(box.fields.length ? "form" : "div",
      { class: "box", role: "dialog", "aria-modal": "true", "aria-label": box.title });
    dialog.append(element("h3", {}, box.title));
    if (box.text) dialog.append(element("p", {}, box.text.replace(/\r\n/g, "\n")));
    const entries = element("div", { class: "entries" });
    const inputs = box.fields.map((field, i) => {
      const label = element("label", { class: "field" });
      label.append(element("span", { class: "field-label" }, field.label));
      label.append(fieldInput(field, `f${i}`));
      entries.append(label);
      return label.lastChild;
    });
    if (inputs.length) dialog.append(entries);
    const buttons = element("div", { class: "buttons" });
    for (const [label, answer] of BUTTONS[box.buttons]) {
      // Enter in an entry presses OK (the form's default button).
      const type = answer === "ok" && inputs.length ? "submit" : "button";
      const b = element("button", { type, "data-answer": answer }, label);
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
    if (inputs.length) dialog.addEventListener("submit", (event) => event.preventDefault());
    overlay.append(dialog);
    container().append(overlay);
    if (inputs.length) inputs[0].focus();
  }
}

// The entry of one prompt field: a choice list when it has choices (nothing chosen until the
// operator picks one, unless its value is among them), else a text box cut at its capacity.
function fieldInput(field, name) {
  if (!field.choices || !field.choices.length) {
    const input = element("input", { type: "text", name, maxlength: String(field.capacity), autocomplete: "off" });
    input.value = field.value;
    return input;
  }
  const select = element("select", { name });
  if (!field.choices.includes(field.value)) {
    select.append(element("option", { value: "", disabled: "", hidden: "" }, "Choose..."));
  }
  for (const choice of field.choices) select.append(element("option", { value: choice }, choice));
  select.value = field.choices.includes(field.value) ? field.value : "";
  return select;
}

// Removes the server's boxes: a restarted server holds none of them.
export function dropServerBoxes() {
  for (const box of document.querySelectorAll('#boxes .overlay:not([data-box="local"])')) box.remove();
}

// A text the page asks before a command that needs one; null when cancelled.
export function askText(title, caption = "Name") {
  return new Promise((resolve) => {
    const overlay = element("div", { class: "overlay", "data-box": "local" });
    const dialog = element("form", { class: "box", role: "dialog", "aria-modal": "true", "aria-label": title });
    const label = element("label", { class: "field" }, caption);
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
    container().append(overlay);
    input.focus();
  });
}

// A refused command's answer and the server's box for it say the same: the box is shown once.
function sameText(a, b) {
  return a.replace(/\r\n/g, "\n") === b.replace(/\r\n/g, "\n");
}

function dropLocalErrors(text) {
  for (const overlay of container().querySelectorAll('.overlay[data-box="local"][data-error]')) {
    if (sameText(overlay.dataset.error, text)) overlay.remove();
  }
}

export function showLocalError(message) {
  const serverText = [...container().querySelectorAll('.overlay:not([data-box="local"]) .box p')];
  if (serverText.some((p) => sameText(p.textContent, message))) return;
  const overlay = element("div", { class: "overlay", "data-box": "local", "data-error": message });
  const dialog = element("div", { class: "box", role: "dialog" });
  dialog.append(element("h3", {}, "HBserver"), element("p", {}, message));
  const buttons = element("div", { class: "buttons" });
  const ok = element("button", { type: "button" }, "OK");
  ok.addEventListener("click", () => overlay.remove());
  buttons.append(ok);
  dialog.append(buttons);
  overlay.append(dialog);
  container().append(overlay);
}
