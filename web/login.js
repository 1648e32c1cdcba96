// The "Operator Login" form: operator name and password, sent to POST /api/login. Its title
// line shows what the server answers ("Invalid Password", a lockout and its wait,
// "Password Accepted"); while a refused login is being answered the Login button waits.
import { element } from "./dom.js";

const NOBODY = "Operator Login : No operator is logged in!";
const ACCEPTED_MS = 700;

function entry(label, attributes) {
  const field = element("label", { class: "field" });
  const input = element("input", attributes);
  field.append(element("span", { class: "field-label" }, label), input);
  return { field, input };
}

// Shows the form. Resolves with the login's answer (operator, group, privileges, token,
// kind) once the server accepted one; with null when the operator cancelled (only when
// `cancellable`: a console that requires login offers no way around the form).
export function showLoginForm({ cancellable = false } = {}) {
  const open = document.querySelector(".overlay.login");
  if (open) return open.pending;
  const overlay = element("div", { class: "overlay login", "data-box": "local" });
  const form = element("form", { class: "box login-box", role: "dialog", "aria-modal": "true", "aria-label": "Operator Login" });
  const title = element("h3", { "data-testid": "login-title", role: "status" }, NOBODY);
  const name = entry("Operator Name", { type: "text", name: "name", maxlength: "31", autocomplete: "username", required: "" });
  const password = entry("Login Password", { type: "password", name: "password", maxlength: "83", autocomplete: "current-password" });
  const entries = element("div", { class: "entries" });
  entries.append(name.field, password.field);
  const buttons = element("div", { class: "buttons" });
  const login = element("button", { type: "submit", "data-answer": "login" }, "Login");
  buttons.append(login);
  const cancel = element("button", { type: "button", "data-answer": "cancel" }, "Cancel");
  if (cancellable) buttons.append(cancel);
  form.append(title, entries, buttons);
  overlay.append(form);

  let countdown = null;
  // A lockout: the title line keeps the server's message, and the Login button waits out
  // its Retry-After, counting down.
  function lockedOut(message, seconds) {
    title.textContent = message;
    let left = seconds;
    const show = () => {
      login.disabled = left > 0;
      login.textContent = left > 0 ? `Wait ${left} s` : "Login";
    };
    show();
    countdown = setInterval(() => {
      left -= 1;
      show();
      if (left <= 0) {
        clearInterval(countdown);
        countdown = null;
      }
    }, 1000);
  }

  overlay.pending = new Promise((resolve) => {
    const close = (value) => {
      if (countdown) clearInterval(countdown);
      overlay.remove();
      resolve(value);
    };
    cancel.addEventListener("click", () => close(null));
    form.addEventListener("submit", async (event) => {
      event.preventDefault();
      if (login.disabled) return;
      login.disabled = true;
      login.classList.add("waiting");
      login.textContent = "Checking\u2026";
      form.setAttribute("aria-busy", "true");
      let response = null;
      let body = {};
      try {
        response = await fetch("/api/login", {
          method: "POST",
          body: new URLSearchParams({ name: name.input.value, password: password.input.value }),
        });
        body = await response.json().catch(() => ({}));
      } catch (error) {
        body = { error: "The server is not reachable" };
      }
      login.classList.remove("waiting");
      login.textContent = "Login";
      form.removeAttribute("aria-busy");
      login.disabled = false;
      if (response && response.ok) {
        title.textContent = "Password Accepted";
        login.disabled = true;
        setTimeout(() => close(body), ACCEPTED_MS);
        return;
      }
      password.input.value = "";
      password.input.focus();
      const message = body.error || (response ? `HTTP ${response.status}` : "The server is not reachable");
      if (response && response.status === 429) {
        lockedOut(message, Number(response.headers.get("Retry-After")) || 0);
      } else {
        title.textContent = message;
      }
    });
  });
  document.getElementById("boxes").append(overlay);
  name.input.focus();
  return overlay.pending;
}
