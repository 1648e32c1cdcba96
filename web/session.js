// The console session shared by every page: the token, requests that carry it, and event
// streams that reconnect (with a new token) after the server restarts.

export const api = { token: "" };

export async function post(path) {
  const response = await fetch(path, { method: "POST", headers: { "X-HB-Token": api.token } });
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

// Follows the event stream at `path` ("/api/events", ...): `onOpen` when it (re)connects,
// `onMessage` with each parsed event, `onLost` when the server went away; then a new
// session is opened and the stream followed again.
export function follow(path, { onOpen, onMessage, onLost }) {
  const events = new EventSource(`${path}?token=${api.token}`);
  events.onopen = () => onOpen && onOpen();
  events.onmessage = (event) => onMessage(JSON.parse(event.data));
  events.onerror = async () => {
    events.close();
    if (onLost) onLost();
    await openSession();
    follow(path, { onOpen, onMessage, onLost });
  };
}
