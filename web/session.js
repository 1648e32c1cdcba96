// The page's session with the server: the session (its cookie goes with every request by
// itself) and the token state-changing requests carry, JSON requests, event streams that
// survive a server restart, and what happens when the server wants a login.

// `session`: what GET /api/session gave (kind, operator, group, privileges, loginRequired,
// operatorsPanel).
export const api = { token: "", session: null };

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page does when the server wants an operator to log in: the console page shows its
// login form and settles once somebody logged in; any other page (a window of its own, the
// monitor, the list view) goes back to the console page, where the form is.
let askLogin = () => {
  location.href = "/";
  return new Promise(() => {});
};

export function onLoginNeeded(handler) {
  askLogin = handler;
}

// The event streams the page follows: each reopens with the new token when the session
// changes (a login, a logout, a restarted server).
const streams = new Set();

function takeSession(session) {
  const changed = session.token !== api.token;
  api.token = session.token;
  api.session = session;
  if (changed) for (const stream of streams) stream.reopen();
}

// Forgets the session (after a logout): the next openSession asks the server anew.
export function dropSession() {
  api.token = "";
  api.session = null;
}

async function sessionOnce() {
  for (;;) {
    let response = null;
    try {
      response = await fetch("/api/session");
    } catch (error) {
      // not reachable yet
    }
    if (response && response.ok) {
      takeSession(await response.json());
      return api.session;
    }
    if (response && response.status === 401) {
      // Login required and no live session: only a login opens one.
      await askLogin();
      continue;
    }
    await delay(1000);
  }
}

let opening = null;

// Asks the server for the session, again and again until it answers (a restarted server
// knows no session, and the old token opens nothing); shows the login first when the server
// wants one. Callers at the same time share one request.
export function openSession() {
  if (!opening) opening = sessionOnce().finally(() => { opening = null; });
  return opening;
}

async function send(path, init) {
  init.headers = { "X-HB-Token": api.token };
  return fetch(path, init);
}

// The server's answer to `path` as { status, body } (body: the JSON, or {} when there is
// none). A request without a live session opens the session again and, when no login was
// needed for it, is sent once more; one that needed a login is not repeated under the new
// operator and answers 401.
export async function request(path, init = {}) {
  let response = await send(path, { ...init });
  if (response.status === 401) {
    const body = await response.json().catch(() => ({}));
    await openSession();
    if (body.login === true) return { status: 401, body: { error: "The session ended: log in and try again" } };
    response = await send(path, { ...init });
  }
  const body = await response.json().catch(() => ({}));
  return { status: response.status, body };
}

// `form`, when given, goes as the request body (arguments whose names the address uses).
export async function post(path, form = null) {
  const init = { method: "POST" };
  if (form) init.body = new URLSearchParams(form);
  const reply = await request(path, init);
  if (reply.status < 200 || reply.status >= 300) throw new Error(reply.body.error || `HTTP ${reply.status}`);
  return reply.body;
}

export async function getJson(path) {
  const reply = await request(path);
  return reply.status === 200 ? reply.body : null;
}

// Follows the event stream at `path` (the token is added): `handlers.open()` each time it
// (re)opens, `handlers.message(data)` for each event, `handlers.lost()` when it broke (the
// server went away, or the session ended); it then opens the session anew and reconnects.
export function follow(path, handlers) {
  const stream = {
    events: null,
    reopen() {
      if (this.events) this.events.close();
      open();
    },
  };
  function open() {
    const events = new EventSource(`${path}?token=${api.token}`);
    stream.events = events;
    events.onopen = () => handlers.open();
    events.onmessage = (event) => handlers.message(JSON.parse(event.data));
    events.onerror = async () => {
      events.close();
      if (stream.events !== events) return;
      handlers.lost();
      await openSession();
      // A new session has reopened the stream already.
      if (stream.events === events) open();
    };
  }
  streams.add(stream);
  open();
}

// Shows the stream's state in the element `status`.
export function connectionHandlers(status, handlers) {
  return {
    open: () => {
      status.textContent = "connected";
      status.className = "online";
      handlers.open();
    },
    message: handlers.message,
    lost: () => {
      status.textContent = "server not reachable";
      status.className = "offline";
    },
  };
}
