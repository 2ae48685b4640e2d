// Injected by the host at document start, before any page script: defines `sendRequest` and
// replaces the web view's own Notification.

import { createNotification } from "./notification";
import { createSendRequest } from "./send-request";

// Installed in the top document only, the one page the program shows. This keeps no frame off the
// channel: a frame of the program's own origin can call window.top.sendRequest, or post to the
// channel's path itself, and the host cannot tell its requests from the top document's. What
// keeps every other document out is the view's navigation gate, which loads nothing but the
// program's own origin into the view or any of its frames, and the host's origin check on each
// request.
if (window === window.top) {
  // Bound now, so that a page script replacing `fetch` later cannot intercept the channel.
  const sendRequest = createSendRequest(window.fetch.bind(window), window.location.href);

  Object.defineProperty(window, "sendRequest", { value: sendRequest, enumerable: true });
  Object.defineProperty(window, "Notification", {
    value: createNotification(sendRequest),
    writable: true,
    configurable: true,
  });
}
