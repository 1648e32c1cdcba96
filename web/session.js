// The page's session with the server: the token every request carries, JSON requests, and
// event streams that survive a server restart.

export const api = { token: "" };

// `form`, when given, goes as the request body (arguments whose names the address uses).
export async function post(path, form = null) {
  const init = { method: "POST", headers: { "X-HB-Token": api.token } };
  if (form) init.body = new URLSearchParams(form);
  const response = await fetch(path, init);
  if (!response.ok) {
    const body = await response.json().catch(() => ({}));
    throw new Error(body.error || response.statusText);
  }
  return response.json();
}

export async function getJson(path) {
  const response = await fetch(path, { headers: { "X-HB-Token": api.token } });
  if (!response.ok) return null;
  return response.json();
}

// Asks the server for the session token, again and again until it answers: a restarted
// server has a new token, and the old one opens nothing.
export async function openSession() {
  for (;;) {
    try {
      const response = await fetch("/api/session");
      if (response.ok) {
        api.token = (await response.json()).token;
        return;
      }
    } catch (error) {
      // not reachable yet
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

// Follows the event stream at `path` (the token is added): `handlers.open()` each time it
// (re)opens, `handlers.message(data)` for each event, `handlers.lost()` when the server went
// away; it then opens the session anew and reconnects.
export function follow(path, handlers) {
  const events = new EventSource(`${path}?token=${api.token}`);
  events.onopen = () => handlers.open();
  events.onmessage = (event) => handlers.message(JSON.parse(event.data));
  events.onerror = async () => {
    events.close();
    handlers.lost();
    await openSession();
    follow(path, handlers);
  };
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
