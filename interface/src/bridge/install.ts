// Injected by the host at document start, before any page script: defines `sendRequest` and
// replaces the web view's own Notification.

import { createNotification } from "./notification";
import { createSendRequest } from "./send-request";

// Only the top document gets the channel: the host cannot tell a frame's requests from the top
// document's, so a frame, even one of the program's own documents, must not be able to send any.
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
